// Pickups and mission objects. Declared here as far as the shell uses them; their code comes
// with the buildings and effects.
#pragma once

#include <cstdint>

// Game time (ms) up to which the local view wears the shades tint of a collected pickup.
extern int64_t shadesUntil;
