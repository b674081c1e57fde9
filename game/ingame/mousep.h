// cMousep: the game's pointer. Declared here as far as the shell uses it (the 3-D pointer's
// pick of the ground under it); its other operations and its code come with the in-game
// interface.
#pragma once

#include "world/objpos.h"

#include <cstdint>

class game_object;

class cMousep {
  public:
    virtual ~cMousep();
    // The ground point under the pointer, kept as the pointer's last picked point.
    virtual void pick(objpos& out) = 0;

    // ---- What the selection uses (declared ahead of the pointer's code) ----
    // The mouse event record's button words 0 and 1 (bits 0 and 1: the two buttons).
    uint32_t getButtonWord(int word) const;
    // The ground point under the pointer, and those under the band's four corners (start,
    // (end x, start y), end, (start x, end y)).
    void getGroundPoint(objpos& out) const;
    void getBandGroundCorners(objpos out[4]) const;
    // The object lies under the pointer or inside the band (the margin widens the test).
    virtual bool isInBand(game_object* object, float margin);
    // ---- End of what the selection uses ----
};

// The active pointer; null while there is none.
extern cMousep* activePointer;
