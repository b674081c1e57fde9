// building: the base of every building class. Declared here as far as the territories use it;
// its code comes with the buildings of the world.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include <cstdint>

class door;
class sob;

class building : public commandObj {
  public:
    using commandObj::commandObj;
    // The building's orders.
    int executeOrder() override;
    // Marks the building's slot in its owner's command centre; the slot, or -1 without one.
    int registerWithCommandCentre();
    // Where a construction robot stands to build a structure of the type at the site; false
    // when the site cannot be built on.
    static bool findConstructionSpaceAroundBuilding(sob* builder, int32_t type, objpos& site,
                                                    objpos& out, float rotation);

    // ---- Used by the robots ----
    // The doors, owned; null when the model has no "s_door*" node.
    door* doors = nullptr;
    // Game time (ms) at which open doors are closed again.
    int64_t doorCloseTime = 0;
    // ---- End of the robots ----
};
