// The input devices of an input context: the keyboard (a 256-byte state by PC scan code, as
// DirectInput numbers keys) and the mouse (relative motion, wheel and four buttons), each with a
// buffer of timed events, on the window stand-in's events.
//
// A device reads only while it is acquired. A foreground device cannot be acquired while its
// window is in the background; when the window loses the focus or is minimised an acquired one
// loses its input: reads answer inpDevInputLost until it is acquired again, and what it held
// (keys down, buttons, motion, buffered events) is forgotten, so keys held when the focus went
// read as up once it is back.
//
// Mouse motion is counted in frame pixels, from one position of the pointer to the next. Moving
// the pointer through inpWarpCursor is no device motion: the pointer's own report of that move
// counts nothing.
//
// Calls answer a result: 0 or 1 for success (1 where nothing was to be done, or where buffered
// events were lost since the last read), negative values for failures.
#pragma once

#include "inpcontext.h"
#include "winwindow.h"

#include <cstdint>

constexpr int32_t inpDevOk = 0;
// Success: nothing to do (acquired already, polling an event-driven device).
constexpr int32_t inpDevNoEffect = 1;
// Success: the data was read, but events that did not fit the buffer were dropped.
constexpr int32_t inpDevBufferOverflow = 1;
constexpr int32_t inpDevPending = -1;      // no data this time
constexpr int32_t inpDevNotAcquired = -2;  // acquire first
constexpr int32_t inpDevInputLost = -3;    // the focus went: acquire again
constexpr int32_t inpDevInvalidParam = -4; // a bad argument, or the device is not set up for it
// A foreground device while its window is in the background.
constexpr int32_t inpDevOtherAppHasPriority = -5;
constexpr int32_t inpDevNotBuffered = -6; // the buffer size is 0
constexpr int32_t inpDevUnsupported = -7; // the property does not exist for that object
constexpr int32_t inpDevNoContext = -8;   // no input context, or no device of that kind

enum inpDeviceKind : int32_t {
    inpKeyboardDevice = 1,
    inpMouseDevice = 2,
};

// The cooperative levels, as bits.
enum : uint32_t {
    inpExclusive = 0x01,
    inpNonExclusive = 0x02,
    inpForeground = 0x04,
    inpBackground = 0x08,
    inpNoWinKey = 0x10,
};

// The data formats: the keyboard's 256 key bytes, the mouse's 16-byte state.
enum inpDataFormat : int32_t {
    inpKeyboardFormat = 1,
    inpMouseFormat = 2,
};

// The mouse state of inpGetDeviceState: the motion and wheel since the last read, and the four
// buttons (bit 7 set = down).
struct inpMouseState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    uint8_t buttons[4] = {};
};
static_assert(sizeof(inpMouseState) == 16, "the mouse state is 16 bytes");

// One buffered event: the object (a key's scan code; the mouse's byte offset in its state: 0 x,
// 4 y, 8 wheel, 12 to 15 the buttons), its data (bit 7 = down for keys and buttons; the motion
// for an axis), the time in milliseconds and a sequence number that grows with every event.
struct inpObjectData {
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;
    uint32_t sequence = 0;
};
static_assert(sizeof(inpObjectData) == 16, "an event is 16 bytes");

constexpr uint32_t kInpMouseX = 0, kInpMouseY = 4, kInpMouseWheel = 8, kInpMouseButton0 = 12;
// A wheel notch in wheel units.
constexpr int32_t kInpWheelNotch = 120;

// The capabilities record: size must be 44 on the way in.
struct inpCapabilities {
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t deviceType = 0; // the device's kind
    uint32_t axes = 0;
    uint32_t buttons = 0;
    uint32_t povs = 0;
    uint32_t forceFeedbackPeriod = 0;
    uint32_t forceFeedbackResolution = 0;
    uint32_t firmwareRevision = 0;
    uint32_t hardwareRevision = 0;
    uint32_t driverVersion = 0;
};
static_assert(sizeof(inpCapabilities) == 44, "the capabilities record is 44 bytes");
// The capability flag of an attached device.
constexpr uint32_t kInpAttached = 0x1;

// The axis modes of the mouse.
enum : int32_t {
    inpAxisRelative = 0,
    inpAxisAbsolute = 1,
};

// Flag of inpGetDeviceData: look at the buffered events without taking them.
constexpr uint32_t kInpPeek = 0x1;

struct inpDevice;

// Makes a device of the kind on the context; null with the reason in *result (may be null).
inpDevice* inpCreateDevice(inpContext* context, inpDeviceKind kind, int32_t* result);
// Releases it (unacquiring it first); null does nothing.
void inpReleaseDevice(inpDevice* device);

int32_t inpGetCapabilities(inpDevice* device, inpCapabilities* caps);
// The format must be the device's own kind.
int32_t inpSetDataFormat(inpDevice* device, inpDataFormat format);
// The window whose focus the device follows and the level's bits (exactly one of exclusive and
// non-exclusive, one of foreground and background).
int32_t inpSetCooperativeLevel(inpDevice* device, winHandle window, uint32_t flags);

// Properties: the buffer size (events kept, 0 none, at most 1024) and the axis mode, whole
// device, set only while not acquired; the granularity (one value) and range (two) of one
// object by its offset.
int32_t inpSetBufferSize(inpDevice* device, int32_t size);
int32_t inpGetBufferSize(inpDevice* device, int32_t* size);
int32_t inpSetAxisMode(inpDevice* device, int32_t mode);
int32_t inpGetAxisMode(inpDevice* device, int32_t* mode);
int32_t inpGetGranularity(inpDevice* device, uint32_t offset, int32_t* granularity);
int32_t inpGetRange(inpDevice* device, uint32_t offset, int32_t* minimum, int32_t* maximum);

int32_t inpAcquire(inpDevice* device);
int32_t inpUnacquire(inpDevice* device);
int32_t inpPoll(inpDevice* device);
// The state: 256 bytes for the keyboard, an inpMouseState for the mouse (its motion and wheel
// are those since the last state read).
int32_t inpGetDeviceState(inpDevice* device, void* out, uint32_t size);
// Buffered events: *count in is the most wanted, out the number given. With a destination they
// are copied (and taken unless peeking); without one they are counted (peeking) or thrown away.
int32_t inpGetDeviceData(inpDevice* device, inpObjectData* out, uint32_t* count, uint32_t flags);

// Puts the pointer at (x, y) in frame pixels of the window (as winSetCursorPos), without device
// motion.
void inpWarpCursor(winHandle window, int32_t x, int32_t y);

// Text of a device result, for messages.
const char* inpDeviceResultText(int32_t result);

// ---- For tests ----
// The next count calls of the device that read or acquire (acquire, poll, state, data) answer
// the result instead of doing anything; count 0 clears what is left.
void inpInjectResult(inpDevice* device, int32_t result, int32_t count);
