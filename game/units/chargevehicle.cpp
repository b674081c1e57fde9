// The disrupter's and the shock vehicle's shared body: the charge, the turn, the one shot.
#include "units/chargevehicle.h"

#include "buildings/nodeutil.h"
#include "players/orders.h"
#include "poArchive.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxspinner.h"

#include <cmath>

#include "oxlockstep.h"

// Runs a vehicle that charges its weapon, turns its whole body and fires a single shot per attack
// order. Each update takes over a new state with enterState and then runs the handler from this
// table. Standing looks for a target and switches to GS_ATTACK, whose entry starts the reload that
// serves as the charge. aimAndFire turns the body first, spins the roller up while the reload
// runs, then shoots, returns to GS_STAND and moves the order queue on. Entry into a state other
// than GS_ATTACK clears the reload.
const commandObj::stateHandler chargeVehicle::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&chargeVehicle::vehStand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehDrive), GS_DRIVE},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::vehAttack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
};

namespace {

// fmod keeps the sign of its first argument, so a negative remainder is lifted by a turn: -90
// gives 270, and 450 gives 90.
float wrap360(float degrees) {
    const float r = std::fmod(degrees, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

} // namespace

chargeVehicle::chargeVehicle(int32_t type, const objpos& at, player* unitOwner)
    : vehicle(type, at, unitOwner) {
    unitShape::applyGradient(*this);
    setPositionFrom(at);
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
    // The same binding of model nodes serves a new vehicle and a loaded one. During construction
    // the call reaches this class's version, even if a derived class overrides it.
    restoreAfterLoad();
}

chargeVehicle::chargeVehicle() {
    unitShape::reportDefaultUse();
}

void chargeVehicle::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(standWord, loading);
    // This has to come before the roller's record: it finds the roller in the model, and the
    // record is applied to that roller below.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
    if (archive.isFailed())
        return;
    // The roller's run as the charge left it, put back over what the set-up held: a vehicle
    // saved while it charges spins on.
    bool hasRoller = roller != nullptr;
    // Loading overwrites the flag with the saved one. A record that was written is therefore read
    // even when the present model has no roller, and the data after it stays in step.
    archive.serialize(hasRoller, loading);
    if (!hasRoller || archive.isFailed())
        return;
    spinnerRecord run = loading ? spinnerRecord() : spinnerRecord::of(roller);
    run.serialize(archive, loading, "charge vehicle's roller");
    if (loading && roller && !archive.isFailed())
        run.applyTo(roller);
}

void chargeVehicle::restoreAfterLoad() {
    oxCNode* model = getNode();
    if (!model)
        return;
    fireNode = nodeUtil::findNodeOrNull(model, "d_firenode*");
    // The cast gives null both when no node matches and when the match is no spinner, so users of
    // the roller test it first.
    roller = dynamic_cast<oxCSpinner*>(nodeUtil::findNodeOrNull(model, "s_roll*"));
    nodeUtil::createTrail(this, objType);
    setupTurret();
}

void chargeVehicle::enterState(uint16_t newState) {
    // Returns early so that the clearing at the end does not undo the reload just started.
    if (newState == GS_ATTACK) {
        combat->startReloadDefault(combat->getWeaponMount(0));
        return;
    }
    if (newState == GS_STAND) {
        if (!unitShape::isAboard(*this))
            combat->resetAggression();
        standWord = kStandWord;
        unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
    }
    // Leaving the attack loses the charge.
    combat->clearReload(combat->getWeaponMount(0));
}

int chargeVehicle::update() {
    game_object::update();
    takeOverState([this](uint16_t s) { enterState(s); });
    // Entry actions come before the handler, so an attack has its reload started before aimAndFire
    // asks for it.
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    leaveBlockedCell();
    return vehicle::showTargetMarker();
}

int chargeVehicle::vehStand() {
    if (combat->acquireTarget())
        setState(GS_ATTACK, __FILE__, __LINE__);
    // Not tied to the test above: a vehicle that has just taken a target still pursues the one it
    // guards in this update.
    if (guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

int chargeVehicle::executeOrder() {
    order* current = orders.head;
    if (!current)
        return sob::executeOrder();
    orderPacket& packet = current->packet;
    // The queued packet itself is rewritten, so a later call finds a plain ORDER_ATTACK. Both
    // positions are read before either is written, so neither write can disturb the other's
    // source.
    if (packet.type == ORDER_ATTACK_NME) {
        // Turned in place into an attack on the ground under the target.
        const objpos where = packet.positionAt(4);
        const objpos targetAt = packet.positionAt(1);
        packet.type = ORDER_ATTACK;
        packet.setPositionAt(0, where);
        packet.setPositionAt(3, targetAt);
    }
    if (packet.type == ORDER_ATTACK) {
        orderAttackPosition(&packet);
        return 0;
    }
    return sob::executeOrder();
}

bool chargeVehicle::turnToward(float heading) {
    float a = wrap360(heading);
    float b = wrap360(getHeading());
    // Angles on both sides of the 0/360 seam look far apart. Moving both by half a turn keeps
    // their true distance: 359.5 and 0.5 become 179.5 and 180.5, one degree apart, which counts as
    // facing.
    if (std::fabs(a - b) > 180.0f) {
        a = wrap360(a + 180.0f);
        b = wrap360(b + 180.0f);
    }
    if (std::fabs(a - b) <= kAimTolerance)
        return false;
    setHeading(wrap360(heading), true);
    return true;
}

void chargeVehicle::aimAndFire(const objpos& target) {
    if (turnToward(direction::headingBetween(position, target)))
        return;
    const int weapon = combat->getWeaponMount(0);
    // Until the reload is complete, every call shortens the roller's turn by 2 percent. After 50
    // calls it takes about 36 percent of its first time.
    if (!combat->startReload(weapon, 0)) {
        if (roller) {
            roller->setDuration(roller->getDuration() * kSpinUp);
            roller->setMode(oxANIMATOR_LOOPFORWARD);
        }
        return;
    }
    const objpos aim = aimPoint(target);
    combat->setGuardPointFrom(aim);
    objpos from = position;
    if (fireNode) {
        const oxCVector3d& p = fireNode->getPosition();
        from = objpos(p.x, p.y, p.z);
    }
    fireShot(this, from, aim, nullptr, weapon);
    combat->stopAttack();
    combat->clearReload(weapon);
    // The stand is set before the queue moves on, so a state set by the next order is not
    // overwritten here.
    setState(GS_STAND, __FILE__, __LINE__);
    orders.nextOrder(0);
    combat->useAmmo(1);
    if (roller) {
        // It runs down from where it stands over a full turn.
        const float turned = wrap360(roller->getRotation().z);
        roller->setMode(oxANIMATOR_OFF);
        roller->setMinAngle(turned);
        roller->setMaxAngle(turned + 360.0f);
        roller->setDuration(kRollerSeconds);
    }
}

void chargeVehicle::createCombat() {
    // The dummy component is not this vehicle's own and must not be deleted. The pointer is
    // cleared before attachTo, so nothing there can meet the deleted component.
    if (combat && combat != getDummyCombat())
        delete combat;
    combat = nullptr;
    (new ::combat())->attachTo(this);
}
