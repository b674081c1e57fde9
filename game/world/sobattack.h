// A unit's attack moves: where to stand to fire at a position or a target, the firing-spot
// searches, the free spot next to a target, and the pursuit of the guarded object. They are
// members of sob (world/sob.h); their code lives in world/sobattack.cpp.
#pragma once

#include "world/sob.h"
