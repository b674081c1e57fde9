// The mouse device (see mousex.h).
#include "ingame/mousex.h"

#include "ingame/inputrecorder.h"
#include "shell/jx.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Reads the mouse through the input device and keeps one shared instance, theMouse, behind the
// static functions. Each update calls read, which fills the device state or the buffered block
// through the input recorder, then move, which settles the pointer position. In buffered mode
// drainBuffer empties the device's events into the block and into one queue per button, and
// popButtons then releases one queued event per button. The window handlers that init registers
// let the device go during a menu or size-move loop and take it back afterwards. Without a device,
// read reports failure.
constexpr uint8_t kDown = 0x80;
// Where start-up puts the pointer.
constexpr int32_t kStartX = 160, kStartY = 160;

mousex theMouse;

// A call that had no effect counts as success, so init does not fail on it.
bool succeeded(int32_t result) {
    return result == inpDevOk || result == inpDevNoEffect;
}

void onActivate(void* user, const winEvent& message) {
    static_cast<mousex*>(user)->on_activate(message);
}

// A menu or size-move loop takes the pointer: the device lets go and the system's arrow shows.
void onEnterLoop(void* user, const winEvent&) {
    mousex* m = static_cast<mousex*>(user);
    m->unacquire(false);
    // The visibility has to be read before the arrow is forced on, or onExitLoop would restore the
    // forced state instead of the earlier one.
    m->savedCursorShown = winIsCursorShown();
    winShowCursor(true);
}

void onExitLoop(void* user, const winEvent&) {
    mousex* m = static_cast<mousex*>(user);
    winShowCursor(m->savedCursorShown);
    m->reacquire();
}

// The pointer's own moves are read from the device, not from the window's messages.
void onMouseMove(void*, const winEvent&) {}

} // namespace

mousex::~mousex() {
    shutdown();
}

mousex& mousex::global() {
    return theMouse;
}

bool mousex::start(int32_t cooperativeLevel, int32_t bufferSize) {
    return theMouse.init(cooperativeLevel, bufferSize);
}

void mousex::release() {
    theMouse.shutdown();
}

void mousex::setAbsoluteMode(bool on) {
    // Both switches change together, so read, buttonsDown and update take their values all from
    // the buffered block or all from the device state.
    theMouse.set_buffered_buttons(on);
    theMouse.set_buffered_motion(on);
}

void mousex::setAbsolutePosition(bool on, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
    theMouse.pointClamp = on ? mouseRect{left, top, right, bottom} : mouseRect{};
}

void mousex::setAbsoluteClamp(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    theMouse.absoluteClamp = {left, top, right, bottom};
}

int32_t mousex::getX() {
    return theMouse.pointerX;
}

int32_t mousex::getY() {
    return theMouse.pointerY;
}

int32_t mousex::getButtons() {
    return theMouse.buttonsDown();
}

int32_t mousex::readButtons() {
    // read returns true on failure, hence the 0 on that branch. In buffered mode this call also
    // drains the device and pops one queued event per button, which the next update then no longer
    // sees.
    return theMouse.read() ? 0 : theMouse.buttonsDown();
}

bool mousex::init(int32_t cooperativeLevel, int32_t bufferSize) {
    if (create(inpMouseDevice, "mousex"))
        return true;
    lastResult = inpSetCooperativeLevel(device, mainWindow, uint32_t(cooperativeLevel));
    if (!succeeded(lastResult))
        return true;
    lastResult = inpSetDataFormat(device, inpMouseFormat);
    if (!succeeded(lastResult))
        return true;
    if (set_axis_mode(inpAxisRelative))
        return true;
    // The handlers go in only after the device is fully set up, so a failed init registers none.
    add_device(WININIT_ACTIVATE, onActivate);
    add_device(WININIT_ENTER_MENU_LOOP, onEnterLoop);
    add_device(WININIT_ENTER_SIZE_MOVE, onEnterLoop);
    add_device(WININIT_EXIT_MENU_LOOP, onExitLoop);
    add_device(WININIT_EXIT_SIZE_MOVE, onExitLoop);
    add_device(WININIT_MOUSE_MOVE, onMouseMove);
    buffered_init(bufferSize);
    reacquire();
    // The system cursor and the buffered position start at the same point, so the two agree before
    // any motion arrives.
    inpWarpCursor(mainWindow, kStartX, kStartY);
    buffered.x = kStartX;
    buffered.y = kStartY;
    buffered.wheel = 0;
    absoluteClamp = {0, 0, 640, 480};
    winGetCursorPos(mainWindow, &pointerX, &pointerY);
    return false;
}

void mousex::shutdown() {
    if (!device)
        return;
    // The device is let go and the handlers are removed before the release, so no window event
    // reaches a released device.
    unacquire(true);
    remove_devices();
    did::release();
}

void mousex::accumulate(int32_t dx, int32_t dy, int32_t dwheel) {
    buffered.dx += dx;
    buffered.dy += dy;
    buffered.dwheel += dwheel;
    // The position is clamped but dx is not: at x 630 a motion of 20 gives x 640 and still adds 20
    // to dx. The std::max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow.
    buffered.x = std::clamp(buffered.x + dx, absoluteClamp.left,
                            std::max(absoluteClamp.left, absoluteClamp.right));
    buffered.y = std::clamp(buffered.y + dy, absoluteClamp.top,
                            std::max(absoluteClamp.top, absoluteClamp.bottom));
    buffered.wheel += dwheel;
}

// Queues at most one press and one release per button in a drain: press, release, press, release
// becomes just 1, 0.
void mousex::queueButton(int button, bool pressed, bool pressQueuedThisDrain[kButtons]) {
    if (pressed) {
        if (pressQueuedThisDrain[button])
            return;
        pressQueuedThisDrain[button] = true;
    }
    int32_t& last = pressed ? lastPressSequence[button] : lastReleaseSequence[button];
    // drainSequence is constant during a drain, so an equal number means this kind of event was
    // already queued. The fields start at -1 so that drain 0 passes.
    if (last == drainSequence)
        return;
    last = drainSequence;
    if (queueCount[button] >= kQueueSize)
        return;
    buttonQueue[button][queueCount[button]++] = pressed ? 1 : 0;
}

// A press and release that arrive in one drain are reported by two successive reads, so a quick
// click is still seen as down once. With an empty queue the byte keeps its value, which is how a
// held button stays down.
void mousex::popButtons() {
    for (int b = 0; b < kButtons; ++b) {
        if (queueCount[b] == 0)
            continue;
        buffered.buttons[b] = buttonQueue[b][0];
        std::memmove(buttonQueue[b], buttonQueue[b] + 1, size_t(queueCount[b] - 1));
        --queueCount[b];
    }
}

void mousex::drainBuffer() {
    reacquire();
    bool pressQueued[kButtons] = {};
    while (device) {
        inpPoll(device);
        inpObjectData element;
        uint32_t count = 1;
        const int32_t result = inpGetDeviceData(device, &element, &count, 0);
        if (result == inpDevInputLost) {
            // Releases that happen while the device is lost may never arrive, so the buttons are
            // taken as up.
            clear_buttons();
            reacquire();
            break;
        }
        if (!succeeded(result) || count == 0)
            break;
        // Motion is signed: 0xFFFFFFFF must count as -1, a step left or up.
        const int32_t value = int32_t(element.data);
        switch (element.offset) {
        case kInpMouseX:
            accumulate(value, 0, 0);
            break;
        case kInpMouseY:
            accumulate(0, value, 0);
            break;
        case kInpMouseWheel:
            accumulate(0, 0, value);
            break;
        case kInpMouseButton0:
        case kInpMouseButton0 + 1:
        case kInpMouseButton0 + 2:
            queueButton(int(element.offset - kInpMouseButton0), (element.data & kDown) != 0,
                        pressQueued);
            break;
        default:
            break;
        }
    }
    ++drainSequence;
}

void mousex::drain() {
    // Only the motion is reset, so it covers this drain alone, while the position and wheel keep
    // accumulating.
    buffered.dx = buffered.dy = buffered.dwheel = 0;
    drainBuffer();
    popButtons();
}

bool mousex::read() {
    if (!device)
        return true;
    const bool useBlock = bufferedButtons || bufferedMotion;
    if (useBlock)
        drain();
    void* value = useBlock ? static_cast<void*>(&buffered) : static_cast<void*>(&state);
    const uint32_t length = useBlock ? uint32_t(sizeof buffered) : uint32_t(sizeof state);
    // A played value replaces what the drain has just gathered, and the live device state is not
    // read.
    if (inputRecorder::playStamped(value, length)) {
        // A played file is outside data: its position is kept where a live one could be.
        if (useBlock) {
            buffered.x = std::clamp(buffered.x, absoluteClamp.left,
                                    std::max(absoluteClamp.left, absoluteClamp.right));
            buffered.y = std::clamp(buffered.y, absoluteClamp.top,
                                    std::max(absoluteClamp.top, absoluteClamp.bottom));
        }
        return false;
    }
    inpMouseState live;
    const int32_t result = inpGetDeviceState(device, &live, sizeof live);
    if (succeeded(result))
        state = live;
    if (post(result))
        return true;
    // Only successful reads are recorded, with the same block and length that playback asks for.
    inputRecorder::recordStamped(value, length);
    return false;
}

uint8_t mousex::buttonsDown() const {
    uint8_t now = 0;
    for (int b = 0; b < kButtons; ++b) {
        const bool down =
            bufferedButtons == 1 ? buffered.buttons[b] != 0 : (state.buttons[b] & kDown) != 0;
        if (down)
            now |= uint8_t(1u << b);
    }
    return now;
}

uint8_t mousex::move(int32_t dx, int32_t dy) {
    int32_t position[2] = {pointerX, pointerY};
    // Live, the window's cursor position is used and dx and dy are ignored. It is recorded so that
    // playback can follow the same path.
    if (!inputRecorder::isPlaying()) {
        winGetCursorPos(mainWindow, &pointerX, &pointerY);
        position[0] = pointerX;
        position[1] = pointerY;
        inputRecorder::recordStamped(position, sizeof position);
        return held;
    }
    if (inputRecorder::playStamped(position, sizeof position)) {
        pointerX = std::clamp(position[0], absoluteClamp.left,
                              std::max(absoluteClamp.left, absoluteClamp.right));
        pointerY = std::clamp(position[1], absoluteClamp.top,
                              std::max(absoluteClamp.top, absoluteClamp.bottom));
    } else {
        pointerX =
            std::clamp(pointerX + dx, pointClamp.left, std::max(pointClamp.left, pointClamp.right));
        pointerY =
            std::clamp(pointerY + dy, pointClamp.top, std::max(pointClamp.top, pointClamp.bottom));
    }
    const uint8_t now = buttonsDown();
    // Must come before held is overwritten: held 1 and now 3 give 2, the right button alone.
    newlyPressed = uint8_t(now & ~held);
    held = now;
    return held;
}

void mousex::set_position(int32_t x, int32_t y, int32_t wheel) {
    if (wheel != -1)
        buffered.wheel = wheel;
    inpWarpCursor(mainWindow, x, y);
}

void mousex::set_absolute(int32_t x, int32_t y, int32_t wheel) {
    // Changes the buffered position only; the system cursor stays where it is.
    buffered.x = x;
    buffered.y = y;
    buffered.wheel = wheel;
}

void mousex::clear_buttons() {
    // Events still waiting in the button queues are kept and will be popped by later reads.
    std::memset(buffered.buttons, 0, sizeof buffered.buttons);
}

bool mousex::set_buffered_buttons(bool on) {
    const bool old = bufferedButtons != 0;
    bufferedButtons = on ? 1 : 0;
    return old;
}

bool mousex::set_buffered_motion(bool on) {
    const bool old = bufferedMotion != 0;
    bufferedMotion = on ? 1 : 0;
    return old;
}

void mousex::update() {
    read();
    if (bufferedMotion)
        move(buffered.dx, buffered.dy);
    else
        move(state.dx, state.dy);
}
