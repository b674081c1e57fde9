// Fake of the skirmish manager (ai/skirmish.h) until Computer player AI III lands: whether
// players have one, and its phase, are the test's; its reports go to the journal. The control
// state of the AI's fakes lives here.
#include "ai/skirmish.h"

#include "ai/aimanagers.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/objpos.h"

#include <cstdio>

#include "oxlockstep.h"

aiSkirmishManager* aiBoltOnManagerManager::getSkirmishManager() {
    static aiSkirmishManager shared;
    shared.phase = fakes::ai::state().skirmishPhase;
    return fakes::ai::state().skirmishManager ? &shared : nullptr;
}

void aiSkirmishManager::reportAttack(const objpos& where, int32_t alert) {
    char text[96];
    std::snprintf(text, sizeof text, "aiSkirmishManager::reportAttack %g %g %d", double(where.x),
                  double(where.z), int(alert));
    jxtest::note(text);
}

namespace fakes::ai {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::ai", reset);
} // namespace

} // namespace fakes::ai
