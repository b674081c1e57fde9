// Fake of the weather centre (buildings/weathercent.h) until the building classes land: the
// charge time left is the test's.
#include "buildings/weathercent.h"

#include "tests/fakes/buildings/control.h"

#include "oxlockstep.h"

int64_t weatherCentre::getChargeTimeLeft() {
    return fakes::buildings::state().weatherChargeLeft;
}
