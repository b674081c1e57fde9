// player: a player of the game. Declared here as far as the shell uses it; its code comes with
// the players.
#pragma once

#include "players/rescrc.h"
#include "poPersistence.h"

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

class player : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool loading) override;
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

    // ---- What the world's timers, kill credit and world-state check read of the player ----
    // The player's number 1..8 (0 the neutral player): its slot in the table.
    int32_t getPlayerNumber() const;
    // The player left the game.
    bool hasLeftGame() const;
    // The player's final game status is set: it is out of play.
    bool isOutOfPlay() const;
    void addScore(int32_t points);
    // The player's message log.
    dummyPanel& getMessageLog();

    // ---- What the world objects keep up to date on their owner ----
    // Both are real players (not the neutral one) and not allied.
    bool isEnemyOf(player* other);
    // The per-type count of objects the player has (0..168), and its changes.
    int32_t getTypeCount(int32_t type) const;
    void changeTypeCount(int32_t type, int32_t delta);
    // A destroyed object of the type (not counted while the player's statistics are off).
    void countLoss(int32_t type);
    // How many more of the type may still be ordered.
    void changeAllowance(int32_t type, int32_t delta);
    // The counts of units and buildings together and, by the type's range, of units (1..31) or
    // buildings (32..70).
    void changeCommandCounts(int32_t type, int32_t delta);
    // A building of the class worked this frame.
    void addWorkingBuilding(int32_t buildingClass);
    // The factor a new unit's health is scaled by for its unit class.
    float getHealthFactor(int32_t unitClass) const;
    // The player's collision bit, given to the nodes of its objects.
    uint32_t getCollisionMask() const;
    // The per-frame roll of the building-class counts.
    void rollClassCounts();
    // Entry index of the 32-entry spending ring: the credits asked and the frame's duration.
    void setSpendingEntry(int32_t index, double amount, int64_t frameMs);

    // The credit account.
    rescrc credits;
    // Paid work of this frame: credits per ms asked by the jobs, and ms of work each job may do
    // (set by the live-object pass).
    float workDemand = 0.0f;
    float workBudget = 0.0f;
};

// The player of this machine; null while there is none.
player* getLocalPlayer();

// Ends the game at once with results (the world-state check found the machines apart).
void endGameOutOfSync();
