// keys: the keyboard device and the key state the game polls once a frame; keysRelease, the key
// bindings of the game root. Declared here as far as the shell uses them; their code comes with
// the in-game interface.
#pragma once

#include <cstdint>

class keys {
  public:
    // The keyboard device on the main window; false when it could not be started.
    static bool startDevice();
    static void releaseDevice();

    // Reads the device's buffered key data into the key state.
    void poll();
    // Forgets the last character message.
    void forgetLastChar();
    // Clears the held keys; flushInput drops the buffered key data.
    void clearState();
    void flushInput(bool keepState);
    bool isShiftDown() const;
    bool isCtrlDown() const;
    bool isSpaceDown() const;
    bool isEscapeDown() const;
    // Whether the key of a PC scan code (DirectInput numbering) is held.
    bool isKeyDown(int32_t scanCode) const;
    // Whether the pause key of the bindings is held.
    bool isPauseKey() const;
};

// The key bindings: the game root's keyboard handler.
class keysRelease : public keys {
  public:
    keysRelease();
    ~keysRelease();

    // ---- What the pointer uses (declared ahead of the keyboard commands' code) ----
    // The mouse camera of a frame: the pointer's motion, the wheel and the three buttons.
    void mouseCamera(int32_t x, int32_t y, int32_t wheel, bool left, bool right, bool middle);
    // ---- End of the pointer ----
};

// Scan code of the left Alt key.
constexpr int32_t kScanLeftAlt = 0x38;
