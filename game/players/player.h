// player: a player of the game. Declared here as far as the shell uses it; its code comes with
// the players.
#pragma once

#include <cstdint>

class aiActionEngine;
class aiBoltOnManagerManager;
class aiRequestManager;
class aiResourceManager;
class nullBattalion;
class oxCNode;

class player {
  public:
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
};

// The player of this machine; null while there is none.
player* getLocalPlayer();
