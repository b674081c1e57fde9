// Fake of the game players' services (players/gameplayers.h) until they land: the loading bar's
// values are kept; the local player's values, the loading flag and the playable rectangle are a
// test's. The per-owner object-number bases (world/objecthandler.h) go to the journal.
#include "players/gameplayers.h"

#include "players/player.h"
#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/objecthandler.h"

#include <string>
#include <vector>

#include "oxlockstep.h"

// Backs the player services with one shared control state, through which a test sets what callers
// read and sees what they stored. Players come from the list that addPlayer fills or, while that
// list is empty, from the state's numbered slots and player count. The other calls mostly leave a
// journal line or pass a state value through.
oxCBox2d playableArea;

void cJxGamePlayers::setLoadingBar(float progress) {
    fakes::players::state().loadingBar.push_back(progress);
}

void cJxGamePlayers::advanceLoadingBar(float step) {
    std::vector<float>& bar = fakes::players::state().loadingBar;
    // The bar is kept as a history, so each step adds an entry counted from the last one, or from
    // 0 when there is none. Entries stop at 1: 0.75 and a step of 0.5 store 1, not 1.25.
    const float last = bar.empty() ? 0.0f : bar.back();
    bar.push_back(last + step < 1.0f ? last + step : 1.0f);
}

bool cJxGamePlayers::isLoadingLevel() {
    return fakes::players::state().loadingLevel;
}

player* cJxGamePlayers::addPlayer(int32_t kind, int32_t, int32_t colour) {
    jxtest::note("cJxGamePlayers::addPlayer " + std::to_string(kind) + "," +
                 std::to_string(colour));
    fakes::players::State& s = fakes::players::state();
    // The journal line is already written here, so a refused tenth player still shows up in it.
    if (s.players.size() >= 9)
        return nullptr;
    // The new player's number is the list's size before the push, so numbers match list positions
    // from 0; a null from the maker leaves the list as it was.
    player* made = createPlayerOfKind(int32_t(s.players.size()), kind, nullptr, colour);
    if (!made)
        return nullptr;
    s.players.push_back(made);
    return made;
}

void cJxGamePlayers::clearPlayers() {
    jxtest::note("cJxGamePlayers::clearPlayers");
    fakes::players::deleteTable();
}

void cJxGamePlayers::deletePlayers() {
    jxtest::note("cJxGamePlayers::deletePlayers");
    fakes::players::deleteTable();
}

void cJxGamePlayers::startLevel(int32_t levelIndex) {
    jxtest::note("cJxGamePlayers::startLevel " + std::to_string(levelIndex));
}

// A test either builds the table through addPlayer or steers numbered slots.
int32_t cJxGamePlayers::getNumPlayers() {
    const fakes::players::State& s = fakes::players::state();
    return s.players.empty() ? s.playerCount : int32_t(s.players.size());
}

player* cJxGamePlayers::getPlayer(int32_t index) {
    const fakes::players::State& s = fakes::players::state();
    // One added player is enough to hide the slots: with two in the list, index 2 gives null even
    // if slot 2 is marked present.
    if (!s.players.empty())
        return index >= 0 && size_t(index) < s.players.size() ? s.players[size_t(index)] : nullptr;
    return index >= 0 && index < 9 && s.slots[index].present ? fakes::players::playerAt(index)
                                                             : nullptr;
}

void cJxGamePlayers::setLocalPlayer(int32_t index) {
    jxtest::note("cJxGamePlayers::setLocalPlayer " + std::to_string(index));
    fakes::players::state().localIndex = index;
}

void payTerritoryIncome() {
    jxtest::note("payTerritoryIncome");
}

int32_t getLocalStartPosition() {
    return fakes::players::state().localStartPosition;
}

int32_t getLocalTechLevel() {
    return fakes::players::state().localTechLevel;
}

namespace {
jxtest::Reset registered("fakes::players::gameplayers", [] {
    // Puts back a 1024 by 1024 area from the origin, so a rectangle set by one test does not carry
    // over.
    playableArea = oxCBox2d(oxCVector2d(0.0f, 0.0f), oxCVector2d(1024.0f, 1024.0f));
});
} // namespace

void setObjectNumberBase(int32_t owner, int32_t base) {
    jxtest::note("setObjectNumberBase " + std::to_string(owner) + "," + std::to_string(base));
}
