// terrFlag: the flag of a territory, a command object whose owner owns the territory. Declared
// here as far as the shell uses it; its code comes with the players.
#pragma once

#include "world/comandob.h"

class player;

class terrFlag : public commandObj {
  public:
    // A raised flag for the box (at its centre, snapped to its map cell) owned by the player.
    terrFlag(const objpos& min, const objpos& max, player* owner);
    ~terrFlag() override;
};
