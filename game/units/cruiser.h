// cruiser: the cruiser (guns and mines). Declared here as far as the pointer uses it; its code
// comes with the warships.
#pragma once

#include "world/sob.h"

class cruiser : public sob {
  public:
    // ---- What the pointer uses ----
    // The selection's attack click on the ground (mines laid there in the mine mode).
    static void sendPositionOrder(const objpos& position);
    // ---- End of the pointer ----
};
