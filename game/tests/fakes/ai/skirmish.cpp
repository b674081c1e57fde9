// Fake of the skirmish manager (ai/skirmish.h) until Computer player AI III lands: whether
// players have one is the test's; its reports go to the journal.
#include "ai/skirmish.h"

#include "ai/aimanagers.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>

#include "oxlockstep.h"

aiSkirmishManager* aiBoltOnManagerManager::getSkirmishManager() {
    static aiSkirmishManager shared;
    return fakes::ai::state().skirmishManager ? &shared : nullptr;
}

void aiSkirmishManager::reportAttack(const objpos& where, int32_t alert) {
    char text[96];
    std::snprintf(text, sizeof text, "aiSkirmishManager::reportAttack %g %g %d", double(where.x),
                  double(where.z), int(alert));
    jxtest::note(text);
}
