// The queries on mobile units that the unit classes and the computer player ask each frame:
// whether a unit is free to pick, whether a spy counts as hidden, whether a unit drives away from
// a point, and whether the way ahead of a unit is clear. They are sob's own operations
// (world/sob.h); their code is in unitqueries.cpp.
#pragma once

#include "world/sob.h"
