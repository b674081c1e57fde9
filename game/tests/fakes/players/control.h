// Control of the players' fakes until the players land: the local player (none by default) with
// its start position and tech level, the loading bar's values, its advisor's infection, the
// level start's loading flag, the team colour words and the players' colours. The territory
// table is the real globals' (emptied by reset, which deletes what it holds).
#pragma once

#include "players/heroes.h"
#include "world/sob.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class aiActionEngine;
class aiBoltOnManagerManager;
class aiRequestManager;
class aiResourceManager;
class nullBattalion;
class player;

namespace fakes::players {

// A player of the fake player table, with what the fake player answers.
struct PlayerRecord {
    int32_t kind = 0;
    int32_t colour = 0;
    int32_t credits = 0;
    aiResourceManager* resourceManager = nullptr;
    aiBoltOnManagerManager* boltOns = nullptr;
    nullBattalion* unitPool = nullptr;
    aiRequestManager* requests = nullptr;
    aiActionEngine* actions = nullptr;
    float incomeRing[32] = {};
    float spendingRing[32] = {};
    // What the world objects keep on the player: counts by type, losses, allowances, the
    // command-object counts {units and buildings, units, buildings}, working buildings by class,
    // the spending ring's entries {amount, frame ms}, the class-count rolls.
    std::map<int32_t, int32_t> typeCounts;
    std::map<int32_t, int32_t> losses;
    std::map<int32_t, int32_t> allowance;
    int32_t commandCounts[3] = {};
    std::map<int32_t, int32_t> workingBuildings;
    std::map<int32_t, int32_t> previousWorkingBuildings; // as the last roll found them
    bool statisticsOff = false;
    std::map<int32_t, float> healthFactors; // 1.0 for a class not listed
    uint32_t collisionMask = 0;
    std::pair<double, int64_t> spending[32] = {};
    int32_t rolls = 0;
};

struct State {
    // The player table (addPlayer appends), the records by player.
    std::vector<player*> players;
    std::vector<PlayerRecord> records;
    int32_t localIndex = -1;
    // Whether the table's local index also makes getLocalPlayer answer.
    bool localFromTable = false;
    // The order module's sequence counter.
    int32_t sequence = 0;
    // The high-score file does not read.
    bool hiscoresMissing = false;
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
        // The player left the game; it is out of play.
        bool left = false;
        bool outOfPlay = false;
        float credits = 0.0f, secondResource = 0.0f;
        int32_t colourIndex = -1;
        uint8_t kind[3] = {0, 0, 0};
        int32_t techLevel = 0;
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

    // The hero table.
    std::vector<std::pair<std::string, heroRecord>> heroes;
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
    // What player::getColourWord answers for the colour indices 0..8 (0 outside them).
    uint32_t colourWords[9] = {};
    // Pairs of allied players (either order); a player is always its own friend.
    std::set<std::pair<const player*, const player*>> friends;
};

// The table's player of a slot (0..8).
player* playerAt(int32_t number);

State& state();
// The record of a player of the table (null for another).
PlayerRecord* recordOf(const player* p);
// Deletes the table's players and what the fakes gave them.
void deleteTable();
void reset();

} // namespace fakes::players
