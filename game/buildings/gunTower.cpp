// gunTower: the frame's turreted gun and its blind fire along the barrel while infected.
#include "buildings/gunTower.h"

#include "buildings/buildingframe.h"
#include "buildings/gunfamily.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Runs a building with one turret that it owns. Most of the gun's behaviour is passed on to
// gunFamily together with the turret and the traits in kKind, while buildingFrame drives the
// update and the state table. Each update moves the turret first, then runs the state handler,
// then the idle sweep and the infected shot.
poNDynCreate::factory<gunTower> factory("gunTower");

constexpr gunFamily::traits kKind{5.0f / 900.0f, 1.0f / 900.0f, true, false, false, true};

} // namespace

// GS_DYING is served by the tower's own restState, so the turret still gets its turn in that
// state.
const commandObj::stateHandler gunTower::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&gunTower::workState), GS_WORK},
    {static_cast<int (commandObj::*)()>(&gunTower::restState), GS_DYING},
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

gunTower::gunTower(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    // Created first, because restoreAfterLoad below binds the model's nodes to it.
    gunTurret = new turret(nullptr);
    setPositionFrom(at);
    buildingFrame::attachOwnCombat(*this);
    setState(GS_WORK, __FILE__, __LINE__);
    buildingFrame::joinLiveList(*this);
    restoreAfterLoad();
    if (buildingFrame::isNeutral(owner))
        gunTurret->reset();
}

gunTower::~gunTower() {
    if (dyn)
        return;
    delete gunTurret;
    gunTurret = nullptr;
}

void gunTower::restoreAfterLoad() {
    gunFamily::bindNodes(*this, gunTurret, kKind);
}

void gunTower::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    // The turret itself comes before its nodes, in both directions; serializeNodes is called on
    // the object that this step provides.
    buildingFrame::serializeOwned(archive, gunTurret, loading);
    if (loading && !archive.isFailed()) {
        gunFamily::restoreKeepingRates(*this, gunTurret);
    }
    if (gunTurret)
        gunTurret->serializeNodes(archive, node, loading);
}

int gunTower::update() {
    struct work : buildingFrame::classWork {
        gunTower& gun;
        void first() {
            if (gun.gunTurret)
                gun.gunTurret->update();
        }
        void afterStates() {
            gunFamily::idleSweepIfResting(gun, gun.gunTurret);
            gun.infectedShot();
        }
    };
    // The empty braces initialise the classWork base and *this binds the gun reference.
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

void gunTower::applyPendingState() {
    gunFamily::applyPendingState(*this, gunTurret, kKind);
}

void gunTower::setupTurret() {
    gunFamily::setupTurret(*this, gunTurret);
}

void gunTower::releaseTurret() {
    gunFamily::releaseTurret(*this, gunTurret, true);
}

void gunTower::resetTurret() {
    if (gunTurret)
        gunTurret->reset();
}

void gunTower::clearTurretLock() {
    gunFamily::clearTurretLock(*this, gunTurret);
}

void gunTower::createCombat() {
    gunFamily::createCombat(*this, gunTurret, kKind);
}

// The turret is dealt with before the building is stunned, whereas infect and cure change the
// building first and the turret afterwards.
void gunTower::stun(int duration) {
    gunFamily::beforeStun(*this, gunTurret);
    building::stun(duration);
}

void gunTower::infect(int seconds) {
    building::infect(seconds);
    gunFamily::afterInfect(*this, gunTurret, kKind);
}

void gunTower::cure() {
    building::cure();
    gunFamily::afterCure(*this, gunTurret);
}

int gunTower::workState() {
    gunFamily::acquireAndFire(*this, gunTurret, kKind);
    return 0;
}

int gunTower::restState() {
    gunFamily::restTurn(*this, gunTurret);
    return 0;
}

// Runs after the states at every update, so an infected tower can shoot in any state but GS_BUILD,
// without needing a target.
void gunTower::infectedShot() {
    // startReload must stay last: it is reached only when the other conditions allow a shot, so no
    // reload is begun for a shot that cannot happen. A false result means no shot this time.
    if (!isInfected() || state == GS_BUILD || !gunTurret ||
        !combat->startReload(combat->getWeaponMount(0), 0))
        return;
    gunTurret->fire(this, gunFamily::barrelPoint(*this, gunTurret), true,
                    combat->getWeaponMount(0));
    gunFamily::revealFiring(*this);
}
