// levelData: one record of the level list, read from a level file's header and its briefing
// for the menus' level choice.
#pragma once

#include "oxname.h"

#include <cstdint>

class objectiveList;

class levelData {
  public:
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
    char* texts[8] = {};
};

// Size of each of the three texts.
constexpr int kLevelTextSize = 256;
// The pattern the level list looks for in every search path.
constexpr const char* kLevelFilePattern = "demo02.qlv";
