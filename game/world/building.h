// building: the base of every building class. Declared here as far as the territories use it;
// its code comes with the buildings of the world.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include "oxbox.h"

#include <cstdint>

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

    // ---- Used by the sites ----
    // Marks (or clears) the cells of footprint on the attribute map: the structure bit, and for
    // every type but the bridge the footprint bit.
    void updateMapFootprint(bool mark, int32_t type);
    // Where a robot stands to repair this building; false without a repairer or a free cell.
    bool findRepairSpaceAroundBuilding(sob* repairer, objpos& out);
    // The box whose cells the building occupies on the attribute map.
    oxCBox3d footprint;
    // ---- End of the sites ----
};
