// levelData: one record of the level list, read from a level file's header and its briefing
// for the menus' level choice.
#pragma once

#include "oxbox.h"
#include "oxname.h"

#include <cstdint>

class objectiveList;

class levelData {
  public:
    static constexpr int kTeams = 8;
    static constexpr int kSlots = 8;
    static constexpr int kTeamNameSize = 64;

    levelData() = default;
    virtual ~levelData();
    levelData(const levelData&) = delete;
    levelData& operator=(const levelData&) = delete;

    // Sets the file name (a copy) and makes the record's texts and objective list.
    void prepare(const char* levelFileName);

    oxCName name;
    int32_t maxPlayers = 0;
    int32_t levelNumber = 0;
    int32_t terrainType = 0;
    int32_t weatherIndex = 0;
    int32_t techLevel = 0;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    oxCBox2d playArea;
    // The credits every player starts with.
    int32_t startCredits = 0;
    bool valid = false;
    // The header's version text ("Unknown" becomes the file's time), the terrain's and the title.
    char* dateText = nullptr;
    char* terrainText = nullptr;
    char* title = nullptr;
    // The level file with its folder, so that every level reads its own files.
    char* fileName = nullptr;
    objectiveList* objectives = nullptr;
    // The team names of block 168, and per player slot the team's index (-1 none) and the
    // three kind flags of block 160.
    char teamNames[kTeams][kTeamNameSize] = {};
    int32_t slotTeam[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t slotKind[kSlots][3] = {};
    char* texts[8] = {};
};

// Size of each of the three texts.
constexpr int kLevelTextSize = 256;
// The pattern the level list looks for in every search path.
constexpr const char* kLevelFilePattern = "demo02.qlv";
