// heavygun: the frame's turreted gun and its blind fire half its range along the turret's
// heading while infected.
#include "buildings/heavygun.h"

#include "buildings/buildingframe.h"
#include "buildings/gunfamily.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Runs a turreted gun by passing its overrides to the shared gun steps, together with its own
// turret and a fixed set of traits. Each update moves the turret, runs the handler of the current
// state, then restarts the idle sweep if needed and tries the blind shot. That shot is the one
// piece of firing done here: it skips aiming, but shares the reload with normal fire. The turret
// must exist before the look-ups, which bind it to the model's nodes.
poNDynCreate::factory<heavygun> factory("heavygun");

// Infected, the turret turns at about 0.0022 and the barrel at half that. The last flag is false,
// so normal shots do not reveal the gun to its owner.
constexpr gunFamily::traits kKind{2.0f / 900.0f, 1.0f / 900.0f, false, false, true, false};

} // namespace

// The casts store this class's handlers as base class pointers, so the table may be used only with
// a heavygun.
const commandObj::stateHandler heavygun::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&heavygun::workState), GS_WORK},
    {static_cast<int (commandObj::*)()>(&heavygun::restState), GS_DYING},
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

heavygun::heavygun(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    // The turret comes first because restoreAfterLoad below binds it and sets its rates.
    gunTurret = new turret(nullptr);
    setPositionFrom(at);
    buildingFrame::attachOwnCombat(*this);
    setState(GS_WORK, __FILE__, __LINE__);
    buildingFrame::joinLiveList(*this);
    restoreAfterLoad();
    spareBytes[0] = spareBytes[1] = 0;
    // A neutral gun gets no idle sweep from releaseTurret, so its turret is put to rest here.
    if (buildingFrame::isNeutral(owner))
        gunTurret->reset();
}

heavygun::~heavygun() {
    if (dyn)
        return;
    delete gunTurret;
    gunTurret = nullptr;
}

void heavygun::restoreAfterLoad() {
    gunFamily::bindNodes(*this, gunTurret, kKind);
}

void heavygun::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    // The turret is read before the look-ups, so that its saved rates are there to be kept.
    buildingFrame::serializeOwned(archive, gunTurret, loading);
    archive.serialize(spareBytes, 1, sizeof spareBytes, loading);
    if (loading && !archive.isFailed()) {
        gunFamily::restoreKeepingRates(*this, gunTurret);
    }
    // On loading this follows the look-ups, as the saved values belong to nodes that must already
    // be bound. The order of the fields is the saved format.
    if (gunTurret)
        gunTurret->serializeNodes(archive, node, loading);
}

int heavygun::update() {
    struct work : buildingFrame::classWork {
        heavygun& gun;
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

void heavygun::applyPendingState() {
    gunFamily::applyPendingState(*this, gunTurret, kKind);
}

void heavygun::setupTurret() {
    gunFamily::setupTurret(*this, gunTurret);
}

void heavygun::releaseTurret() {
    gunFamily::releaseTurret(*this, gunTurret, true);
}

void heavygun::resetTurret() {
    if (gunTurret)
        gunTurret->reset();
}

void heavygun::clearTurretLock() {
    gunFamily::clearTurretLock(*this, gunTurret);
}

void heavygun::createCombat() {
    gunFamily::createCombat(*this, gunTurret, kKind);
}

void heavygun::stun(int duration) {
    gunFamily::beforeStun(*this, gunTurret);
    building::stun(duration);
}

void heavygun::infect(int seconds) {
    building::infect(seconds);
    gunFamily::afterInfect(*this, gunTurret, kKind);
}

void heavygun::cure() {
    building::cure();
    gunFamily::afterCure(*this, gunTurret);
}

int heavygun::workState() {
    gunFamily::acquireAndFire(*this, gunTurret, kKind);
    return 0;
}

int heavygun::restState() {
    gunFamily::restTurn(*this, gunTurret);
    return 0;
}

void heavygun::infectedShot() {
    // The reload is asked for last, so a gun that is not infected, is being built or has no turret
    // does not start one.
    if (!isInfected() || state == GS_BUILD || !gunTurret ||
        !combat->startReload(combat->getWeaponMount(0), 0))
        return;
    // The heading is in degrees, turned here into radians. At heading 90 with a range of 400, the
    // cosine is about 0 and the sine 1, so the point lies 200 from the gun along z.
    const float h = gunTurret->getTurretHeading() * 0.017453292f;
    const float half = gunFamily::weaponRange(*this) * 0.5f;
    objpos point(position.x + std::cos(h) * half, 0.0f, position.z + std::sin(h) * half);
    // The shot lands on the ground at that point; without the engine the height stays 0.
    if (the3dEngine)
        point.y = the3dEngine->getGroundHeight(point.x, point.z);
    combat->setGuardPointFrom(point);
    gunTurret->fire(this, point, true, combat->getWeaponMount(0));
    // Called directly, since the traits flag that makes fireAt reveal a gun is off for this class.
    gunFamily::revealFiring(*this);
}
