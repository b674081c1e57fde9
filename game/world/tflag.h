// terrFlag: the flag of a territory, a command object whose owner owns the territory. Declared
// here as far as the shell uses it (its owner); its code comes with the players.
#pragma once

#include "world/comandob.h"

class terrFlag : public commandObj {
  public:
    using commandObj::commandObj;
    // A finished upgrade: the flag records that it has been upgraded and runs its upgrade step.
    void upgradeStep();
};
