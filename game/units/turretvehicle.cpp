// The turreted ground vehicles' shared shape: construction, the model's turret, the update, the
// stand handler, aiming and the single shot with its flash.
#include "units/turretvehicle.h"

#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"

#include "oxlockstep.h"

// Gives a ground vehicle one turret and runs both each tick. update() moves the turret, takes over
// a requested state with its entry actions, then runs that state's handler from this table.
// Afterwards a turret that is neither idle nor aimed this frame is sent back to rest. Shots pass
// from aimAndFire() to the class's own fireOnTarget(), which can use fireSingleShot().
// Construction and loading both bind the model through restoreAfterLoad(), and gunTurret has to
// exist before that call.
const commandObj::stateHandler turretVehicle::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&turretVehicle::vehStand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehDrive), GS_DRIVE},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::vehAttack), GS_ATTACK},
    // Through the unit's own slot: a class may turn its own way.
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
};

turretVehicle::turretVehicle(int32_t type, const objpos& at, player* unitOwner)
    : vehicle(type, at, unitOwner) {
    unitShape::applyGradient(*this);
    gunTurret = new turret(nullptr);
    setPositionFrom(at);
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
    // Called from a constructor, this runs turretVehicle's own version even where a derived class
    // overrides it, and the same holds for setupTurret() inside it.
    restoreAfterLoad();
    if (isNeutral())
        gunTurret->reset();
}

turretVehicle::turretVehicle() {
    unitShape::reportDefaultUse();
}

turretVehicle::~turretVehicle() {
    if (dyn)
        return;
    if (firingSamples)
        loop.stopAll(*firingSamples);
    delete gunTurret;
    gunTurret = nullptr;
}

bool turretVehicle::isNeutral() const {
    return unitShape::isNeutralOwned(*this);
}

void turretVehicle::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    buildingFrame::serializeOwned(archive, gunTurret, loading);
    archive.serialize(standWord, loading);
    if (archive.isFailed())
        return;
    if (loading) {
        // The turret has just come out of the archive, so its nodes can be bound only now; they
        // are then in place when serializeNodes() reads their part below.
        restoreAfterLoad();
        // No instance survives loading: the class's samples are required again.
        if (firingSamples)
            firingSamples->clearSlots();
    }
    if (gunTurret)
        gunTurret->serializeNodes(archive, getNode(), loading);
}

void turretVehicle::restoreAfterLoad() {
    if (!gunTurret)
        return;
    oxCNode* model = getNode();
    gunTurret->bindNodes(model);
    // The search starts at the barrel, not at the whole model. Without a barrel node fireNode
    // keeps the value it had.
    if (oxCNode* barrel = gunTurret->getBarrelNode())
        fireNode = nodeUtil::findNode("d_FireNode*", barrel);
    nodeUtil::createTrail(this, objType);
    setupTurret();
}

void turretVehicle::setupTurret() {
    // A missing info record and a type without a weapon both end as 0 and leave the turret's rates
    // alone. The upper bound keeps the index inside objectInfoTable.
    const OBJ_TYPE weapon = info ? info->getDefaultWeapon() : 0;
    if (gunTurret && weapon > 0 && weapon < kObjectTypes)
        gunTurret->setupFromWeapon(objectInfoTable[weapon], 0);
}

void turretVehicle::enterState(uint16_t newState) {
    if (newState != GS_STAND)
        return;
    // A unit standing inside a live carrier keeps its aggression; the others start their stand
    // with it reset.
    if (!unitShape::isAboard(*this))
        combat->resetAggression();
    standWord = kStandWord;
    // The wait is a random draw plus 10 seconds: a draw of 20 gives 30 seconds.
    unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
}

int turretVehicle::update() {
    beforeUpdate();
    if (gunTurret)
        gunTurret->update();
    game_object::update();
    // The entry actions run here, ahead of the handler, so vehStand() already finds the new idle
    // countdown on its first run.
    takeOverState([this](uint16_t s) { enterState(s); });
    if (extraQuery1())
        flags |= kKeptFlag;
    // Every handler of the table but the attack's stops the firing loop first.
    if (state != GS_ATTACK)
        for (const stateHandler& h : kStates)
            if (h.state == state)
                stopLoop();
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    // Tested after the handler, because the handler is what marks the turret as aimed. A tick
    // without aiming therefore starts the way back to rest.
    if (gunTurret && !gunTurret->idle && !gunTurret->aimedThisFrame)
        releaseTurret();
    afterTurretRelease();
    if (firingSamples)
        loop.keep(*firingSamples, unitShape::soundPlace(*this));
    leaveBlockedCell();
    return vehicle::showTargetMarker();
}

int turretVehicle::vehStand() {
    if (combat->acquireTarget()) {
        // GS_ATTACK is only requested here and its handler has not run yet. Without this mark the
        // check later in the same update() would send the turret back to rest.
        if (gunTurret)
            gunTurret->aimedThisFrame = true;
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else {
        releaseTurret();
    }
    if (guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

void turretVehicle::aimAt(const objpos& target) {
    if (gunTurret)
        gunTurret->aim(this, target, combat->getWeaponMount(0), false);
}

void turretVehicle::aimAndFire(const objpos& target) {
    const int weapon = combat->getWeaponMount(0);
    // aim() answers true once the turret is on target. Until then each call only turns it, and no
    // reload is started.
    if (!gunTurret || !gunTurret->aim(this, target, weapon, false))
        return;
    fireOnTarget(target, weapon);
}

// Expects a turret, which aimAndFire() has checked before fireOnTarget() is reached. While the
// reload is still running nothing happens, so ammunition is spent only for a shot that was really
// fired.
void turretVehicle::fireSingleShot(const objpos& target, int weapon) {
    if (!combat->startReload(weapon, 0))
        return;
    combat->setGuardPointFrom(target);
    gunTurret->fire(this, target, true, weapon);
    muzzleFlash(0, kMuzzleFlash);
    spendAmmunition();
}

void turretVehicle::spendAmmunition() {
    if (!combat->useAmmo(1))
        setState(GS_STAND, __FILE__, __LINE__);
}

void turretVehicle::muzzleFlash(int fireNodeIndex, int slot) {
    if (the3dEngine && gunTurret)
        the3dEngine->getPooledEffectNode(gunTurret->getFireNode(fireNodeIndex), slot);
}

void turretVehicle::startLoop() {
    if (firingSamples)
        loop.start(*firingSamples, unitShape::soundPlace(*this));
}

void turretVehicle::stopLoop() {
    if (firingSamples)
        loop.stop(*firingSamples);
}

void turretVehicle::resetTurret() {
    stopLoop();
    if (gunTurret)
        gunTurret->reset();
}

void turretVehicle::releaseTurret() {
    if (gunTurret && !isNeutral())
        gunTurret->returnToRest();
}

// With idle cleared, the next update() that does not aim the turret sends it back to rest. A
// neutral unit's turret is left as it is.
void turretVehicle::clearTurretLock() {
    if (gunTurret && !isNeutral())
        gunTurret->idle = false;
}

void turretVehicle::stun(int duration) {
    stopLoop();
    // Tested before the base class takes the new stun, so a second stun on a unit already stunned
    // does not reset the turret again.
    if (!getStun() && gunTurret)
        gunTurret->reset();
    commandObj::stun(duration);
}

void turretVehicle::createCombat() {
    stopLoop();
    // The dummy component is shared between units and must outlive this one, so only a component
    // of the unit's own is deleted.
    if (combat && combat != getDummyCombat())
        delete combat;
    combat = nullptr;
    (new ::combat())->attachTo(this);
    if (!getStun() && gunTurret)
        gunTurret->deactivate();
}
