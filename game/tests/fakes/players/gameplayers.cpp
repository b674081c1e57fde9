// Fake of the game players' services (players/gameplayers.h) until they land: the loading bar's
// values are kept; the local player's values, the loading flag and the playable rectangle are a
// test's.
#include "players/gameplayers.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

oxCBox2d playableArea;

void cJxGamePlayers::setLoadingBar(float progress) {
    fakes::players::state().loadingBar.push_back(progress);
}

bool cJxGamePlayers::isLoadingLevel() {
    return fakes::players::state().loadingLevel;
}

player* cJxGamePlayers::getPlayer(int32_t number) {
    const fakes::players::State& s = fakes::players::state();
    return number >= 0 && number < 9 && s.slots[number].present ? fakes::players::playerAt(number)
                                                                : nullptr;
}

int32_t cJxGamePlayers::getPlayerCount() {
    return fakes::players::state().playerCount;
}

int32_t getLocalStartPosition() {
    return fakes::players::state().localStartPosition;
}

int32_t getLocalTechLevel() {
    return fakes::players::state().localTechLevel;
}

namespace {
jxtest::Reset registered("fakes::players::gameplayers", [] {
    playableArea = oxCBox2d(oxCVector2d(0.0f, 0.0f), oxCVector2d(1024.0f, 1024.0f));
});
} // namespace
