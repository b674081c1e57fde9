// The free-spot search near a position or an object. Declared here as far as the order queue
// uses it; its code comes with the building sites.
#pragma once

#include <cstdint>

#include "world/objpos.h"

#include "oxlist.h"

class commandObj;
class game_object;

// The places a search must keep clearRadius away from (the places already given in a group
// move).
struct exclusionList {
    oxCList<objpos> positions;
};

// A free spot near position (moved there); false when none was found. mover, target and
// exclusions may be null (a target needs a mover).
bool findFreeSpaceAround(commandObj* mover, objpos& position, game_object* target, float radius,
                         bool sameRegion, float clearRadius, bool gameplayRandom,
                         exclusionList* exclusions);

// Whether a structure of the type may stand at the site: the terrain under it has one of the
// allowed terrain bits and none of the forbidden ones, and nothing stands in the way.
bool checkBuildingSite(int32_t type, uint32_t allowedMask, const objpos& site,
                       uint32_t forbiddenMask);
