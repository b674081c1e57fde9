// The attack helicopter: stand, attack and salvo, and its trips to rearm.
#include "units/attaheli.h"

#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxlockstep.h"

namespace {

// Cycles between GS_ATTACK, which picks a target, turns and reloads, and GS_FIRE, which looses one
// missile and goes back while ammunition lasts. The aim passes between the two through the combat
// component's guard record, and salvoIndex carries the salvo on from shot to shot. Once empty, the
// helicopter ends in GS_STAND or takes a reload order; stand() looks for a hanger when no order is
// left.
poNDynCreate::factory<attaheli> factory("attaheli");

// The salvo's gun by salvo index: A, D, B, C.
constexpr int kSalvoGun[4] = {0, 3, 1, 2};
constexpr float kFacingTolerance = 5.0f;

} // namespace

const commandObj::stateHandler attaheli::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&attaheli::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&attaheli::fire), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&attaheli::attack), GS_ATTACK},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&heli::wait_for_path), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&heli::heliDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&heli::reloadStep), GS_RELOAD},
    {static_cast<int (commandObj::*)()>(&heli::takeOffOrLand), GS_TAKEOFF},
};

attaheli::attaheli(const objpos& at, player* unitOwner)
    : armedHeli(kType, at, unitOwner, kGuns, true) {
    finishConstruction(at);
}

void attaheli::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        heli::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(salvoIndex, loading);
    serializeGuns(archive, loading, kGuns);
    if (!loading || archive.isFailed())
        return;
    // fire() uses this value as an index into kSalvoGun without a check, so a saved 4 has to fail
    // the load here.
    if (salvoIndex < 0 || salvoIndex > 3) {
        archive.fail("attaheli: salvo index %d outside 0..3", int(salvoIndex));
        return;
    }
    // Comes after serializeGuns, since the loaded guns still need their nodes.
    bindModelNodes(true);
}

void attaheli::bindModelNodes(bool loading) {
    heli::bindModelNodes(loading);
    bindRotors("s_mrotor*", "s_trotor*");
    bindGuns();
}

int attaheli::stand() {
    if (combat->acquireTarget()) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        setLanded(false);
        return 0;
    }
    // Only an empty order list gets here, so the trip is not added again while it is under way.
    if (ammo[0] == 0 && !orders.head) {
        commandObj* base = unitShape::liveObject(serviceHandle);
        if (!base && owner)
            base = owner->findFirstObjectOfType(kAirHanger);
        if (base) {
            if (!owner->isComputer()) {
                orderPacket back(ORDER_MOVE, 0);
                // The return is added before the reload. Both interrupt, so the reload added last
                // is flown first and the return follows it.
                back.setPositionAt(0, position);
                orders.add(back, ORDER_ADD_INTERRUPT);
            }
            orders.add(orderPacket(ORDER_RELOAD, base->handleRecord.handle), ORDER_ADD_INTERRUPT);
        }
    }
    pursueFromStand();
    return 0;
}

int attaheli::attack() {
    if (ammo[0] == 0) {
        tryBoard();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    objpos aim;
    if (!combat->chooseTarget(aim)) {
        attackWithoutTarget();
        return 0;
    }
    // Taking off uses up this update; aiming starts on a later one.
    if (isLanded()) {
        setLanded(false);
        return 0;
    }
    float heading = 0.0f;
    // When the line of fire fails, the heading it filled in is turned to and the test is made
    // again on the next update.
    if (!combat->checkLineOfFire(aim, &heading, kFacingTolerance)) {
        setHeading(heading, true);
        return 0;
    }
    if (combat->startReload(combat->getWeaponMount(0), 0)) {
        combat->setGuardPointFrom(aim);
        setState(GS_FIRE, __FILE__, __LINE__);
    }
    return 0;
}

int attaheli::fire() {
    const objpos* kept = combat->getGuardRecord();
    const objpos aim = kept ? *kept : position;
    // Index 1 fires gun 3, which is D; after index 3 the salvo starts again at 0.
    const int mount = kSalvoGun[salvoIndex];
    if (++salvoIndex > 3)
        salvoIndex = 0;
    fireShot(this, gunPosition(mount), aim, nullptr, 0);
    if (combat->useAmmo(1)) {
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else if (unitShape::liveObject(serviceHandle)) {
        orders.add(orderPacket(ORDER_RELOAD, serviceHandle), ORDER_ADD_INTERRUPT);
    } else {
        tryBoard();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
    }
    // Runs after every shot, whichever branch was taken, so the next attack step chooses its
    // target afresh.
    combat->releaseTargets();
    return 0;
}
