// The players' calls on their objects as a whole: the object-number bases of the owners at game
// start and a resigning player's objects.
#include "world/playerobjects.h"

#include "catalogue/tuningvalues.h"
#include "world/objecthandler.h"

#include <iterator>

#include "oxlockstep.h"

void setObjectNumberBase(int32_t owner, int32_t base) {
    if (owner >= 0 && owner < int32_t(std::size(techLevelTable)))
        techLevelTable[owner] = base;
}

void killPlayerObjects(player* resigning) {
    if (resigning && theObjectHandler)
        theObjectHandler->removePlayerObjects(resigning);
}
