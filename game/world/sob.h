// sob: a mobile unit (robots, vehicles, aircraft, ships) and the fields the level loaders set up:
// heading, hero index, levels and health. Declared here as far as the order queue and the shell
// use it; its code comes with the units and the world objects.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include <cstdint>

class apath;

class sob : public commandObj {
  public:
    using commandObj::commandObj;
    ~sob() override = default;
    // A command centre's level operation.
    void setLevel(int32_t level);
    int executeOrder() override;

    // The unit's last position on a cell that was not blocked; x is 0 until first set.
    objpos lastFreePosition;
    int32_t handle = 0;
    int32_t heroIndex = -1;
    int32_t experienceLevel = 0;
    int32_t secondLevel = 0;
    // A building's level byte.
    uint8_t levelByte = 0;
    // The unit's current route, owned; null none.
    apath* path = nullptr;

    // ---- Used by the damage reactions ----
    // A force generator of the owner with its shield up stands within 20 of the unit.
    bool findCoveringShield();
};
