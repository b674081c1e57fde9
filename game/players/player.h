// player: a player of the game. Declared here as far as the shell uses it; its code comes with
// the players.
#pragma once

#include <cstdint>

class commandObj;
class objpos;
class aiActionEngine;
class cBattleStats;
class aiBoltOnManagerManager;
class aiRequestManager;
class aiResourceManager;
class nullBattalion;
class oxCNode;

class player {
  public:
    // Makes an object of the type for this player at the position; null when it cannot be
    // made. The four flags are those of the object creators.
    commandObj* makeObject(int32_t type, const objpos& position, int32_t a, int32_t b, int32_t c,
                           int32_t d);
    // A placed object: the remaining count of its type falls by one, the object count rises.
    void countPlacedObject(int32_t type);
    void setColourIndex(int32_t index);
    void noteCommandCentre(commandObj* centre);
    // The three kind flags of the level's player set-up.
    void setKindFlags(uint8_t first, uint8_t second, uint8_t third);
    // The resource value and the field after it.
    void setResources(float credits, float second);
    int32_t getTechLevel() const;
    void setTechLevel(int32_t level);
    // Every building of the player runs its territory hook.
    void runBuildingTerritoryHooks();
    // Puts the player's team material on the node's team logo parts.
    void applyTeamLogo(oxCNode* node);
    // The player's advisor object exists and reports that a spy has infected it (its computer
    // advisor then keeps quiet).
    bool isAdvisorInfected() const;
    // The same player or an allied team.
    bool isFriendOf(player* other);
    // The player's colour index (the RESIGN order names the player by it).
    int32_t getColourIndex() const;
    // Kind 2: a computer player.
    bool isComputer() const;
    // The player's resources (credits).
    void setCredits(int32_t credits);
    // The computer player's AI, kept by the player (null until made).
    aiResourceManager* getResourceManager() const;
    void setResourceManager(aiResourceManager* manager);
    aiBoltOnManagerManager* getBoltOns() const;
    void setBoltOns(aiBoltOnManagerManager* manager);
    aiRequestManager* getRequestManager() const;
    aiActionEngine* getActionEngine() const;
    nullBattalion* getUnitPool() const;
    void setUnitPool(nullBattalion* pool);
    void processBattalions();
    // The 32-entry rings of income and spending.
    const float* getIncomeRing() const;
    const float* getSpendingRing() const;
    // The 24-bit colour word of a team colour index 0..8.
    static uint32_t getColourWord(int index);

    // The battle statistics: the player's counters of the current frame.
    cBattleStats* getBattleStats();

    // The outcome: the player's kind (0 neutral, 1 human, 2 computer); its result state (1
    // playing, 2 lost, 3 won) and the game clock second of its win; the evaluation of its own
    // state under a defeat condition (the multiplayer game type) and time limit (ms).
    int32_t getKind() const;
    int32_t getResultState() const;
    void setResultState(int32_t state);
    int32_t getEndTime() const;
    void setEndTime(int32_t seconds);
    void checkDefeat(int32_t condition, int64_t timeLimitMs);

    // The results: the objects of a type the player has, the objects of a type it keeps counted
    // for another player number (0..8), its name, score and highest credits.
    int32_t getTypeCount(int32_t type) const;
    int32_t getOpponentTypeCount(int32_t opponent, int32_t type) const;
    const char* getName() const;
    int32_t getScore() const;
    float getPeakCredits() const;
    // The player's number (its slot of the player table).
    int32_t getNumber() const;
};

// The player of this machine; null while there is none.
player* getLocalPlayer();
