// Fake of the set-up lobby's settings (gui/lobbysettings.h) until the front end lands: the
// chosen tech level is a test's (1 by default).
#include "gui/lobbysettings.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

int32_t lobbyTechLevel = 1;
int32_t lobbyStartCredits = 5000;
int32_t skirmishSlotKinds[kSkirmishSlots] = {};
int32_t lobbyGameType = 0;
int64_t lobbyTimeLimit = 0;
int32_t lobbyDifficulty = 1;

namespace {
jxtest::Reset registered("fakes::gui::lobbysettings", [] {
    lobbyTechLevel = 1;
    lobbyStartCredits = 5000;
    lobbyGameType = 0;
    lobbyTimeLimit = 0;
    lobbyDifficulty = 1;
    for (int32_t& kind : skirmishSlotKinds)
        kind = 0;
});
} // namespace
