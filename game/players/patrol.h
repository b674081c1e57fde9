// patrolPath: the patrol paths of a level. Declared here as far as the shell uses it; its code
// comes with the players.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class oxCScript;

class patrolPath {
  public:
    // Reads the level script's patrol block (after symbol 100); false on a malformed block.
    static bool readLevelScript(oxCScript* script);
    // Ties the paths to the units placed for them.
    static void resolveUnits();
};

// ---- Used by the command objects: a unit's link to its patrol path, owned by the unit ----
class unitPatrolPath : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    // Every entry of the handle leaves the path's unit list.
    void removeUnit(int32_t handle);
};
