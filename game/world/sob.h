// sob: a mobile unit (robots, vehicles, aircraft, ships) and the fields the level loaders set up:
// heading, hero index, levels and health. Declared here as far as the order queue and the shell
// use it; its code comes with the units and the world objects.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include "rfvehicle.h"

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

    // ---- Used by the combat component (target choice and attack moves) ----
    // The combat component has sent the unit to a firing place; cleared on arrival.
    bool formationMove = false;
    // The combat component started a chase of its current target.
    bool chasingTarget = false;
    // The unit's route parameters, copied into every route request it makes.
    rfCVehicle routeVehicle;
    // A spy counts as hidden three seconds after it last fired, attacked, infected or was
    // uncloaked; false for every other type.
    bool isSpyHidden();
    // At the end or loss of a path: finishes boarding the carrier the current order names;
    // true when the current order was finished or dropped.
    bool tryBoard();
    // A free firing spot around the target within the mount's range ring (-1: the current
    // mount) from which the mover sees it; false when none is found.
    static bool findFiringSpotAround(commandObj* mover, commandObj* target, objpos& out, int mount);
    // ---- End of what the combat component uses ----
};
