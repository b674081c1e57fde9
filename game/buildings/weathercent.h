// weatherCentre: the building whose weather weapon strikes when its charge is full. Declared here
// as far as the combat component uses it; its code comes with the building classes.
#pragma once

#include "world/comandob.h"

#include <cstdint>

class weatherCentre : public commandObj {
  public:
    using commandObj::commandObj;
    // Milliseconds left on the weather weapon's charge countdown; above 0 it may not attack.
    int64_t getChargeTimeLeft();
};
