// Fake of the effect housekeeping (buildings/effectcleanup.h) until it lands.
#include "buildings/effectcleanup.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void setDeferModelFrees(bool on) {
    jxtest::note(on ? "setDeferModelFrees true" : "setDeferModelFrees false");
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
