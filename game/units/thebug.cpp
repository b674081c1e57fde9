// The Bug: the hero carrier.
#include "units/thebug.h"

#include "catalogue/objinfo.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/robot.h"

#include "oxlockstep.h"

namespace {

// Drives a helicopter that takes heroes and powerup carriers aboard. Each update takes over the
// state, runs its handler from the state table, then brings altitude and passengers into line.
// Orders pass through the unload check before the base helicopter sees them.
poNDynCreate::factory<thebug> factory("thebug");

constexpr float kEntryBehind = 0.6f;
constexpr float kExitAside = 1.5f;

// One buffer serves every object of this type: getEntryPoint and getExitPointFor both return a
// reference to it, so copy a result before asking for the next.
objpos answer;

} // namespace

const commandObj::stateHandler thebug::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&heli::wait_for_path), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&heli::takeOffOrLand), GS_TAKEOFF},
    {static_cast<int (commandObj::*)()>(&heli::heliDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&thebug::standStill), GS_STAND},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&thebug::unloadHandler), GS_UNLOAD},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
};

thebug::thebug(const objpos& at, player* unitOwner) : heli(kType, at, unitOwner) {
    unitShape::applyGradient(*this);
    groundClearance = 0.0f;
    cruiseHeight = 10.0f;
    bobHeight = 0.05f;
    heli::bindModelNodes(false);
    markByte = 0;
    setPositionFrom(at);
    setCargoSpace(kCapacity);
    setCargoLimit(kCapacity);
    unitShape::enterWorld(*this);
}

void thebug::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        heli::serialize(archive, loading);
    if (archive.isFailed())
        return;
    if (loading) {
        // The copy is taken before binding, so nothing the binding does to position can change
        // what is set afterwards.
        const objpos kept = position;
        bindModelNodes(true);
        setPositionFrom(kept);
    }
    // This has to follow bindModelNodes, which clears markByte; read any earlier, the loaded value
    // would be lost.
    archive.serialize(markByte, loading);
}

void thebug::bindModelNodes(bool loading) {
    heli::bindModelNodes(loading);
    markByte = 0;
}

int thebug::update() {
    game_object::update();
    takeOverState();
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    // Altitude and passengers come after the handler, so they work from the pose it has left in
    // this same update.
    updateAltitude();
    updatePassengerPositions();
    return vehicle::showTargetMarker();
}

int thebug::executeOrder() {
    if (executeUnloadOrder())
        return 0;
    return heli::executeOrder();
}

bool thebug::canCarry(game_object* candidate) {
    auto* unit = dynamic_cast<commandObj*>(candidate);
    if (!unit || objectInfo::getCargoSize(unit->objType) > cargoLimit)
        return false;
    // A powerup carrier passes whatever its hero index is; otherwise the index must lie in 0..12,
    // so -1 and 13 are both refused.
    if (unit->carriedPowerup)
        return true;
    return unit->heroIndex >= 0 && unit->heroIndex <= kLastHero;
}

objpos& thebug::getEntryPoint() {
    answer = pointBehind(kEntryBehind, 0.0f);
    return answer;
}

objpos& thebug::getExitPointFor(commandObj*) {
    // A point "behind" at h + 90 + 180: to the side, along the heading plus 90 degrees.
    answer = pointBehind(-kExitAside, 90.0f);
    return answer;
}
