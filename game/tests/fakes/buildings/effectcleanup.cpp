// Fake of the effect housekeeping (buildings/effectcleanup.h). It goes when "Buildings III:
// pickups, the spawner, effect housekeeping and selection visuals, weather centre, command centre,
// the object factory (`player3D`)" lands.
#include "buildings/effectcleanup.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

void setDeferModelFrees(bool on) {
    jxtest::note(on ? "setDeferModelFrees true" : "setDeferModelFrees false");
    fakes::buildings::state().deferFrees = on;
}

bool areModelFreesDeferred() {
    return fakes::buildings::state().deferFrees;
}

void deferModelFree(oxCNode* node) {
    fakes::buildings::state().deferredFrees.push_back(node);
}

void updateRouteDisplay() {
    jxtest::note("updateRouteDisplay");
}

void endFrameEffectCleanup() {
    jxtest::note("endFrameEffectCleanup");
}

void resetEffectVisuals() {
    jxtest::note("resetEffectVisuals");
}
