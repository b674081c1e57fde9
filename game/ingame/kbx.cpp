// The keyboard device (see kbx.h).
#include "ingame/kbx.h"

#include "ingame/inputrecorder.h"
#include "shell/jx.h"
#include "shell/trace.h"

#include <cstring>

#include "oxlockstep.h"

// Polls the keyboard into one shared 256-byte state, taken from the device or from a recording.
// While recording, each poll logs a flag, and the full state only when it differs from the last
// one logged; playback rebuilds the state from that log. init has to create the device first,
// because read and shutdown do nothing without one. The window handlers it registers give the
// keyboard up during menu and sizing loops and take it back afterwards.
uint8_t keyState[256];
uint8_t keyStateSpare[256];
uint8_t keyStateRecorded[256];

kbx keyboardDevice;

namespace {

constexpr uint32_t kKeyDown = 0x80;

void onActivate(void* user, const winEvent& message) {
    static_cast<kbx*>(user)->on_activate(message);
}

void onEnterLoop(void* user, const winEvent&) {
    static_cast<kbx*>(user)->unacquire(false);
}

void onExitLoop(void* user, const winEvent&) {
    static_cast<kbx*>(user)->reacquire();
}

bool succeeded(int32_t result) {
    return result == inpDevOk || result == inpDevNoEffect;
}

} // namespace

kbx::~kbx() {
    shutdown();
}

bool kbx::init(int32_t size) {
    if (create(inpKeyboardDevice, "kbx"))
        return true;
    lastResult = inpSetDataFormat(device, inpKeyboardFormat);
    if (!succeeded(lastResult))
        return true;
    lastResult = inpSetCooperativeLevel(device, mainWindow, inpForeground | inpNonExclusive);
    if (!succeeded(lastResult))
        return true;
    add_device(WININIT_ACTIVATE, onActivate);
    add_device(WININIT_ENTER_MENU_LOOP, onEnterLoop);
    add_device(WININIT_ENTER_SIZE_MOVE, onEnterLoop);
    add_device(WININIT_EXIT_MENU_LOOP, onExitLoop);
    add_device(WININIT_EXIT_SIZE_MOVE, onExitLoop);
    buffered_init(size);
    // The outcome is not checked here: if the keyboard cannot be held yet, init still reports
    // success and read tries again on later polls.
    reacquire();
    return false;
}

bool kbx::readLive(int32_t& result) {
    result = inpGetDeviceState(device, keyState, sizeof keyState);
    return succeeded(result);
}

// The playback of one poll: the stamp, the changed flag and, when changed, the state and the
// read's result; Escape and P stay as the live read found them. True when the read is valid.
bool kbx::readRecorded() {
    // The live read overwrites keyState, so it has to come before the recorded state is copied in.
    // With no device or a failed read, both keys count as up.
    uint8_t liveEscape = 0, liveP = 0;
    int32_t liveResult = 0;
    if (device && readLive(liveResult)) {
        liveEscape = keyState[kScanEscape];
        liveP = keyState[kScanP];
    }
    int32_t changed = 0;
    if (!inputRecorder::playStamped(&changed, sizeof changed))
        return false;
    int32_t result = inpDevOk;
    // A flag of 0 repeats the last recorded state with a good result, so a key held for 50 polls
    // costs one full state and 49 bare flags.
    if (changed == 1) {
        uint8_t recorded[256];
        if (!inputRecorder::playValue(recorded, sizeof recorded) ||
            !inputRecorder::playValue(&result, sizeof result))
            return false;
        // Copied only once both values have been read, so a recording that ends midway leaves the
        // last complete state intact.
        std::memcpy(keyStateRecorded, recorded, sizeof recorded);
    }
    std::memcpy(keyState, keyStateRecorded, sizeof keyState);
    keyState[kScanEscape] = liveEscape;
    keyState[kScanP] = liveP;
    return succeeded(result);
}

bool kbx::read() {
    if (!device)
        return true;
    if (inputRecorder::isPlaying())
        return !readRecorded();
    int32_t result = 0;
    readLive(result);
    if (inputRecorder::isRecording()) {
        // A failed read counts as changed even when the bytes match, so that its result code is
        // logged and playback fails on the same poll.
        const bool changed =
            !succeeded(result) || std::memcmp(keyState, keyStateRecorded, sizeof keyState) != 0;
        const int32_t flag = changed ? 1 : 0;
        inputRecorder::recordStamped(&flag, sizeof flag);
        if (changed) {
            inputRecorder::recordValue(keyState, sizeof keyState);
            inputRecorder::recordValue(&result, sizeof result);
            std::memcpy(keyStateRecorded, keyState, sizeof keyState);
        }
    }
    if (succeeded(result))
        return false;
    if (result == inpDevPending)
        return true;
    if (result == inpDevNotAcquired || result == inpDevInputLost) {
        reacquire();
        return true;
    }
    // Any other failure clears the state, so no key appears to stay held.
    std::memset(keyState, 0, sizeof keyState);
    lastResult = result;
    trace("kbx::read() %s", inpDeviceResultText(result));
    return true;
}

int32_t kbx::next_key() {
    inpObjectData element;
    uint32_t count = 1;
    if (next_element(element, count) || count == 0)
        return 0;
    const int32_t scan = int32_t(element.offset & 0xFF);
    return (element.data & kKeyDown) ? scan : -scan;
}

void kbx::clear() {
    if (device) {
        uint8_t ignored[256];
        inpGetDeviceState(device, ignored, sizeof ignored);
    }
    std::memset(keyState, 0, sizeof keyState);
    std::memset(keyStateSpare, 0, sizeof keyStateSpare);
    std::memset(keyStateRecorded, 0, sizeof keyStateRecorded);
}

void kbx::shutdown() {
    if (!device)
        return;
    // The handlers carry a pointer to this object, so they are removed before the device is
    // released.
    unacquire(true);
    remove_devices();
    release();
}
