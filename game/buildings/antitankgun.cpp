// antitankgun: the frame's turreted gun, its blind fire along the barrel while infected, and
// the destruction of a command centre's gun.
#include "buildings/antitankgun.h"

#include "buildings/buildingframe.h"
#include "buildings/gunfamily.h"
#include "buildings/objeffects.h"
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

poNDynCreate::factory<antitankgun> factory("antitankgun");

// The same traits go to the node binding, the pending state, the combat set-up, the infection and
// the firing, so a change here reaches all five.
constexpr gunFamily::traits kKind{5.0f / 900.0f, 1.0f / 900.0f, true, false, false, true};

} // namespace

const commandObj::stateHandler antitankgun::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&antitankgun::workState), GS_WORK},
    {static_cast<int (commandObj::*)()>(&antitankgun::restState), GS_DYING},
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

// The turret is made first because restoreAfterLoad() hands it to the node binding. A new gun has
// parent handle 0, which the destructor and releaseTurret() read as a gun that is not bound to a
// command centre.
antitankgun::antitankgun(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    gunTurret = new turret(nullptr);
    setPositionFrom(at);
    buildingFrame::attachOwnCombat(*this);
    setState(GS_WORK, __FILE__, __LINE__);
    buildingFrame::joinLiveList(*this);
    restoreAfterLoad();
    parentHandle = 0;
    if (buildingFrame::isNeutral(owner))
        gunTurret->reset();
}

// With dyn set, nothing is released here. Otherwise the turret goes, and the parent handle splits
// the rest: 0 takes the gun's footprint off the map and ends there, while a centre's gun gives
// back its allowance and deals with its node.
antitankgun::~antitankgun() {
    if (dyn)
        return;
    delete gunTurret;
    gunTurret = nullptr;
    if (parentHandle == 0) {
        updateMapFootprint(false, objType);
        return;
    }
    if (owner && objType != 0) {
        owner->changeAllowance(objType, -1);
        owner->changePendingObjects(1);
    }
    // A command centre's gun leaves the centre's model as it is: only its own node goes.
    if (node)
        node->setData(0, 0);
    if (pooledModel)
        playDeathEffects(this);
    // The gun base it stands on is a node of the centre's model (which the model pool keeps
    // whole): it is hidden, not freed. A gun never bound to its centre frees its own model.
    if (node && node->getParent())
        node->setOption(OX_NODE_HIDDEN);
    else if (node && the3dEngine)
        the3dEngine->database.freeModel(node);
    // Cleared last, so that nothing running after this body reaches the hidden or freed node
    // through the gun.
    node = nullptr;
}

void antitankgun::restoreAfterLoad() {
    gunFamily::bindNodes(*this, gunTurret, kKind);
}

// Saving and loading share this order. The turret and the parent handle come before the nodes,
// because serializeNodes() takes both.
void antitankgun::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    buildingFrame::serializeOwned(archive, gunTurret, loading);
    archive.serialize(parentHandle, loading);
    gunFamily::serializeNodes(archive, *this, gunTurret, parentHandle, heldSpinners, loading);
}

void antitankgun::bindToCentreNode(oxCNode* target) {
    gunFamily::bindToCentreNode(*this, gunTurret, target, heldSpinners);
}

// The local struct hands this gun's own work to the shared update through a reference. The empty
// braces fill its classWork base.
int antitankgun::update() {
    struct work : buildingFrame::classWork {
        antitankgun& gun;
        void first() {
            if (gun.gunTurret)
                gun.gunTurret->update();
        }
        void afterStates() {
            gunFamily::idleSweepIfResting(gun, gun.gunTurret);
            gun.infectedShot();
        }
    };
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

void antitankgun::applyPendingState() {
    gunFamily::applyPendingState(*this, gunTurret, kKind);
}

void antitankgun::setupTurret() {
    gunFamily::setupTurret(*this, gunTurret);
}

// The last argument is true for a gun without a centre.
void antitankgun::releaseTurret() {
    gunFamily::releaseTurret(*this, gunTurret, parentHandle == 0);
}

void antitankgun::resetTurret() {
    if (gunTurret)
        gunTurret->reset();
}

void antitankgun::clearTurretLock() {
    gunFamily::clearTurretLock(*this, gunTurret);
}

void antitankgun::createCombat() {
    gunFamily::createCombat(*this, gunTurret, kKind);
}

// The family's part runs before the base class here, but after it in infect() and cure().
void antitankgun::stun(int duration) {
    gunFamily::beforeStun(*this, gunTurret);
    building::stun(duration);
}

void antitankgun::infect(int seconds) {
    building::infect(seconds);
    gunFamily::afterInfect(*this, gunTurret, kKind);
}

void antitankgun::cure() {
    building::cure();
    gunFamily::afterCure(*this, gunTurret);
}

int antitankgun::workState() {
    gunFamily::acquireAndFire(*this, gunTurret, kKind);
    return 0;
}

int antitankgun::restState() {
    gunFamily::restTurn(*this, gunTurret);
    return 0;
}

// Runs after the states at each update. The reload is asked for last, so a healthy gun, one being
// built or one without a turret does not touch the mount's reload. When startReload() refuses,
// nothing is fired.
void antitankgun::infectedShot() {
    if (!isInfected() || state == GS_BUILD || !gunTurret ||
        !combat->startReload(combat->getWeaponMount(0), 0))
        return;
    gunTurret->fire(this, gunFamily::barrelPoint(*this, gunTurret), true,
                    combat->getWeaponMount(0));
    gunFamily::revealFiring(*this);
}
