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

    // ---- What the selection and the territory flags use (declared ahead of the pointer's code) ----
    // The mouse event record's button words 0 and 1 (bits 0 and 1: the two buttons).
    uint32_t getButtonWord(int word) const;
    // The ground point under the pointer, and those under the band's four corners (start,
    // (end x, start y), end, (start x, end y)).
    void getGroundPoint(objpos& out) const;
    void getBandGroundCorners(objpos out[4]) const;
    // The object lies under the pointer or inside the band (the margin widens the test).
    virtual bool isInBand(game_object* object, float margin);
    // ---- End of what the selection uses ----

    // ---- What the selection's commands use ----
    // Set while both buttons are held, cleared when neither is.
    uint8_t bothButtonsHeld = 0;
    // A build move's site and the building's rotation there.
    objpos orderPosition;
    int32_t buildingRotation = 0;
    // ---- End of what the selection's commands use ----

    // ---- Used by the buttons and texts ----
    // The pointer's position on the 640x480 base, in whole units (-1 when negative).
    static int32_t getX();
    static int32_t getY();
    // ---- End of the buttons and texts ----

    // ---- Used by the sliders ----
    // The buttons held now (bit 0 left, bit 1 right); 0 when none is held.
    static uint32_t getButtons();
    // Moves the pointer to the place on the 640x480 base.
    static void move(int32_t x, int32_t y);
    // ---- End of the sliders ----
};

// The active pointer; null while there is none.
extern cMousep* activePointer;
