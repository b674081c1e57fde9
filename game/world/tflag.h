// terrFlag: the flag of a territory, a command object whose owner owns the territory. Declared
// here as far as the shell, the territories and the mobile units use it; its code comes with the
// players.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include <cstdint>

class sob;
class territory;

class terrFlag : public commandObj {
  public:
    using commandObj::commandObj;
    // A finished upgrade: the flag records that it has been upgraded and runs its upgrade step.
    void upgradeStep();

    // ---- what the territories use ----
    // A raised flag for the owner at the centre of the box, snapped to its map cell.
    terrFlag(const objpos& min, const objpos& max, player* owner);
    // A flag at the position, not raised.
    terrFlag(const objpos& position, player* owner);
    // The flag's reactions to its head order (stop, upgrade, repair).
    int executeOrder() override;
    // The model follows the share count (a hidden home flag keeps the dummy model).
    void updateModel();
    // Rebuilds the list of live flags (level load).
    static void buildFlagList();

    // Table entries whose current flag this is (0 for the hidden home flag of a joined part).
    int16_t shareCount = 0;
    // The entry that attached to the flag last: the flag's territory.
    territory* attachedTerritory = nullptr;
    uint8_t raised = 0;

    // ---- What the mobile units use (declared ahead of the flag's code) ----
    // Another unit is taking the flag (its territory's capture word is set).
    bool isBusy();
    // Where the unit should stand to take the flag.
    objpos getApproachPosition(sob* unit);
    // The territory the flag stands for; null none.
    territory* getTerritory();
    // ---- End of what the mobile units use ----
    // ---- Used by the battalion orders (declared ahead of the flag's code) ----
    // The handle of the unit taking the flag at the moment; 0 none.
    int32_t takerHandle = 0;
    // ---- End of the battalion orders' block ----
};
