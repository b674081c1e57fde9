// terrFlag: the flag of a territory, a command object whose owner owns the territory. Declared
// here as far as the shell uses it (its owner); its code comes with the players.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

class sob;
class territory;

class terrFlag : public commandObj {
  public:
    using commandObj::commandObj;
    // A finished upgrade: the flag records that it has been upgraded and runs its upgrade step.
    void upgradeStep();

    // ---- What the mobile units use (declared ahead of the flag's code) ----
    // Another unit is taking the flag (its territory's capture word is set).
    bool isBusy();
    // Where the unit should stand to take the flag.
    objpos getApproachPosition(sob* unit);
    // The territory the flag stands for; null none.
    territory* getTerritory();
    // ---- End of what the mobile units use ----
};
