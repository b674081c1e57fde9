// Before every test: no attached effect, range ring, effect in flight or housekeeping entry,
// watched animation, force switch or creature of an earlier test (their nodes went with its scene);
// no pickup state.
#include "buildings/alife.h"
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "buildings/powerup.h"
#include "buildings/targetmarker.h"
#include "buildings/trails.h"
#include "shell/jx.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

namespace {

void resetEffects() {
    deleteAllObjectEffects();
    resetRangeRings();
    explodersInFlight().count = 0;
    hitEmittersInFlight().count = 0;
    forgetEffectVisuals();
    nodeCallback::forgetAll();
    // A level a test loaded spawned creatures; their models went with that test's scene.
    for (int32_t i = 0; i < qALife::count(); ++i)
        qALife::at(i)->node = nullptr;
    qALife::deleteAll();
    qALife::resetAll();
    resetPickups();
    // The force switch alone: outside a game the walk over the aircraft is skipped.
    const int32_t state = GAME_STATE;
    GAME_STATE = GAME_FRONTEND;
    removeAirUnitForces();
    GAME_STATE = state;
}

jxtest::Reset registered("effects", resetEffects);

} // namespace
