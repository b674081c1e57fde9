// Fake of the effect housekeeping (buildings/effectcleanup.h). It goes when "Buildings III:
// pickups, the spawner, effect housekeeping and selection visuals, weather centre, command centre,
// the object factory (`player3D`)" lands.
#include "buildings/effectcleanup.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"

#include <cstdio>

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

void showRallyLine(float fromX, float fromY, float fromZ, float toX, float toY, float toZ) {
    char text[160];
    std::snprintf(text, sizeof text, "showRallyLine %g %g %g %g %g %g", double(fromX),
                  double(fromY), double(fromZ), double(toX), double(toY), double(toZ));
    jxtest::note(text);
}
