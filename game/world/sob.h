// sob: a mobile unit (robots, vehicles, aircraft, ships). Declared here as far as the order
// queue and the shell use it; its code comes with the units.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

class sob : public commandObj {
  public:
    // The unit's last position on a cell that was not blocked; x is 0 until first set.
    objpos lastFreePosition;
};
