// constRob: the construction robot. Declared here as far as the order queue uses it; its code
// comes with the units.
#pragma once

#include "world/sob.h"

class constRob : public sob {
  public:
    // Gives back the build allowance of the robot's queued builds.
    void cancelQueuedBuilds();

    // ---- What the pointer uses (declared ahead of the walls' code) ----
    // A click of the wall placement: the next post at the position (the tower's handle, 0 when
    // not known yet). The low byte of the result is 1 when the click closed the ring.
    int addWallPost(const objpos& position, int32_t handle);
    // ---- End of the pointer ----
    // ---- Used by the computer player's requests ----
    // The two assignment marks of the computer player: a building and a repair given to the
    // robot (the request dispatch sets the repair mark); the robot clears both when its
    // construction ends.
    uint8_t reservedSecond = 0;
    uint8_t aiReserved = 0;
    // ---- End of the computer player's requests ----
};

// ---- Used by the damage reactions ----
// One repair tick of the target by the repairer (null: the target's owner pays), also the
// service of aircraft and ships at their building.
void repairStep(commandObj* target, commandObj* repairer);
// ---- End of the damage reactions' block ----
