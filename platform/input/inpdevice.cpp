// The keyboard and mouse devices on the window stand-in's events (see inpdevice.h).
#include "inpdevice.h"

#include "winevent.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

// Turns window events into keyboard and mouse state that callers read by polling, either as a
// snapshot or as a queue of timed changes. One listener, hear, is registered when the first device
// is created; it walks the shared device list and updates each device the event concerns. Setup
// comes first: the format must be set before inpAcquire succeeds, and format, level, buffer size
// and axis mode are refused while acquired. Acquiring starts from cleared input, and losing the
// focus ends it for foreground devices. Snapshot and queue are separate: reading one leaves the
// other alone.
struct inpDevice {
    inpDeviceKind kind = inpKeyboardDevice;
    inpContext* context = nullptr;
    // inpAcquire refuses the device until this is set, and nothing clears it afterwards.
    bool formatSet = false;
    winHandle window = nullptr;
    // Stays 0 until a level is set, and 0 counts as foreground because only the background bit is
    // tested.
    uint32_t cooperation = 0;
    bool acquired = false;
    // The focus went while acquired: reads answer input lost until the next acquire.
    bool lost = false;
    int32_t bufferSize = 0;
    int32_t axisMode = inpAxisRelative;
    // Oldest event first. It survives inpUnacquire, but reads are refused then and the next
    // acquire empties it.
    std::deque<inpObjectData> buffer;
    // Stays set from the first dropped event until a read that takes events, or until the input is
    // forgotten.
    bool overflow = false;
    uint8_t keys[256] = {};
    // Motion and wheel since the last state read (relative mode), or their sums (absolute).
    int32_t dx = 0, dy = 0, wheel = 0;
    uint8_t buttons[4] = {};
    // Where the pointer was last seen, in frame pixels.
    int32_t lastX = 0, lastY = 0;
    // False until a first position is known, so that the first report is not counted as a jump
    // from (0, 0).
    bool havePosition = false;
    int32_t injected = 0;
    // How many more calls answer the injected result; each answered call takes one off.
    int32_t injectedCalls = 0;
};

namespace {

constexpr int32_t kMaxBufferSize = 1024;
constexpr uint32_t kKeyDown = 0x80;

// Raw pointers: a device is in this list from its creation until inpReleaseDevice, which takes it
// out before deleting it.
std::vector<inpDevice*> devices;
// 0 means that hear is not registered.
int32_t listenerId = 0;
// One counter for all devices, so events taken from the keyboard and the mouse can be merged in
// the order they were recorded.
uint32_t sequence = 0;

// Writes the result and uses up one injected call only when it returns true; otherwise the
// caller's value is untouched and the call goes on as usual.
bool injectedAnswer(inpDevice* d, int32_t* result) {
    if (d->injectedCalls <= 0)
        return false;
    --d->injectedCalls;
    *result = d->injected;
    return true;
}

int32_t notAcquiredResult(const inpDevice* d) {
    return d->lost ? inpDevInputLost : inpDevNotAcquired;
}

// Leaves lastX, lastY and havePosition alone: they say where the pointer is, not what was input,
// and motion must still be measured from there.
void forgetInput(inpDevice* d) {
    std::memset(d->keys, 0, sizeof d->keys);
    std::memset(d->buttons, 0, sizeof d->buttons);
    d->dx = d->dy = d->wheel = 0;
    d->buffer.clear();
    d->overflow = false;
}

// A device that was not acquired is left as it is, so after inpUnacquire a loss of focus does not
// turn its answer from not acquired into input lost.
void loseInput(inpDevice* d) {
    if (!d->acquired)
        return;
    d->acquired = false;
    d->lost = true;
    forgetInput(d);
}

bool isForeground(const inpDevice* d) {
    return (d->cooperation & inpBackground) == 0;
}

// A missing window on either side matches everything: a device without a window hears the events
// of all windows.
bool concerns(const inpDevice* d, const winEvent& e) {
    return !e.window || !d->window || e.window == d->window;
}

void record(inpDevice* d, uint32_t offset, uint32_t data, uint32_t time) {
    if (d->bufferSize <= 0)
        return;
    // A full buffer keeps the oldest events and drops the new one. The drop uses no sequence
    // number, so a gap in the numbers does not reveal it; only the overflow flag does.
    if (int32_t(d->buffer.size()) >= d->bufferSize) {
        d->overflow = true;
        return;
    }
    d->buffer.push_back({offset, data, time, ++sequence});
}

void keyChanged(inpDevice* d, const winEvent& e, bool down) {
    // Repeats are not changes, and the range check also keeps the index inside the 256 key bytes.
    if (e.repeat || e.scanCode == 0 || e.scanCode > 255)
        return;
    const uint8_t value = down ? uint8_t(kKeyDown) : 0;
    // Only a real change is recorded. A key held across an acquire already reads as up, so its
    // later release produces no event.
    if (d->keys[e.scanCode] == value)
        return;
    // The state is updated before the event is recorded, so it stays right even when the buffer is
    // full and the event is dropped.
    d->keys[e.scanCode] = value;
    record(d, e.scanCode, value, e.timeMs);
}

// The pointer's move to the event's place, counted as motion while acquired.
void pointerAt(inpDevice* d, const winEvent& e) {
    const int32_t mx = d->havePosition ? e.x - d->lastX : 0;
    const int32_t my = d->havePosition ? e.y - d->lastY : 0;
    // The position is followed even while the device is not acquired, so movement made in that
    // time does not appear as one big step later.
    d->lastX = e.x;
    d->lastY = e.y;
    d->havePosition = true;
    if (!d->acquired)
        return;
    if (mx != 0) {
        d->dx += mx;
        // Relative mode records the step, absolute mode the running sum: steps of 5 and 3 give 5,
        // 3 or 5, 8. Negative values go through uint32_t unchanged in their bits, and the reader
        // casts them back to int32_t.
        record(d, kInpMouseX, uint32_t(d->axisMode == inpAxisAbsolute ? d->dx : mx), e.timeMs);
    }
    if (my != 0) {
        d->dy += my;
        record(d, kInpMouseY, uint32_t(d->axisMode == inpAxisAbsolute ? d->dy : my), e.timeMs);
    }
}

void buttonChanged(inpDevice* d, const winEvent& e, bool down) {
    // The move comes first, so the buffer holds the motion that led to the place of the click
    // before the click itself.
    pointerAt(d, e);
    // The button number indexes a four-byte array, so others are ignored; the position has been
    // updated by then.
    if (!d->acquired || e.button < 0 || e.button > 3)
        return;
    const uint8_t value = down ? uint8_t(kKeyDown) : 0;
    if (d->buttons[e.button] == value)
        return;
    d->buttons[e.button] = value;
    record(d, kInpMouseButton0 + uint32_t(e.button), value, e.timeMs);
}

void hear(const winEvent& e, void*) {
    // A copy: a device may be released by nothing here, but keep the walk safe.
    const std::vector<inpDevice*> current = devices;
    for (inpDevice* d : current) {
        if (!concerns(d, e))
            continue;
        switch (e.type) {
        case winEventActivate:
            // Only the loss is handled here. Getting the focus back does not acquire the device
            // again; the caller must do that.
            if (!e.active && isForeground(d))
                loseInput(d);
            break;
        case winEventMinimise:
            if (e.minimised && isForeground(d))
                loseInput(d);
            break;
        case winEventKeyDown:
        case winEventKeyUp:
            // Keys matter only while acquired, whereas the mouse cases below call their handlers
            // regardless so that the pointer's position stays current.
            if (d->kind == inpKeyboardDevice && d->acquired)
                keyChanged(d, e, e.type == winEventKeyDown);
            break;
        case winEventMouseMove:
            if (d->kind == inpMouseDevice)
                pointerAt(d, e);
            break;
        case winEventMouseDown:
        case winEventMouseUp:
            if (d->kind == inpMouseDevice)
                buttonChanged(d, e, e.type == winEventMouseDown);
            break;
        case winEventMouseWheel:
            if (d->kind == inpMouseDevice && d->acquired && e.wheel != 0) {
                // Two notches towards negative give -2 * 120 = -240 units.
                const int32_t units = e.wheel * kInpWheelNotch;
                d->wheel += units;
                record(d, kInpMouseWheel,
                       uint32_t(d->axisMode == inpAxisAbsolute ? d->wheel : units), e.timeMs);
            }
            break;
        default:
            break;
        }
    }
}

// The object offsets a device has.
bool hasObject(const inpDevice* d, uint32_t offset) {
    if (d->kind == inpKeyboardDevice)
        return offset >= 1 && offset <= 255;
    return offset == kInpMouseX || offset == kInpMouseY || offset == kInpMouseWheel ||
           (offset >= kInpMouseButton0 && offset < kInpMouseButton0 + 4);
}

} // namespace

inpDevice* inpCreateDevice(inpContext* context, inpDeviceKind kind, int32_t* result) {
    int32_t outcome = inpDevOk;
    if (!context || (kind != inpKeyboardDevice && kind != inpMouseDevice))
        outcome = inpDevNoContext;
    // Written on success as well as on failure, so the caller need not set it beforehand.
    if (result)
        *result = outcome;
    if (outcome != inpDevOk)
        return nullptr;
    inpDevice* d = new inpDevice;
    d->kind = kind;
    d->context = context;
    devices.push_back(d);
    // Registered once, with the first device; later devices share the listener through the list.
    if (listenerId == 0)
        listenerId = winAddListener(hear, nullptr);
    return d;
}

void inpReleaseDevice(inpDevice* device) {
    if (!device)
        return;
    // Taken out of the list before the delete, or hear and inpWarpCursor would reach a freed
    // device.
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
    delete device;
    if (devices.empty() && listenerId != 0) {
        winRemoveListener(listenerId);
        listenerId = 0;
    }
}

int32_t inpGetCapabilities(inpDevice* device, inpCapabilities* caps) {
    if (!device || !caps || caps->size != sizeof(inpCapabilities))
        return inpDevInvalidParam;
    *caps = inpCapabilities();
    // The reset above also set the size to 0, so it is put back.
    caps->size = sizeof(inpCapabilities);
    caps->flags = kInpAttached;
    caps->deviceType = uint32_t(device->kind);
    caps->axes = device->kind == inpMouseDevice ? 3 : 0;
    caps->buttons = device->kind == inpMouseDevice ? 4 : 128;
    return inpDevOk;
}

int32_t inpSetDataFormat(inpDevice* device, inpDataFormat format) {
    if (!device)
        return inpDevInvalidParam;
    const bool fits = (device->kind == inpKeyboardDevice && format == inpKeyboardFormat) ||
                      (device->kind == inpMouseDevice && format == inpMouseFormat);
    if (!fits)
        return inpDevInvalidParam;
    if (device->acquired)
        return inpDevInvalidParam;
    device->formatSet = true;
    return inpDevOk;
}

int32_t inpSetCooperativeLevel(inpDevice* device, winHandle window, uint32_t flags) {
    if (!device || !winIsWindow(window))
        return inpDevInvalidParam;
    const bool exclusive = flags & inpExclusive, shared = flags & inpNonExclusive;
    const bool foreground = flags & inpForeground, background = flags & inpBackground;
    // Equal flags mean that both or neither of a pair were given, and either is refused. With
    // inpForeground alone, exclusive and shared are both false.
    if (exclusive == shared || foreground == background)
        return inpDevInvalidParam;
    if (device->acquired)
        return inpDevInvalidParam;
    device->window = window;
    device->cooperation = flags;
    return inpDevOk;
}

int32_t inpSetBufferSize(inpDevice* device, int32_t size) {
    if (!device || size < 0)
        return inpDevInvalidParam;
    if (device->acquired)
        return inpDevInvalidParam;
    // A size above the limit is cut to 1024, not refused; inpGetBufferSize tells what was kept.
    device->bufferSize = std::min(size, kMaxBufferSize);
    // Events may remain from before inpUnacquire; when they exceed the new size the newest go.
    while (int32_t(device->buffer.size()) > device->bufferSize)
        device->buffer.pop_back();
    return inpDevOk;
}

int32_t inpGetBufferSize(inpDevice* device, int32_t* size) {
    if (!device || !size)
        return inpDevInvalidParam;
    *size = device->bufferSize;
    return inpDevOk;
}

int32_t inpSetAxisMode(inpDevice* device, int32_t mode) {
    if (!device || device->kind != inpMouseDevice ||
        (mode != inpAxisRelative && mode != inpAxisAbsolute))
        return inpDevInvalidParam;
    if (device->acquired)
        return inpDevInvalidParam;
    device->axisMode = mode;
    // Sums and steps since the last read do not mix, so counting starts again at 0.
    device->dx = device->dy = device->wheel = 0;
    return inpDevOk;
}

int32_t inpGetAxisMode(inpDevice* device, int32_t* mode) {
    if (!device || !mode || device->kind != inpMouseDevice)
        return inpDevInvalidParam;
    *mode = device->axisMode;
    return inpDevOk;
}

int32_t inpGetGranularity(inpDevice* device, uint32_t offset, int32_t* granularity) {
    if (!device || !granularity || !hasObject(device, offset))
        return inpDevInvalidParam;
    // An object that exists but is no axis, a key or a button, answers unsupported; an offset the
    // device lacks was already refused as invalid.
    if (device->kind != inpMouseDevice || offset >= kInpMouseButton0)
        return inpDevUnsupported;
    *granularity = offset == kInpMouseWheel ? kInpWheelNotch : 1;
    return inpDevOk;
}

int32_t inpGetRange(inpDevice* device, uint32_t offset, int32_t* minimum, int32_t* maximum) {
    if (!device || !minimum || !maximum || !hasObject(device, offset))
        return inpDevInvalidParam;
    // The mouse's axes are unbounded counts; keys and buttons have no range.
    return inpDevUnsupported;
}

int32_t inpAcquire(inpDevice* device) {
    if (!device)
        return inpDevInvalidParam;
    int32_t result = inpDevOk;
    // Asked before the real checks, so an injected result is answered even by a device that could
    // not be acquired.
    if (injectedAnswer(device, &result))
        return result;
    if (!device->formatSet)
        return inpDevInvalidParam;
    if (device->acquired)
        return inpDevNoEffect;
    // Background devices and devices without a window skip this test and can be acquired at any
    // time.
    if (isForeground(device) && device->window &&
        (!winIsActive(device->window) || winIsMinimised(device->window)))
        return inpDevOtherAppHasPriority;
    device->acquired = true;
    device->lost = false;
    // What was held while the device did not listen is not known: it reads as up.
    forgetInput(device);
    if (device->window) {
        // Motion is counted from where the pointer stands now. Without a window the last seen
        // position stays, or the first report only sets one.
        winGetCursorPos(device->window, &device->lastX, &device->lastY);
        device->havePosition = true;
    }
    return inpDevOk;
}

int32_t inpUnacquire(inpDevice* device) {
    if (!device)
        return inpDevInvalidParam;
    if (!device->acquired)
        return inpDevNoEffect;
    // The lost flag is not set, so reads answer not acquired.
    device->acquired = false;
    return inpDevOk;
}

int32_t inpPoll(inpDevice* device) {
    if (!device)
        return inpDevInvalidParam;
    int32_t result = inpDevOk;
    if (injectedAnswer(device, &result))
        return result;
    if (!device->acquired)
        return notAcquiredResult(device);
    // The events come as the window's pump collects them: there is nothing to poll.
    return inpDevNoEffect;
}

int32_t inpGetDeviceState(inpDevice* device, void* out, uint32_t size) {
    if (!device || !out)
        return inpDevInvalidParam;
    int32_t result = inpDevOk;
    if (injectedAnswer(device, &result))
        return result;
    const uint32_t wanted =
        device->kind == inpKeyboardDevice ? uint32_t(sizeof device->keys) : sizeof(inpMouseState);
    // The size must match exactly, 256 bytes or 16, and is checked before whether the device is
    // acquired.
    if (size != wanted || !device->formatSet)
        return inpDevInvalidParam;
    if (!device->acquired)
        return notAcquiredResult(device);
    if (device->kind == inpKeyboardDevice) {
        std::memcpy(out, device->keys, sizeof device->keys);
        return inpDevOk;
    }
    inpMouseState state;
    state.dx = device->dx;
    state.dy = device->dy;
    state.wheel = device->wheel;
    std::memcpy(state.buttons, device->buttons, sizeof state.buttons);
    // Filled in a local and copied as bytes, so the destination needs no particular alignment.
    std::memcpy(out, &state, sizeof state);
    // A relative read takes the motion with it, while absolute sums stay until the next acquire.
    // Buttons are a state and are not cleared in either mode.
    if (device->axisMode == inpAxisRelative)
        device->dx = device->dy = device->wheel = 0;
    return inpDevOk;
}

int32_t inpGetDeviceData(inpDevice* device, inpObjectData* out, uint32_t* count, uint32_t flags) {
    if (!device || !count)
        return inpDevInvalidParam;
    int32_t result = inpDevOk;
    if (injectedAnswer(device, &result)) {
        *count = 0;
        return result;
    }
    // The wanted number is saved before the count is set to 0, so that the failures below report
    // no events.
    const uint32_t wanted = *count;
    *count = 0;
    if (!device->formatSet)
        return inpDevInvalidParam;
    if (!device->acquired)
        return notAcquiredResult(device);
    if (device->bufferSize <= 0)
        return inpDevNotBuffered;
    const bool peek = (flags & kInpPeek) != 0;
    const uint32_t n = std::min<uint32_t>(wanted, uint32_t(device->buffer.size()));
    if (out)
        std::copy_n(device->buffer.begin(), n, out);
    *count = n;
    // Kept before it is cleared, since this read must still report it. A partial read clears it
    // too: taking 10 of 64 leaves 54 events and no overflow.
    const bool overflowed = device->overflow;
    if (!peek) {
        device->buffer.erase(device->buffer.begin(), device->buffer.begin() + n);
        device->overflow = false;
    }
    return overflowed ? inpDevBufferOverflow : inpDevOk;
}

void inpWarpCursor(winHandle window, int32_t x, int32_t y) {
    if (!winIsWindow(window))
        return;
    winSetCursorPos(window, x, y);
    // Where the pointer now stands (clamped as the window clamps it): the report of this move
    // finds the devices there already.
    int32_t nx = 0, ny = 0;
    // Read back after the move, because the place reached may differ from the one asked for.
    winGetCursorPos(window, &nx, &ny);
    for (inpDevice* d : devices)
        if (d->kind == inpMouseDevice && (!d->window || d->window == window)) {
            d->lastX = nx;
            d->lastY = ny;
            d->havePosition = true;
        }
}

const char* inpDeviceResultText(int32_t result) {
    switch (result) {
    case inpDevOk:
        return "no error";
    // This value is also inpDevBufferOverflow, both being 1; a separate case would be a duplicate
    // label, so one text covers both meanings.
    case inpDevNoEffect:
        return "nothing to do, or buffered events were lost";
    case inpDevPending:
        return "no data yet";
    case inpDevNotAcquired:
        return "the device is not acquired";
    case inpDevInputLost:
        return "the device lost its input (the window lost the focus)";
    case inpDevInvalidParam:
        return "an argument is not valid";
    case inpDevOtherAppHasPriority:
        return "the window is in the background";
    case inpDevNotBuffered:
        return "the device keeps no buffer";
    case inpDevUnsupported:
        return "the object has no such property";
    case inpDevNoContext:
        return "no input context, or no device of that kind";
    default:
        return "unknown error";
    }
}

void inpInjectResult(inpDevice* device, int32_t result, int32_t count) {
    if (!device)
        return;
    device->injected = result;
    // A negative count becomes 0, which like 0 cancels what was left from an earlier injection.
    device->injectedCalls = std::max(count, 0);
}
