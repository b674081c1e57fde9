// building: the base of every building class. Declared here as far as the territories use it;
// its code comes with the buildings of the world.
#pragma once

#include "world/comandob.h"

class building : public commandObj {
  public:
    using commandObj::commandObj;
    // The building's orders.
    int executeOrder() override;
    // Marks the building's slot in its owner's command centre; the slot, or -1 without one.
    int registerWithCommandCentre();
};
