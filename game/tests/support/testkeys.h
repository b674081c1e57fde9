// The keyboard in tests: keys held in the key state as a read of the device leaves them (the game
// root's keyboard takes its held-key bytes from it), and key events pushed through the window
// stand-in to the real keyboard device.
#pragma once

#include <cstdint>

namespace jxtest {

// The key of the scan code held or released in the key state; the game root's keyboard, when
// there is one, takes its Ctrl, Shift, Alt, Escape and Space bytes from it.
void holdKey(int32_t scanCode, bool down);
// Starts the keyboard device on the test's main window (as start-up does); false on failure.
bool startKeyboard();
// A key going down or up, as the keyboard sends it (collected by the next read of the device).
void pushKey(int32_t scanCode, bool down);

} // namespace jxtest
