// antiairgun: the frame's turreted gun with its volleys; an infected anti-air gun does not fire.
#include "buildings/antiairgun.h"

#include "buildings/buildingframe.h"
#include "buildings/gunfamily.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<antiairgun> factory("antiairgun");

constexpr gunFamily::traits kKind{3.0f / 900.0f, 4.0f / 900.0f, true, true, false, false};

} // namespace

// buildingFrame::update gets this table with its count and runs the handlers by state. The casts
// turn members of antiairgun into commandObj members, which holds only while the table is used on
// an antiairgun.
const commandObj::stateHandler antiairgun::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&antiairgun::workState), GS_WORK},
    {static_cast<int (commandObj::*)()>(&antiairgun::restState), GS_DYING},
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

antiairgun::antiairgun(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    gunTurret = new turret(nullptr);
    setPositionFrom(at);
    buildingFrame::attachOwnCombat(*this);
    setState(GS_WORK, __FILE__, __LINE__);
    buildingFrame::joinLiveList(*this);
    // A new gun and a loaded one bind their nodes through the same call, so the turret must exist
    // by now.
    restoreAfterLoad();
    parentHandle = 0;
    if (buildingFrame::isNeutral(owner))
        gunTurret->reset();
}

antiairgun::~antiairgun() {
    // When the archive deletes the object, nothing below runs: the turret, the map and the owner's
    // counts stay untouched.
    if (dyn)
        return;
    delete gunTurret;
    gunTurret = nullptr;
    // Only a gun standing alone holds a footprint of its own; one mounted on a centre goes on to
    // hand back its place in the owner's counts.
    if (parentHandle == 0) {
        updateMapFootprint(false, objType);
        return;
    }
    if (owner && objType != 0) {
        owner->changeAllowance(objType, -1);
        owner->changePendingObjects(1);
    }
    // A command centre's gun leaves the centre's model as it is.
    if (node) {
        // restoreAfterLoad stored the address of nodeLink in this node. The node outlives the gun,
        // so without the reset it would keep pointing into a deleted object.
        node->setData(0, 0);
        if (oxCNode* child = node->getFirstChild())
            child->setData(0, 0);
    }
    node = nullptr;
}

void antiairgun::restoreAfterLoad() {
    // A hit on any node of the model names the gun.
    if (node)
        node->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
    gunFamily::bindNodes(*this, gunTurret, kKind);
}

void antiairgun::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    buildingFrame::serializeOwned(archive, gunTurret, loading);
    // The handle is read before the nodes because serializeNodes takes it as an argument; the
    // saved order has to stay as it is.
    archive.serialize(parentHandle, loading);
    gunFamily::serializeNodes(archive, *this, gunTurret, parentHandle, heldSpinners, loading);
}

void antiairgun::bindToCentreNode(oxCNode* target) {
    gunFamily::bindToCentreNode(*this, gunTurret, target, heldSpinners);
}

int antiairgun::update() {
    // The turret is updated in first and the idle sweep comes in afterStates. The empty braces at
    // the call below initialise the classWork base, and the second value binds gun.
    struct work : buildingFrame::classWork {
        antiairgun& gun;
        void first() {
            if (gun.gunTurret)
                gun.gunTurret->update();
        }
        void afterStates() { gunFamily::idleSweepIfResting(gun, gun.gunTurret); }
    };
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

void antiairgun::applyPendingState() {
    gunFamily::applyPendingState(*this, gunTurret, kKind);
}

void antiairgun::setupTurret() {
    gunFamily::setupTurret(*this, gunTurret);
}

void antiairgun::releaseTurret() {
    gunFamily::releaseTurret(*this, gunTurret, parentHandle == 0);
}

void antiairgun::resetTurret() {
    if (gunTurret)
        gunTurret->reset();
}

void antiairgun::clearTurretLock() {
    gunFamily::clearTurretLock(*this, gunTurret);
}

void antiairgun::createCombat() {
    gunFamily::createCombat(*this, gunTurret, kKind);
}

void antiairgun::stun(int duration) {
    // The family's step comes before the base stuns the gun, while infect and cure call the base
    // first.
    gunFamily::beforeStun(*this, gunTurret);
    building::stun(duration);
}

void antiairgun::infect(int seconds) {
    building::infect(seconds);
    gunFamily::afterInfect(*this, gunTurret, kKind);
}

void antiairgun::cure() {
    building::cure();
    gunFamily::afterCure(*this, gunTurret);
}

int antiairgun::workState() {
    gunFamily::acquireAndFire(*this, gunTurret, kKind);
    return 0;
}

int antiairgun::restState() {
    gunFamily::restTurn(*this, gunTurret);
    return 0;
}
