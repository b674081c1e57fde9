// mousex: the mouse device: its 16-byte relative state, the buffered block (an absolute position
// kept inside a clamp rectangle, the motion since the last read and the buttons, popped one event
// per button and read), the pointer position in frame pixels and the buttons held. Every read goes
// through the input recorder. One exists, made before the main function; the shell starts it
// and releases it with its names (start, release, setAbsoluteMode, setAbsolutePosition,
// setAbsoluteClamp), the pointer logic reads it each frame.
#pragma once

#include "ingame/did.h"

#include <cstdint>

struct mouseRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const mouseRect&) const = default;
};

// The block recording stores as one value of 28 bytes.
struct mouseBufferedBlock {
    int32_t x = 0, y = 0, wheel = 0;
    int32_t dx = 0, dy = 0, dwheel = 0;
    uint8_t buttons[3] = {};
    uint8_t pad = 0;
};
static_assert(sizeof(mouseBufferedBlock) == 28, "the buffered block is 28 bytes");

class mousex : public did {
  public:
    static constexpr int kButtons = 3;
    static constexpr int kQueueSize = 256;

    mousex() = default;
    ~mousex();

    // ---- The shell's names, on the program's mouse ----
    // The device at the cooperative level with a buffer of events (the Part's init); true on
    // failure.
    static bool start(int32_t cooperativeLevel, int32_t bufferSize);
    // Unacquires, removes the handlers and releases the device.
    static void release();
    // Both buffered switches (buttons and motion).
    static void setAbsoluteMode(bool on);
    // The point clamp rectangle (on) or none (off).
    static void setAbsolutePosition(bool on, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom);
    // The absolute clamp rectangle of the buffered position.
    static void setAbsoluteClamp(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The pointer position in frame pixels and the buttons held (bit 0 left, 1 right, 2
    // middle), as the last move left them.
    static int32_t getX();
    static int32_t getY();
    static int32_t getButtons();
    // A read of its own (a loop outside the frame, such as a splash screen's): the buttons down
    // now, 0 when the read failed.
    static int32_t readButtons();
    // The program's mouse.
    static mousex& global();

    // ---- The device's operations ----
    bool init(int32_t cooperativeLevel, int32_t bufferSize);
    void shutdown();
    // The device state and, in buffered mode, the buffered block, through the recorder; true
    // on failure.
    bool read();
    // The pointer position and the button bytes; the held byte.
    uint8_t move(int32_t dx, int32_t dy);
    // Puts the pointer at (x, y) of the window without device motion; a wheel other than -1
    // replaces the absolute wheel position.
    void set_position(int32_t x, int32_t y, int32_t wheel);
    void set_absolute(int32_t x, int32_t y, int32_t wheel);
    void clear_buttons();
    bool set_buffered_buttons(bool on);
    bool set_buffered_motion(bool on);
    // The buffered part of read alone.
    void drain();
    // read, then move with the accumulated (buffered motion) or the state's motion.
    void update();
    // The buttons down now: from the buffered states or the device state (bit n = button n).
    uint8_t buttonsDown() const;

    // ---- fields, in order ----
    mouseRect pointClamp;
    mouseRect absoluteClamp;
    int32_t drainSequence = 0;
    uint8_t buttonQueue[kButtons][kQueueSize] = {};
    int32_t queueCount[kButtons] = {};
    int32_t lastPressSequence[kButtons] = {-1, -1, -1};
    int32_t lastReleaseSequence[kButtons] = {-1, -1, -1};
    inpMouseState state;
    bool savedCursorShown = true;
    int32_t pointerX = 0, pointerY = 0;
    uint8_t newlyPressed = 0;
    uint8_t held = 0;
    mouseBufferedBlock buffered;
    uint8_t bufferedButtons = 0;
    uint8_t bufferedMotion = 0;

  private:
    void accumulate(int32_t dx, int32_t dy, int32_t dwheel);
    void queueButton(int button, bool pressed, bool pressQueuedThisDrain[kButtons]);
    void popButtons();
    void drainBuffer();
};
