// The game's pointer in tests: the real cMouse3d, made the active pointer and the game root's
// while it lives, on the mouse device fed by events pushed through the window stand-in. Tests
// without a scene set what a pick would have found (pickedPoint, bandGround) themselves.
#pragma once

#include "ingame/mouse3d.h"

#include <cstdint>

namespace jxtest {

class testPointer : public cMouse3d {
  public:
    testPointer();
    ~testPointer() override;
    testPointer(const testPointer&) = delete;
    testPointer& operator=(const testPointer&) = delete;

  private:
    cMousep* previousActive = nullptr;
    cMouse3d* previousGame = nullptr;
};

// The shell's input as start-up makes it, for a test: a headless main window (when there is
// none), the input context, and the mouse device started as the shell starts it (buffered,
// clamped to the 640 x 480 frame). Taken down again by the resets.
bool startPointerDevices();
// Events as the mouse makes them, collected by a pump: the pointer to (x, y) in frame pixels, a
// button down or up.
void pushPointerMove(int32_t x, int32_t y);
void pushPointerButton(int32_t button, bool down);
// Collects what was pushed into the devices (the events themselves are dropped).
void pumpPointerEvents();

} // namespace jxtest
