// levelLoader: the level script's readers (the menus' header and briefing readers, the game
// reader with its objects, bridges and walls, the game's briefing reader, the hero table) and
// the whole level load that runs them after the scene.
#pragma once

#include "world/objpos.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class commandObj;
class levelData;
class oxCScript;
class CTerrFeat;
class CTerrSpecial;

// One object entry of the level script, kept until the placement pass makes its object.
struct mapCommObj {
    uint8_t deferred = 1;
    uint8_t neutral = 0;
    int32_t specialKind = -1;
    uint8_t active = 1;
    uint8_t marked = 0;
    int32_t cargoLeader = -1;
    objpos position;
    float heading = 0.0f;
    float depth = 0.0f;
    int32_t id = 0;
    int32_t playerNumber = 0;
    int32_t level = -1;
    int32_t healthPercent = -1;
    int32_t hero = -1;
    int32_t type = 0;
    float scale = 1.5f;
    std::string heroName;
    commandObj* object = nullptr;
    CTerrFeat* scenery = nullptr;
    CTerrSpecial* special = nullptr;
};

struct wallNode {
    objpos position;
    int32_t owner = 0;
    commandObj* tower = nullptr;
};

struct wallSegment {
    int32_t gate = 0;
    int32_t gatePosition = 0;
    int32_t nodeA = 0;
    int32_t nodeB = 0;
    int32_t owner = 0;
};

class levelLoader {
  public:
    // Outside data is bounded: object entries nest at most this deep, and a level holds at most
    // this many wall nodes and wall segments (one more fails the read).
    static constexpr int kMaxNesting = 32;
    static constexpr int kWallNodes = 128;
    static constexpr int kWallSegments = 128;

    // The whole level load after the scene: heroes, level script, briefing, bridges,
    // territories, weather. False when the level script cannot be opened or read.
    static bool load();
    static bool readLevel(oxCScript* script);
    // The header reader: fills the record for the menus; false at the first token that does
    // not fit.
    static bool readHeader(oxCScript* script, levelData& record);
    static bool readBriefing(oxCScript* script);
    // The front end's briefing reader: the record's objectives, text and title.
    static bool readBriefingInfo(oxCScript* script, levelData& record);
    static void loadHeroes();
    // A hero file was read completely by the last loadHeroes.
    static bool heroesLoaded();

    // One object entry (after its symbol 158); nested entries recurse.
    static bool readObjects(oxCScript* script);
    static void placeObjects();
    // The index of the node at the position's x and z, else the position appended (count
    // rises); -1 when the table is full.
    static int32_t findWallNode(wallNode* table, const objpos& position, int32_t& count);

    // The level's tech level (block 120, or the set-up's choice in skirmish and multiplayer).
    static int32_t getTechLevel();
    // The colour index the level gives player n (0..8): block 160's, else n - 1; -1 outside.
    static int32_t getColourIndex(int32_t playerNumber);
    // Forgets what the last read kept of the level (records, wall tables, tech level, player
    // colours): the end of a game.
    static void clearLevelData();
    // The records of the last read (emptied after placement), for the tests' eyes.
    static const std::vector<std::unique_ptr<mapCommObj>>& getRecords();
};
