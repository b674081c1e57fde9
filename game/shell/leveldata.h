// levelData: one record of the level list, filled from a level script's header and its
// briefing for the menus, and read again when the level is started.
#pragma once

#include "mission/objectives.h"
#include "oxbox.h"
#include "oxname.h"

#include <cstdint>
#include <memory>
#include <string>

class levelData {
  public:
    static constexpr int kTeams = 8;
    static constexpr int kSlots = 8;
    static constexpr int kTextSize = 256;
    static constexpr int kTeamNameSize = 64;

    levelData() = default;
    virtual ~levelData() = default;
    levelData(const levelData&) = delete;
    levelData& operator=(const levelData&) = delete;

    oxCName name;
    int32_t maxPlayers = 0;
    int32_t levelNumber = 0;
    int32_t terrainType = 0;
    int32_t weatherIndex = 0;
    int32_t techLevel = 0;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    oxCBox2d playArea;
    // The header was read successfully.
    bool valid = false;
    char dateText[kTextSize] = "";
    char terrainText[kTextSize] = "";
    char title[kTextSize] = "unknown";
    // The team names of block 168, and per player slot the team's index (-1 none) and the
    // three kind flags of block 160.
    char teamNames[kTeams][kTeamNameSize] = {};
    int32_t slotTeam[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t slotKind[kSlots][3] = {};
    // The level script's file name, with its folder.
    std::string fileName;
    // The briefing's objectives and text.
    std::unique_ptr<objectiveList> objectives;
};
