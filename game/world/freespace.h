// The free-spot search near a position or an object. Declared here as far as the order queue
// uses it; its code comes with the building sites.
#pragma once

class commandObj;
class game_object;
class objpos;
struct exclusionList;

// A free spot near position (moved there); false when none was found. mover, target and
// exclusions may be null (a target needs a mover).
bool findFreeSpaceAround(commandObj* mover, objpos& position, game_object* target, float radius,
                         bool sameRegion, float clearRadius, bool gameplayRandom,
                         exclusionList* exclusions);
