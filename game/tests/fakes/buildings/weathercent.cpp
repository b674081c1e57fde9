// Fake of the weather centre (buildings/weathercent.h): the charge time left is the test's. It goes
// when "Buildings III: pickups, the spawner, effect housekeeping and selection visuals, weather
// centre, command centre, the object factory (`player3D`)" lands.
#include "buildings/weathercent.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

int64_t weatherCentre::getChargeTimeLeft() {
    return fakes::buildings::state().weatherChargeLeft;
}

namespace fakes::buildings {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registeredState("fakes::buildings", reset);
} // namespace

} // namespace fakes::buildings
