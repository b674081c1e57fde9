// teleporter: the building that sends up to four units to a distant point at once. Declared
// here as far as its exit points need it; the class is completed with the buildings (its base
// becomes the cargo holder's class then).
#pragma once

#include "world/building.h"
#include "world/objpos.h"

class teleporter : public building {
  public:
    using building::building;

    // Turns the point about the teleporter's position by its heading in whole degrees: 90, 180
    // and 270 turn it, every other heading leaves it as it is. y is kept.
    void alignExit(objpos& p);

    // Some unit or building of the local player or a friend, within whose weapon range the
    // position lies, has a line of fire to it: the unload of a teleporter and the ground attacks
    // of some units need a seen destination.
    static bool canSeeDestination(const objpos& position);
};
