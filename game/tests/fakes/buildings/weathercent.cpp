// Fake of the weather centre (buildings/weathercent.h): the charge time left is the test's. It goes
// when "Buildings III: pickups, the spawner, effect housekeeping and selection visuals, weather
// centre, command centre, the object factory (`player3D`)" lands.
#include "buildings/weathercent.h"

#include "tests/fakes/buildings/control.h"

#include "oxlockstep.h"

int64_t weatherCentre::getChargeTimeLeft() {
    return fakes::buildings::state().weatherChargeLeft;
}
