// The placement grid of the construction cursor (see placement.h).
#include "ingame/placement.h"

#include "oxlockstep.h"

placementGridState placementGrid;
