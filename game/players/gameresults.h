// The end-of-game results: a playerResult per player (its objects, the enemies' objects, its
// score with the objectives' bonus) and the game's length, level and outcome, with copies of the
// level's objectives. Collected when a game ends with its results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class player;

class playerResult {
  public:
    static constexpr int32_t kObjectiveBonus = 5000;

    // False (and nothing filled) for a null player.
    bool fill(player* p);

    int32_t getEnemyBuildings() const { return enemyBuildings; }
    int32_t getOwnBuildings() const { return ownBuildings; }
    int32_t getEnemyUnits() const { return enemyUnits; }
    int32_t getOwnUnits() const { return ownUnits; }
    float getPeakCredits() const { return peakCredits; }
    int32_t getScore() const { return score; }
    int32_t getKind() const { return kind; }
    const char* getName() const { return name.c_str(); }

  private:
    int32_t enemyBuildings = 0;
    int32_t ownBuildings = 0;
    int32_t enemyUnits = 0;
    int32_t ownUnits = 0;
    float peakCredits = 0.0f;
    int32_t score = 0;
    int32_t kind = 0;
    std::string name;
};

// A level objective as the game ended with it.
struct resultObjective {
    std::string text;
    int32_t state = 0;
};

class gameResults {
  public:
    static constexpr int32_t kSlots = 8;

    // Frees the previous results and takes the running game's.
    void collect();

    int32_t getLength() const { return lengthSeconds; }
    int32_t getLevelNumber() const { return levelNumber; }
    // 1 won, 2 lost.
    int32_t getOutcome() const { return outcome; }
    const char* getLevelName() const { return levelName.c_str(); }
    int32_t getCount() const { return count; }
    // The non-null results in player order; null after the last.
    const playerResult* firstResult();
    const playerResult* nextResult();
    // Index 0..7 (players 1..8); null elsewhere and for an empty slot.
    const playerResult* resultAt(int32_t index) const;
    const resultObjective* objectiveAt(int32_t index) const;

  private:
    int32_t lengthSeconds = 0;
    int32_t levelNumber = 0;
    int32_t outcome = 0;
    std::string levelName;
    int32_t count = 0;
    int32_t iteration = -1;
    std::unique_ptr<playerResult> results[kSlots];
    std::unique_ptr<resultObjective> objectives[kSlots];
};

// The results of the last game that ended with them.
extern gameResults theGameResults;
