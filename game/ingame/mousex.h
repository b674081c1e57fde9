// mousex: the mouse device (relative counts, buttons, the absolute pointer of the frame).
// Declared here as far as the shell uses it; its code comes with the in-game interface.
#pragma once

#include <cstdint>

class mousex {
  public:
    // Starts the device at a cooperative level with a buffer of events; true when it failed.
    static bool start(int32_t cooperativeLevel, int32_t bufferSize);
    static void release();
    // The pointer follows the device in frame pixels, kept inside the rectangle.
    static void setAbsoluteMode(bool on);
    static void setAbsolutePosition(bool on, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom);
    // The absolute pointer and its buttons (bit 0 left, 1 right, 2 middle).
    static int32_t getX();
    static int32_t getY();
    static int32_t getButtons();
};
