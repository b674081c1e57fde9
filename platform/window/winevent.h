// The window's event pump: what the system tells the program (keys, mouse, focus, close) and
// what the program posts to itself, from any thread, in one queue.
//
// The loop of a program: winPumpEvents() collects what the system has (listeners see every
// event at that moment, the way input devices hook window messages), then winPeekEvent /
// winWaitEvent hand the queued events out one at a time, in order.
#pragma once

#include "winwindow.h"

#include <cstdint>

enum winEventType : int32_t {
    winEventNone = 0,
    winEventClose,      // the user asks to close the window (or the process got SIGINT/SIGTERM)
    winEventQuit,       // winPostQuit was called: the loop ends with `code`
    winEventActivate,   // the window gained (active = true) or lost the keyboard focus
    winEventMinimise,   // minimised = true when minimised, false when restored
    winEventKeyDown,    // a key went down (repeat set for auto-repeat)
    winEventKeyUp,      // a key went up
    winEventText,       // typed text, `text` in UTF-8
    winEventMouseMove,  // the pointer moved: x, y and dx, dy
    winEventMouseDown,  // a button went down at x, y
    winEventMouseUp,    // a button went up at x, y
    winEventMouseWheel, // wheel turned by `wheel` notches (positive away from the user)
    winEventMessage,    // posted with winPostMessage: message, a, b
};

// Modifier bits of key and mouse events.
enum : uint32_t {
    winModLeftShift = 0x001,
    winModRightShift = 0x002,
    winModLeftCtrl = 0x004,
    winModRightCtrl = 0x008,
    winModLeftAlt = 0x010,
    winModRightAlt = 0x020,
    winModShift = winModLeftShift | winModRightShift,
    winModCtrl = winModLeftCtrl | winModRightCtrl,
    winModAlt = winModLeftAlt | winModRightAlt,
};

// Mouse buttons.
enum : int32_t {
    winButtonLeft = 0,
    winButtonRight = 1,
    winButtonMiddle = 2,
    winButtonX1 = 3,
    winButtonX2 = 4
};

// One event. Only the fields of its type carry meaning; the others are 0.
struct winEvent {
    winEventType type = winEventNone;
    winHandle window =
        nullptr;         // the window it concerns (null for quit and for messages without one)
    uint32_t timeMs = 0; // milliseconds since video started

    bool active = false;    // activate
    bool minimised = false; // minimise

    // Keys: the key's USB HID usage (the number SDL calls its scancode) and its PC keyboard scan
    // code as DirectInput numbers keys (set 1, extended keys with 0x80 added: right Ctrl 0x9D,
    // F9 0x43); 0 when the key has none. Modifiers are those held after the change.
    uint32_t hidCode = 0;
    uint32_t scanCode = 0;
    bool repeat = false;
    uint32_t modifiers = 0;

    char text[32] = {}; // text: UTF-8, zero-terminated

    // Mouse: position in frame pixels (clamped to the frame), relative motion in window
    // coordinates, the button, wheel notches.
    int32_t x = 0, y = 0;
    int32_t dx = 0, dy = 0;
    int32_t button = 0;
    int32_t wheel = 0;

    // Message (and quit: code in `message`).
    uint32_t message = 0;
    uintptr_t a = 0;
    intptr_t b = 0;
};

// Collects the system's pending events into the queue; every listener sees each of them, in
// order, before the program does. Main thread only.
void winPumpEvents();

// The next queued event: copies it to *event and, with remove, takes it off the queue. Pumps
// first. False when the queue is empty.
bool winPeekEvent(winEvent* event, bool remove);

// Takes the next event, waiting up to timeoutMs (negative: without limit) for one to come.
// False when none came in time.
bool winWaitEvent(winEvent* event, int32_t timeoutMs);

// Posts a message to the queue; the only functions here that any thread may call. False when
// video is not running or the system's queue is full.
bool winPostMessage(winHandle window, uint32_t message, uintptr_t a, intptr_t b);
bool winPostQuit(int32_t code);

// Listeners see every event the pump collects (not the posted ones), on the main thread.
using winListener = void (*)(const winEvent& event, void* user);
int32_t winAddListener(winListener listener, void* user); // an id > 0
void winRemoveListener(int32_t id);

// Native listeners see every system event (an SDL_Event, handed over opaque) as the pump
// collects it, before it is translated, whichever window it concerns: for a stand-in that
// builds on the same system library (the dialogs feed their toolkit from here).
using winNativeListener = void (*)(const void* nativeEvent, void* user);
int32_t winAddNativeListener(winNativeListener listener, void* user); // an id > 0
void winRemoveNativeListener(int32_t id);

// A hook run at the start of every pump, before the system's events are collected: scripted
// input feeds its steps there, whichever loop is pumping. Null removes it; one hook at a time.
using winPumpHook = void (*)(void* user);
void winSetPumpHook(winPumpHook hook, void* user);

// Puts a key event for the window into the system's queue, as if the key had been typed; the
// next pump collects it. hidCode is the key's USB HID usage. False when it cannot be queued.
bool winPushKey(winHandle window, uint32_t hidCode, bool down);

// Puts mouse events for the window into the system's queue, as if the mouse had made them (a
// test's or a script's input): the pointer to (x, y) in frame pixels, a button going down or up
// where the pointer is, the wheel turned by notches. The next pump collects them. False when
// they cannot be queued.
bool winPushMouseMove(winHandle window, int32_t x, int32_t y);
bool winPushMouseButton(winHandle window, int32_t button, bool down);
bool winPushMouseWheel(winHandle window, int32_t notches);
// Puts the window's focus change (gained or lost) or its minimising and restoring into the
// system's queue, as the window system reports them.
bool winPushFocus(winHandle window, bool active);
bool winPushMinimise(winHandle window, bool minimised);

// The PC keyboard scan code (DirectInput numbering) of a USB HID key usage; 0 when none.
uint32_t winScanCodeOfHid(uint32_t hidCode);
