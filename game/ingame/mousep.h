// cMousep: the game's pointer. Declared here as far as the shell uses it (the 3-D pointer's
// pick of the ground under it); its other operations and its code come with the in-game
// interface.
#pragma once

#include "world/objpos.h"

class game_object;

class cMousep {
  public:
    virtual ~cMousep();
    // The ground point under the pointer, kept as the pointer's last picked point.
    virtual void pick(objpos& out) = 0;
    // ---- What the territory flags use (declared ahead of the pointer's code) ----
    // Whether the pointer is over the object (its square widened by the margin).
    virtual bool isInBand(game_object* object, float margin);
    // ---- End of what the territory flags use ----
};

// The active pointer; null while there is none.
extern cMousep* activePointer;
