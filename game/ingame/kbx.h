// kbx: the keyboard device: the 256-byte key state by PC scan code (bit 7 set = down), read once
// a poll through the input recorder, and the buffered key events one at a time. One exists, made
// before the main function; the keyboard commands start it and poll it.
#pragma once

#include "ingame/did.h"

#include <cstdint>

// The key states: the current one, a spare copy that is only cleared, and the state last written
// to the recording.
extern uint8_t keyState[256];
extern uint8_t keyStateSpare[256];
extern uint8_t keyStateRecorded[256];

class kbx : public did {
  public:
    // PC scan codes of the keys that always act live during a playback.
    static constexpr int kScanEscape = 1;
    static constexpr int kScanP = 25;

    kbx() = default;
    ~kbx();

    // The device on the main window, foreground and non-exclusive, its five window-message
    // handlers and its buffer; true on failure (the game runs on without a keyboard).
    bool init(int32_t bufferSize);
    // Reads the state into keyState through the recorder; true when it is not valid this frame.
    bool read();
    // One buffered key: +scan code for a key that went down, -scan code for one that went up,
    // 0 when none was fetched.
    int32_t next_key();
    // Reads the device once and clears the three states.
    void clear();
    // Unacquires, removes the handlers and releases the device (when there is one).
    void shutdown();

  private:
    bool readLive(int32_t& result);
    bool readRecorded();
};

// The program's keyboard device.
extern kbx keyboardDevice;
