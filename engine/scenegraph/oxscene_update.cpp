// oxCScene: the frame update (map, time-of-day clock, node updates, targeting after all
// updates, physics, collisions).
#include "oxscene.h"

#include "oxanimator.h"
#include "oxcallbackqueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    beginUpdateTrail();
    updateChildren();
    endUpdateTrail();
    // Every node aims at the positions of this frame, whatever their order in the tree.
    for (int i = 0; i < targeting_nodes.count; ++i)
        if (oxCNode* n = targeting_nodes[i]) // null: the node left the scene meanwhile
            n->doTargeting();
    targeting_nodes.count = 0;
    physics.update(this);
    collisionDetection();
}

void oxCScene::beginUpdateTrail() {
    update_trail.swap(last_update_trail);
    // Taken: an update of this scene nested in the walk has no last walk to follow.
    const size_t count = std::exchange(last_trail_count, 0);
    trail_ahead = last_update_trail.data() + std::min(count, kTrailLead);
    trail_ahead_end = last_update_trail.data() + count;
    trail_at = update_trail.data();
    trail_end = trail_at + update_trail.size();
    updating = true;
}

void oxCScene::endUpdateTrail() {
    // An update of this scene nested in the walk has ended it already (nothing noted since).
    if (updating)
        last_trail_count = size_t(trail_at - update_trail.data());
    updating = false;
    trail_at = trail_end = nullptr;
    trail_ahead = trail_ahead_end = nullptr;
}

bool oxCScene::extendUpdateTrail() {
    if (!updating)
        return false;
    const size_t used = size_t(trail_at - update_trail.data());
    update_trail.resize(std::max<size_t>(256, update_trail.size() * 2));
    trail_at = update_trail.data() + used;
    trail_end = update_trail.data() + update_trail.size();
    return true;
}

void oxCScene::recordTargetingNode(oxCNode* node) {
    if (node)
        targeting_nodes.add(node);
}
