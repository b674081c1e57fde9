// Fake of the effect-model table and the range rings (buildings/effectmodels.h): calls noted in the
// journal with their arguments. It goes when "Buildings II: effect models and range rings, trails
// and engine callbacks, attached effects, fire, radiation, wildlife, the teleporter, garrisons and
// radar" lands.
#include "buildings/effectmodels.h"

#include "tests/support/journal.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

void noteRings(const char* what, float x, float y, float z, float r1, float r2, float r3) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %g,%g,%g %g,%g,%g", what, double(x), double(y), double(z),
                  double(r1), double(r2), double(r3));
    jxtest::note(text);
}

} // namespace

void preloadEffectModels() {
    jxtest::note("preloadEffectModels");
}

void showRangeRings(float x, float y, float z, float radius1, float radius2, float radius3) {
    noteRings("showRangeRings", x, y, z, radius1, radius2, radius3);
}

void showRangeRingsAboveWater(float x, float y, float z, float radius1, float radius2,
                              float radius3) {
    noteRings("showRangeRingsAboveWater", x, y, z, radius1, radius2, radius3);
}
