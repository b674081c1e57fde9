// Fake of what the players (players/player.h) have not landed yet: the buildings' territory hooks,
// the advisor, the local player; and the numbered table of bare players that tests steer.
#include "players/player.h"

#include "ai/aimanagers.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/objpos.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/resets.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "oxlockstep.h"

bool player::isAdvisorInfected() const {
    return fakes::players::state().advisorInfected;
}

namespace {

// The fake's own table of numbered players, remade for every test.
std::unique_ptr<player> table[9];

// The number (0..8) of a player of the fake's own table, or of the players the game start made
// (in their order); -1 for another.
int numberOf(const player* p) {
    const fakes::players::State& s = fakes::players::state();
    for (int i = 0; i < 9; ++i)
        if (p == table[i].get())
            return i;
    for (size_t i = 0; i < s.players.size() && i < 9; ++i)
        if (p == s.players[i])
            return int(i);
    return -1;
}

} // namespace

void player::runBuildingTerritoryHooks() {
    jxtest::note("player::runBuildingTerritoryHooks " + std::to_string(numberOf(this)));
}

player* getLocalPlayer() {
    const fakes::players::State& s = fakes::players::state();
    if (s.localFromTable)
        return s.localIndex >= 0 && size_t(s.localIndex) < s.players.size()
                   ? s.players[size_t(s.localIndex)]
                   : nullptr;
    return s.local;
}

namespace fakes::players {

State& state() {
    static State s;
    return s;
}

void deleteTable() {
    State& s = state();
    // The objects the players made leave their owners' counts first.
    jxtest::deleteMadeObjects();
    // A player owns its AI managers; the unit pool is the game start's.
    for (player* p : s.players) {
        if (p)
            delete p->getUnitPool();
        delete p;
    }
    s.players.clear();
}

void reset() {
    deleteTable();
    state() = State();
    // Bare players (as an archive makes them before reading): no team material whose device
    // object a render context could free under them.
    for (std::unique_ptr<player>& p : table)
        p = std::make_unique<player>();
}

player* playerAt(int32_t number) {
    return number >= 0 && number < 9 ? table[number].get() : nullptr;
}

player* playingPlayerAt(int32_t number, int32_t kind) {
    if (number < 0 || number >= 9)
        return nullptr;
    player* made = createPlayerOfKind(number, kind, nullptr, number);
    if (!made)
        return nullptr;
    table[number].reset(made);
    State& s = state();
    if (!s.slots[number].present)
        ++s.playerCount;
    s.slots[number].present = true;
    return made;
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players
