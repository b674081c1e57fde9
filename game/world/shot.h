// shot: a projectile in flight. Declared here as far as the shell uses it; its code comes with
// the world objects.
#pragma once

#include "oxnode.h"

// The engine's node collision callback of the game: a shot touching what it hits, a unit
// touching a pickup. The message is not used; a is the moving node, b the node it touched.
void shotCollisionHandler(oxNodeCollisionMessage message, oxCNode* a, oxCNode* b);
