// aiSkirmishManager: the computer player's manager of a skirmish game (bolt-on type 23).
// Declared here as far as the world uses it; its code comes with the skirmish manager.
#pragma once

#include <cstdint>

class objpos;

// ---- Used by the battalion orders ----
class aiSkirmishManager {
  public:
    // An attack alert at the position: 1 on the command centre, 2 on another building, 3 from a
    // unit on an AI action.
    void reportAttack(const objpos& where, int32_t alert);
    // ---- Used by the recon manager ----
    // The game's phase 0..2 (in phase 2 the recon battalion is given up).
    int32_t phase = 0;
};
// ---- End of the battalion orders' block ----
