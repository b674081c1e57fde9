// The wasp: its engine tilt, its paired guns and its recharge.
#include "units/wasp.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxspinner.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Flies the wasp's attack cycle. stand() looks for a target first, then for missing charge, then
// for something to pursue. attack() lifts off, turns until the line of fire is clear and starts
// the reload, and fire() shoots both guns at the guard point that attack() stored. When ammunition
// runs out, a recharge order is queued; executeOrder() turns it into GS_RECHARGE, and recharge()
// fills the charge, copies it into ammo[0] and removes the order.
poNDynCreate::factory<wasp> factory("wasp");

constexpr float kFacingTolerance = 5.0f;

} // namespace

// One set for the whole class: each wasp points firingSamples at it, in the constructor and again
// after loading.
loopSamples wasp::samples = {{"..\\sfx\\Generic\\wav\\GUN018A.wav",
                              "..\\sfx\\Generic\\wav\\GUN018B.wav",
                              "..\\sfx\\Generic\\wav\\GUN018C.wav"},
                             {"gun018a.WAV", "gun018b.WAV", "gun018c.WAV"}};

const commandObj::stateHandler wasp::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&wasp::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&wasp::fire), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&wasp::attack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&wasp::recharge), GS_RECHARGE},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietDie), GS_DIE},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietTurn), GS_TURN},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietTakeOff), GS_TAKEOFF},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietReload), GS_RELOAD},
};

wasp::wasp(const objpos& at, player* unitOwner) : armedHeli(kType, at, unitOwner, kGuns, false) {
    firingSamples = &samples;
    finishConstruction(at);
    charge = maxCharge();
}

// The shot count comes from the bullet type's catalogue entry and may be negative, which stands
// for unlimited shots.
float wasp::maxCharge() {
    return float(objectInfo::getNumShotsOf(kBulletType, 0));
}

void wasp::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        heli::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeGuns(archive, loading, kGuns);
    archive.serialize(charge, loading);
    archive.serialize(engineForward, loading);
    if (!loading || archive.isFailed())
        return;
    // Comparisons with a value that is not a number are false, so recharge() would never see such
    // a charge as full and the wasp would never stand up from it.
    if (!std::isfinite(charge)) {
        archive.fail("wasp: the saved charge is not a number");
        return;
    }
    firingSamples = &samples;
    // The saved flag is read to keep the archive in step, then dropped: the spinner is found anew,
    // and bindModelNodes() tilts it only while the flag is false.
    engineForward = false;
    bindModelNodes(true);
    samples.clearSlots();
}

void wasp::bindModelNodes(bool loading) {
    heli::bindModelNodes(loading);
    bindGuns();
    oxCNode* unitNode = getNode();
    engineNode = unitNode ? nodeUtil::findNodeOrNull(unitNode, "s_engine*") : nullptr;
    if (!engineForward)
        tiltEngine();
    resetLoop();
}

void wasp::tiltEngine() {
    auto* spinner = dynamic_cast<oxCSpinner*>(engineNode);
    if (spinner) {
        spinner->setMinAngle(0.0f);
        spinner->setMaxAngle(-90.0f);
        spinner->setDuration(1.0f);
        spinner->setMode(oxANIMATOR_PLAYONCE);
    }
    // Set even when the model has no engine spinner, so stand() and attack() do not try again each
    // tick.
    engineForward = true;
}

void wasp::queueRecharge() {
    // The stand runs again before the queued order is taken up: one is enough.
    if (!orders.hasOrderOfType(ORDER_RECHARGE))
        orders.add(orderPacket(ORDER_RECHARGE, 0), ORDER_ADD_INTERRUPT);
}

int wasp::executeOrder() {
    // Only looks at the head of the queue. The order stays there until recharge() removes it with
    // nextOrder().
    if (orders.head && orders.head->packet.type == ORDER_RECHARGE) {
        setState(GS_RECHARGE, __FILE__, __LINE__);
        return 0;
    }
    return heli::executeOrder();
}

int wasp::stand() {
    stopLoop();
    if (!isLanded() && !engineForward)
        tiltEngine();
    if (combat->acquireTarget()) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        return 0;
    }
    // With unlimited shots the charge starts equal to the negative maximum and fire() never lowers
    // it, so no recharge is asked for.
    if (maxCharge() > charge) {
        queueRecharge();
        return 0;
    }
    pursueFromStand();
    return 0;
}

int wasp::attack() {
    objpos aim;
    if (!combat->chooseTarget(aim)) {
        attackWithoutTarget();
        return 0;
    }
    // Lifting off takes this tick; aiming waits for a later one.
    if (isLanded()) {
        setLanded(false);
        return 0;
    }
    if (!engineForward)
        tiltEngine();
    float heading = 0.0f;
    if (!combat->checkLineOfFire(aim, &heading, kFacingTolerance)) {
        setHeading(heading, true);
        return 0;
    }
    if (combat->startReload(combat->getWeaponMount(0), 0)) {
        // fire() runs as a state of its own and takes its aim from this record, so it must be set
        // before GS_FIRE is requested.
        combat->setGuardPointFrom(aim);
        setState(GS_FIRE, __FILE__, __LINE__);
    }
    return 0;
}

int wasp::fire() {
    const objpos* kept = combat->getGuardRecord();
    const objpos aim = kept ? *kept : position;
    fireShot(this, gunPosition(0), aim, nullptr, 0);
    fireShot(this, gunPosition(1), aim, nullptr, 0);
    startLoop();
    // A gun of unlimited shots (a negative maximum) keeps no charge to spend.
    if (maxCharge() >= 0.0f)
        charge -= 1.0f;
    if (combat->useAmmo(1)) {
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else {
        queueRecharge();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
    }
    combat->releaseTargets();
    return 0;
}

int wasp::recharge() {
    stopLoop();
    const float full = maxCharge();
    // A wasp already full stands at once rather than wait, blind, for another order.
    if (charge >= full) {
        charge = full;
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
    } else {
        // Frame time is in milliseconds: a frame of 50 adds 0.05 of the rate per second.
        charge += float(gameClock.getFrameTime()) * 0.001f * kRechargePerSecond;
        // A charge that lands exactly on full is not caught here but by the first branch on the
        // next tick.
        if (charge > full) {
            charge = full;
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
        }
    }
    // Only whole shots count: a charge of 3.9 gives 3.
    ammo[0] = int32_t(charge);
    return 0;
}
