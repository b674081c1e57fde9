// Fake of the AI debug page (ingame/aidebug.h) until it lands.
#include "ingame/aidebug.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

int32_t aiDebugPageMode = 0;

void drawAiDebugPage() {
    jxtest::note("drawAiDebugPage");
}

void drawAiDebugShortPage() {
    jxtest::note("drawAiDebugShortPage");
}

namespace {
jxtest::Reset registered("fakes::ingame::aidebug", [] { aiDebugPageMode = 0; });
} // namespace
