// player: a player of the game. Declared here as far as the shell uses it; its code comes with
// the players.
#pragma once

#include <cstdint>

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
    // The team colour index 0..8 (8 by default).
    int getColourIndex() const;
    // The 24-bit colour word of a team colour index 0..8.
    static uint32_t getColourWord(int index);
};

// The player of this machine; null while there is none.
player* getLocalPlayer();
