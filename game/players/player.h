// player: a player of the game. Declared here as far as the shell uses it; its code comes with
// the players.
#pragma once

#include "players/rescrc.h"

#include <cstdint>

class commandObj;
class objpos;
class aiActionEngine;
class dummyPanel;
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

    // --- Work and credits, and enmity (read by the world objects) ---
    // False for the same player; true for a player of another team or of none.
    bool isEnemyOf(player* other);
    // The player's number 1..8 (0 the neutral player): its slot in the table.
    int32_t getPlayerNumber() const;
    // The player left the game.
    bool hasLeftGame() const;
    // The player's final game status is set: it is out of play.
    bool isOutOfPlay() const;
    void addScore(int32_t points);
    // The factor by which a new unit of the class gets its health.
    float getArmourFactor(int32_t unitClass) const;
    // The player's message log.
    dummyPanel& getMessageLog();
    // The credit account (the first of the player's accounts).
    rescrc credits{10000.0f, 10000.0f};
    // Credits per millisecond the player's unfinished paid jobs asked for this frame, and the
    // milliseconds of paid work each job may do this frame.
    float workDemand = 0.0f;
    float workBudget = 0.0f;
};

// The player of this machine; null while there is none.
player* getLocalPlayer();

// Ends the game at once with results (the world-state check found the machines apart).
void endGameOutOfSync();
