// Control of the players' fakes until the players land: the local player's start position and
// tech level, the advisor's infection, what the level loader gives each player. The players and
// their table are real (tests fill it through tests/support/playertable.h); reset deletes the
// filed players. The territories are real (reset empties their table first).
#pragma once

#include "players/battlestats.h"
#include "world/sob.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class player;

namespace fakes::players {

struct State {
    // The order module's sequence counter.
    int32_t sequence = 0;
    int32_t localStartPosition = 0;
    int32_t localTechLevel = 1;
    // What player::isAdvisorInfected answers, for every player.
    bool advisorInfected = false;

    // The teams added, by number and name; the list finds them by name ("Neutral" never).
    std::vector<std::pair<int32_t, std::string>> teams;
};

State& state();
// Deletes what the fakes made and the table's players.
void deleteTable();
void reset();

} // namespace fakes::players
