// Fake of the shots (world/shot.h) until they land: the collision callback does nothing.
#include "world/shot.h"

#include "oxlockstep.h"

void shotCollisionHandler(oxNodeCollisionMessage, oxCNode*, oxCNode*) {}
