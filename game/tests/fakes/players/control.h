// Control of the players' fakes until the players land: the local player (none by default) with
// its start position and tech level, the loading bar's values, its advisor's infection, the
// level start's loading flag. The players themselves are real; the fake keeps a table of nine
// numbered ones for tests that steer slots. The territory table is the real globals' (emptied by
// reset, which deletes what it holds).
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
    // The player table (addPlayer appends).
    std::vector<player*> players;
    int32_t localIndex = -1;
    // Whether the table's local index also makes getLocalPlayer answer.
    bool localFromTable = false;
    // The order module's sequence counter.
    int32_t sequence = 0;
    player* local = nullptr;
    int32_t localStartPosition = 0;
    int32_t localTechLevel = 1;
    // Every value the loading bar was set to, in order.
    std::vector<float> loadingBar;
    // What player::isAdvisorInfected answers, for every player.
    bool advisorInfected = false;
    // What cJxGamePlayers::isLoadingLevel answers.
    bool loadingLevel = false;

    // The player table: which of the nine slots hold a player, and what the level loader set
    // on each (getNumPlayers answers playerCount while no player was added).
    struct Slot {
        bool present = false;
        float credits = 0.0f, secondResource = 0.0f;
        commandObj* commandCentre = nullptr;
        // Placed objects counted, by type.
        std::map<int32_t, int32_t> placed;
    };
    Slot slots[9];
    int32_t playerCount = 0;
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

// The table's player of a slot (0..8).
player* playerAt(int32_t number);
// Puts a player of the kind (0 neutral, 1 human, 2 computer), made as a game start makes one
// (colour index = number, no team), in the slot and marks the slot present and counted; null
// for a bad number or kind.
player* playingPlayerAt(int32_t number, int32_t kind);

State& state();
// Deletes the table's players and what the fakes gave them.
void deleteTable();
void reset();

} // namespace fakes::players
