// The test holders (tests/support/testholders.h) and their factories.
#include "tests/support/testholders.h"

#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include "oxlockstep.h"

namespace jxtest {

namespace {

poNDynCreate::factory<testCargoBuilding> buildingFactory("test cargo building");
poNDynCreate::factory<testCargoVehicle> vehicleFactory("test cargo vehicle");

// What a leaf class's constructor does after its base: filed in the grid, stored by its owner,
// first in the live-object list, at work.
void joinWorld(commandObj* object, uint16_t startState) {
    // Only an object whose map entry already has a cell is moved in the grid. The null checks here
    // and below let a holder be built in a test that has no map, owner or object handler.
    if (theObjectMap && object->mapEntry.cell)
        theObjectMap->move(object);
    if (object->owner)
        object->owner->storeObject(object);
    if (theObjectHandler)
        theObjectHandler->addFirst(object);
    // The state is set last, when the object is already in the grid, its owner's store and the
    // live-object list.
    object->setState(startState, __FILE__, __LINE__);
}

} // namespace

// The table's type takes commandObj member functions, so handlers of derived classes are cast down
// to it. Calling one through the table is valid only on an object that really has that class, so
// the table must be run on a testCargoBuilding alone. Its size is repeated as the literal 5 in
// update; change both together.
const commandObj::stateHandler testCargoBuilding::kStates[5] = {
    {static_cast<int (commandObj::*)()>(&cargoBuilding::unloadStep), GS_UNLOAD},
    {static_cast<int (commandObj::*)()>(&cargoBuilding::attackStep), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&building::constructionStep), GS_BUILD},
    {&commandObj::dyingToDestroyed, GS_DYING},
    {static_cast<int (commandObj::*)()>(&game_object::markDead), GS_DIE},
};

testCargoBuilding::testCargoBuilding(int type, const objpos& at, player* owner)
    : cargoBuilding(type, at, owner) {
    joinWorld(this, GS_WORK);
}

int testCargoBuilding::update() {
    takeOverState();
    const int dead = runStateHandler(kStates, 5);
    // Either sign of death, the handler's 1 or the dead flag, ends the step with 1 before the
    // doors are touched.
    if (dead == 1 || (flags & kDeadFlag))
        return 1;
    updateDoor();
    return 0;
}

void testCargoBuilding::serialize(poCArchive& archive, bool loading) {
    // The base part goes through the archive only when serializeBase answers true, in both
    // directions.
    if (archive.serializeBase(*this, loading))
        cargoBuilding::serialize(archive, loading);
}

void testCargoBuilding::setCapacity(int16_t limit, int16_t space) {
    setCargoLimit(limit);
    setCargoSpace(space);
}

const commandObj::stateHandler testCargoVehicle::kStates[3] = {
    {static_cast<int (commandObj::*)()>(&cargoVehicle::unloadStep), GS_UNLOAD},
    {static_cast<int (commandObj::*)()>(&cargoVehicle::awaitAllClearStep), GS_AWAIT_ALL_CLEAR},
    {static_cast<int (commandObj::*)()>(&game_object::markDead), GS_DIE},
};

testCargoVehicle::testCargoVehicle(int32_t type, const objpos& at, player* owner, bool byFactory)
    : cargoVehicle(type, at, owner) {
    // Both ways end in GS_STAND. A vehicle made by the factory must skip joinWorld, or it would be
    // filed and stored twice.
    if (byFactory)
        setState(GS_STAND, __FILE__, __LINE__);
    else
        joinWorld(this, GS_STAND);
}

int testCargoVehicle::update() {
    // The callback is empty, so this class adds nothing of its own when the state is taken over.
    takeOverState([](uint16_t) {});
    const int dead = runStateHandler(kStates, 3);
    if (dead == 1 || (flags & kDeadFlag))
        return 1;
    updatePassengerPositions();
    return 0;
}

objpos& testCargoVehicle::getExitPointFor(commandObj* passenger) {
    // The comparison is exact, so an offset of (0, 0, 0) means no hatch and cannot place one at
    // the vehicle's own position.
    if (exitOffset.x == 0.0f && exitOffset.y == 0.0f && exitOffset.z == 0.0f)
        return commandObj::getExitPointFor(passenger);
    // The result is a reference, so the point must outlive the call. All vehicles share this one
    // object and the next call overwrites it, so copy the point to keep it. A vehicle at (100, 0,
    // 50) with offset (0, 0, -10) answers (100, 0, 40).
    static objpos hatch;
    hatch = objpos(position.x + exitOffset.x, position.y + exitOffset.y, position.z + exitOffset.z);
    return hatch;
}

void testCargoVehicle::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        cargoVehicle::serialize(archive, loading);
}

void testCargoVehicle::setCapacity(int16_t limit, int16_t space) {
    setCargoLimit(limit);
    setCargoSpace(space);
}

} // namespace jxtest
