// Fake of the AI debug page (ingame/aidebug.h). It goes when "In-game IV: the in-game menu and
// pause, the in-game options screens, the message log, the leader camera, the unit panel, the AI
// debug page" lands.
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
