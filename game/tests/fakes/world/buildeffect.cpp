// Fake of the construction effect (world/buildeffect.h) until its code lands: every step goes
// to the journal.
#include "world/buildeffect.h"

#include "tests/support/journal.h"

#include <cstdio>

#include "oxlockstep.h"

buildEffect::buildEffect(oxCNode* m) : model(m) {
    jxtest::note("buildEffect::buildEffect");
}

void buildEffect::setProgress(float progress) {
    char text[64];
    std::snprintf(text, sizeof text, "buildEffect::setProgress %g", double(progress));
    jxtest::note(text);
    lastProgress = progress;
}

void buildEffect::destroy() {
    jxtest::note("buildEffect::destroy");
}
