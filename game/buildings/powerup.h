// Pickups and mission objects. Declared here as far as the shell uses them; their code comes
// with the buildings and effects.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class objpos;
class player;

// Game time (ms) up to which the local view wears the shades tint of a collected pickup.
extern int64_t shadesUntil;

// A pickup or mission object lying in the world (types 71..75).
class powerup : public poCPersistence {
  public:
    powerup(const objpos& position, int32_t type, player* owner);
    ~powerup() override;
    // Saved as the pickup a command object carries.
    void serialize(poCArchive& archive, bool loading) override;
};
