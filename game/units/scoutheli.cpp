// The scout helicopter: stand, attack and its alternating guns with their loop.
#include "units/scoutheli.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<scoutheli> factory("scoutheli");

constexpr float kFacingTolerance = 10.0f;

} // namespace

loopSamples scoutheli::samples = {{"..\\sfx\\Generic\\wav\\gun024.wav",
                                   "..\\sfx\\Generic\\wav\\gun025.wav",
                                   "..\\sfx\\Generic\\wav\\gun026.wav"},
                                  {"gun024.WAV", "gun025.WAV", "gun026.WAV"}};

const commandObj::stateHandler scoutheli::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&scoutheli::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&scoutheli::attack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&scoutheli::fire), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietDie), GS_DIE},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietTurn), GS_TURN},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietReload), GS_RELOAD},
    {static_cast<int (commandObj::*)()>(&armedHeli::quietTakeOff), GS_TAKEOFF},
};

scoutheli::scoutheli(const objpos& at, player* unitOwner)
    : armedHeli(kType, at, unitOwner, kGuns, true) {
    firingSamples = &samples;
    finishConstruction(at);
}

// The shot counter is saved with the guns so that a loaded helicopter goes on with the gun whose
// turn it is.
void scoutheli::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        heli::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeGuns(archive, loading, kGuns);
    archive.serialize(shotCounter, loading);
    if (!loading || archive.isFailed())
        return;
    // The pointer to the class's samples is not saved, so it is set again, as in the constructor,
    // before bindModelNodes resets the loop.
    firingSamples = &samples;
    bindModelNodes(true);
    // No instance survives loading: the class's samples are required again.
    samples.clearSlots();
}

void scoutheli::bindModelNodes(bool loading) {
    heli::bindModelNodes(loading);
    bindRotors("s_rotora*", "s_trotor*");
    bindGuns();
    resetLoop();
}

// Runs whatever the state handlers did. A helicopter without an owner, or whose owner has no
// reconnaissance manager, scans nothing.
void scoutheli::afterStates() {
    aiBoltOnManagerManager* boltOns = owner ? owner->getBoltOns() : nullptr;
    if (aiReconManager* recon = boltOns ? boltOns->getReconManager() : nullptr)
        recon->scanAround(this);
}

int scoutheli::stand() {
    stopLoop();
    if (combat->acquireTarget()) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        setLanded(false);
        return 0;
    }
    pursueFromStand();
    return 0;
}

// Each obstacle uses up a call: a landed helicopter first lifts off, one out of line first turns,
// and only a later call that finds neither goes on to GS_FIRE.
int scoutheli::attack() {
    objpos aim;
    if (!combat->chooseTarget(aim)) {
        stopLoop();
        attackWithoutTarget();
        return 0;
    }
    if (isLanded()) {
        setLanded(false);
        return 0;
    }
    float heading = 0.0f;
    if (!combat->checkLineOfFire(aim, &heading, kFacingTolerance)) {
        setHeading(heading, true);
        return 0;
    }
    // The aim is a local variable, so it reaches the fire handler through the guard point, which
    // fire reads back as its guard record.
    if (combat->startReload(combat->getWeaponMount(0), 0))
        combat->setGuardPointFrom(aim);
    setState(GS_FIRE, __FILE__, __LINE__);
    return 0;
}

// Fires one shot at the kept point, or at the helicopter's own position if none is kept. The
// lowest bit of the counter picks the gun before the counter goes up, so shots 0, 1, 2 leave from
// mounts 0, 1, 0.
int scoutheli::fire() {
    const objpos* kept = combat->getGuardRecord();
    const objpos aim = kept ? *kept : position;
    const int mount = (shotCounter++ & 1) ? 1 : 0;
    fireShot(this, gunPosition(mount), aim, nullptr, 0);
    startLoop();
    // With ammunition left, the next shot has to pass through attack and its checks again. Without
    // it, a live object behind serviceHandle gets the helicopter a reload order that interrupts
    // the others; failing that, it stands.
    if (combat->useAmmo(1))
        setState(GS_ATTACK, __FILE__, __LINE__);
    else if (unitShape::liveObject(serviceHandle))
        orders.add(orderPacket(ORDER_RELOAD, serviceHandle), ORDER_ADD_INTERRUPT);
    else
        setState(GS_STAND, __FILE__, __LINE__);
    // Reached from all three branches, so the targets are released after each shot and attack has
    // to choose afresh.
    combat->releaseTargets();
    return 0;
}
