// exexpert: the explosives expert. Declared here as far as the pointer uses it; its code comes
// with the units.
#pragma once

#include "world/sob.h"

class exexpert : public sob {
  public:
    // ---- What the pointer uses ----
    // The selection's attack click on the ground (a mine laid there in the mine mode) and on an
    // object (a charge planted in the plant mode).
    static void sendPositionOrder(const objpos& position);
    static void sendObjectOrder(commandObj* object);
    // ---- End of the pointer ----
};
