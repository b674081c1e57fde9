// oxCScene: the frame update (map, time-of-day clock, node updates, targeting after all
// updates, physics, collisions).
#include "oxscene.h"

#include "oxanimator.h"
#include "oxcallbackqueue.h"

#include <cmath>

#include "oxlockstep.h"

void oxCScene::update() {
    // The host hears of what happened during the update once it is over (the pass's end).
    oxCCallbackQueue::Pass pass;
    refreshMap();
    if (flags & OX_SCENE_AUTO_CLOCK) {
        const double advanced =
            double(time_of_day) + double(oxCAnimator::getDeltaTime()) * double(auto_clock_rate);
        time_of_day = float(std::fmod(advanced, double(kDayLength)));
    }
    targeting_nodes.count = 0;
    update_trail.swap(last_update_trail);
    update_trail.clear();
    updating = true;
    updateChildren();
    updating = false;
    // Every node aims at the positions of this frame, whatever their order in the tree.
    for (int i = 0; i < targeting_nodes.count; ++i)
        if (oxCNode* n = targeting_nodes[i]) // null: the node left the scene meanwhile
            n->doTargeting();
    targeting_nodes.count = 0;
    physics.update(this);
    collisionDetection();
}

void oxCScene::recordTargetingNode(oxCNode* node) {
    if (node)
        targeting_nodes.add(node);
}
