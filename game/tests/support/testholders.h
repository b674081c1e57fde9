// The test-only leaf classes of the cargo holders: a building and a vehicle that join the world
// as the concrete classes do (object map, owner's store, the front of the live-object list) and
// run the holders' state handlers.
#pragma once

#include "world/cargobuilding.h"
#include "world/cargovehicle.h"

namespace jxtest {

class testCargoBuilding : public cargoBuilding {
  public:
    testCargoBuilding() = default; // the archive's
    testCargoBuilding(int type, const objpos& at, player* owner);
    // The leaf classes' step: the state taken over, its handler run, then the doors.
    int update() override;
    void serialize(poCArchive& archive, bool loading) override;
    // The leaf classes' capacities: limit and space.
    void setCapacity(int16_t limit, int16_t space);

    static const stateHandler kStates[5];
};

class testCargoVehicle : public cargoVehicle {
  public:
    testCargoVehicle() = default; // the archive's
    // byFactory: made through the players' factory, which files it (the vehicle then joins no
    // list itself).
    testCargoVehicle(int32_t type, const objpos& at, player* owner, bool byFactory = false);
    void startMove() override { ++movesStarted; }
    float getSpeed() override { return 1.0f; }
    // A hatch at the offset from the vehicle (as the carriers' classes have their own); the
    // command object's passenger point while it is (0, 0, 0).
    objpos& getExitPointFor(commandObj* passenger) override;
    // The leaf classes' step: the state taken over, its handler run, the passengers moved.
    int update() override;
    void serialize(poCArchive& archive, bool loading) override;
    void setCapacity(int16_t limit, int16_t space);

    int movesStarted = 0;
    objpos exitOffset;
    static const stateHandler kStates[3];
};

} // namespace jxtest
