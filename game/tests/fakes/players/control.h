// Control of the players' fakes until the players land: the local player (none by default) with
// its start position and tech level, the loading bar's values, its advisor's infection, the
// level start's loading flag, the team colour words and the players' colours. The territory
// table is the real globals' (emptied by reset, which deletes what it holds).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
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
    // What player::getColourWord answers for the colour indices 0..8 (0 outside them).
    uint32_t colourWords[9] = {};
    // Pairs of allied players (either order); a player is always its own friend.
    std::set<std::pair<const player*, const player*>> friends;
};

State& state();
// The record of a player of the table (null for another).
PlayerRecord* recordOf(const player* p);
// Deletes the table's players and what the fakes gave them.
void deleteTable();
void reset();

} // namespace fakes::players
