// Fake of the unit-type effectiveness matrix (ai/effectiveness.h) until Computer player AI II
// lands: the averages and the threat ratio are the test's.
#include "ai/effectiveness.h"

#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>

#include "oxlockstep.h"

void buildEffectivenessMatrix() {
    jxtest::note("buildEffectivenessMatrix");
}

float getTypeEffectivenessAverage(int32_t type) {
    const auto& table = fakes::ai::state().effectiveness;
    const auto found = table.find(type);
    return found == table.end() ? 1.0f : found->second;
}

float getSelectionThreatRatio(const objpos& position) {
    char text[64];
    std::snprintf(text, sizeof text, "getSelectionThreatRatio %g %g", double(position.x),
                  double(position.z));
    jxtest::note(text);
    return fakes::ai::state().threatRatio;
}
