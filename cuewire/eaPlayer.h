// eaCPlayer: the event system's record of one player slot as the host fills it: the player's
// kind (0 neutral, 1 human, 2 computer), its team mask, whether the slot takes part in the
// script, and the host's own player object. Record i of the host's table describes slot i + 1.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class eaCPlayer : public poCPersistence {
  public:
    // An inactive record (all fields zero); also what a host's array of records starts as.
    eaCPlayer() = default;

    // kind, team mask, active (int32 each), then the host's player as an object reference.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int32_t kind = 0;
    int32_t teamMask = 0;
    int32_t active = 0;
    // The host's player object (never used by the system itself); null for an inactive record.
    poCPersistence* gamePlayer = nullptr;
};
