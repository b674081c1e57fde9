// Fake of the buildings' territory hooks of the players (players/player.h), with the players'
// fakes' control state. It goes when "Buildings III: pickups, the spawner, effect housekeeping and
// selection visuals, weather centre, command centre, the object factory (`player3D`)" lands.
#include "players/player.h"

#include "players/gameplayers.h"

#include "players/territory.h"
#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

namespace {

// The table slot (0..8) of a player; -1 for one the table does not hold.
int numberOf(const player* p) {
    for (int i = 0; i < cJxGamePlayers::kSlots; ++i)
        if (p && p == cJxGamePlayers::getPlayer(i))
            return i;
    return -1;
}

} // namespace

void player::runBuildingTerritoryHooks() {
    jxtest::note("player::runBuildingTerritoryHooks " + std::to_string(numberOf(this)));
}

namespace fakes::players {

void deleteTable() {
    // The territories' flags belong to the players.
    resetTerritories();
    // The objects the players made leave their owners' counts first.
    jxtest::deleteMadeObjects();
    jxtest::deleteTablePlayers();
}

void reset() {
    deleteTable();
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players
