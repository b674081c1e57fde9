// The stun on a command object: the order lock, the countdown and the arcs drawn each frame, the
// end that frees the object.
#include "world/objstun.h"

#include "players/arclines.h"
#include "players/orders.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/comandob.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxvector.h"

#include "oxlockstep.h"

namespace {

// Keeps a stunned object from acting on its orders for a limited time. The constructor sets the
// lock bit and starts the countdown; update() then draws arcs each frame until the time is up and
// calls end(). end() undoes the lock, the marker and the pause, and finishes with removeStun(),
// which deletes this object, so nothing may follow that call.
poNDynCreate::factory<objstun> stunFactory("objstun");

// Object types 1 to 9 have their animator unpaused when the stun ends.
constexpr int32_t kLastRobot = 9;
constexpr char kStunMarker[] = "fx_stun*";

} // namespace

objstun::objstun(commandObj* victim, int duration) : object(victim) {
    if (object)
        object->orders.flags |= orderList::locked;
    countdown.start(duration);
}

objstun::objstun() = default;

objstun::~objstun() = default;

void objstun::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    archive.serialize(object, loading);
    archive.serialize(countdown, loading);
}

void objstun::extend(int duration) {
    // Adds to what is left: with 400 ms remaining, extend(1000) gives 1400 ms.
    countdown.start(countdown.getRemaining() + duration);
}

void objstun::update() {
    if (countdown.getRemaining() <= 0) {
        end();
        return;
    }
    // An object without a node gets no arcs, but its countdown was already checked above, so the
    // stun still ends on time.
    if (!object || !object->node)
        return;
    oxCNode* node = object->node;
    drawArcBolts(node->getPosition(), node->getCollisionBounds().radius);
}

void objstun::end() {
    commandObj* victim = object;
    if (!victim)
        return;
    // The mask clears the lock bit alone and leaves the other order flags as they were.
    victim->orders.flags &= uint8_t(~orderList::locked);
    if (oxCNode* node = victim->node) {
        oxCNodeIterator search;
        search.setRootNode(node);
        if (oxCNode* marker = search.findFirst(kStunMarker)) {
            // The scale is set back to 1 before the marker is given to freeModel().
            marker->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
            if (the3dEngine)
                the3dEngine->freeModel(marker, 1);
        }
        // The route's path node is paused with the unit once routes have their node.
        if (victim->objType >= 1 && victim->objType <= kLastRobot)
            if (oxCAnimator* animator = node->getAnimator())
                animator->unpause();
    }
    victim->clearTurretLock();
    victim->removeStun();
}
