// Control of the players' fakes until the players land: the local player's start position and
// tech level, the advisor's infection, what the level loader gives each player. The players and
// their table are real (tests fill it through tests/support/playertable.h); reset deletes the
// filed players. The territory table is the real globals' (emptied by reset, which deletes what
// it holds).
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

    // What the level loader set on the player of each table slot.
    struct Slot {
        float credits = 0.0f, secondResource = 0.0f;
        commandObj* commandCentre = nullptr;
        // Placed objects counted, by type.
        std::map<int32_t, int32_t> placed;
    };
    Slot slots[9];
    // makeObject answers null while set; otherwise it makes a sob (kept here) with the next
    // handle and journals "player::makeObject <player> <type> <x> <z>".
    bool refuseMake = false;
    // With a render front end open, made objects get an instance of their type's model slot.
    bool modelNodes = false;
    std::vector<std::unique_ptr<sob>> made;
    int32_t nextHandle = 1;

    // The teams added, by number and name; the list finds them by name ("Neutral" never).
    std::vector<std::pair<int32_t, std::string>> teams;
    // The zone list's position zones, and whether its reader succeeds (it steps over the block).
    struct Position {
        std::string name;
        float x = 0.0f, z = 0.0f;
    };
    std::vector<Position> positions;
    bool zoneListReads = true;
    // Whether the level script defined territories.
    bool territoriesDefined = false;
};

State& state();
// Deletes what the fakes made and the table's players.
void deleteTable();
void reset();

} // namespace fakes::players
