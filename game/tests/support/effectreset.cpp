// Before every test: no attached effect, range ring or effect in flight of an earlier test (their
// nodes went with its scene).
#include "buildings/effectmodels.h"
#include "buildings/targetmarker.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

namespace {

void resetEffects() {
    deleteAllObjectEffects();
    resetRangeRings();
    explodersInFlight().count = 0;
    hitEmittersInFlight().count = 0;
}

jxtest::Reset registered("effects", resetEffects);

} // namespace
