// The device wrapper (see did.h).
#include "ingame/did.h"

#include "ingame/inputrecorder.h"
#include "shell/trace.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// The largest count of a buffered read, as the device counts.
constexpr uint32_t kAllEvents = 0xFFFFFFFFu;

// A result of "no effect" counts as success, so pending and next_element can ask for the device on
// each call without first looking at acquired.
bool succeeded(int32_t result) {
    return result == inpDevOk || result == inpDevNoEffect;
}

} // namespace

bool did::create(inpDeviceKind kind, const char* deviceName) {
    name = deviceName ? deviceName : "";
    // Stays as the answer when there is no input context, so lastResult then names that cause;
    // with a context, the creation call is handed it to fill.
    int32_t result = inpDevNoContext;
    device = directInput ? inpCreateDevice(directInput, kind, &result) : nullptr;
    if (!device) {
        lastResult = result;
        return true;
    }
    inpCapabilities caps;
    caps.size = sizeof caps;
    result = inpGetCapabilities(device, &caps);
    if (!succeeded(result))
        lastResult = result;
    return false;
}

void did::release() {
    inpReleaseDevice(device);
    device = nullptr;
    acquired = false;
}

// lastResult changes only on failure, so an old error outlives a later success.
bool did::reacquire() {
    if (!device)
        return false;
    const int32_t result = inpAcquire(device);
    if (succeeded(result)) {
        acquired = true;
    } else {
        if (result == inpDevInputLost)
            trace("did::reacquire(%s) DIERR_INPUTLOST", name);
        else if (result == inpDevInvalidParam)
            trace("did::reacquire(%s) DIERR_INVALIDPARAM", name);
        lastResult = result;
        acquired = false;
    }
    return acquired;
}

void did::unacquire(bool force) {
    if (device && (acquired || force))
        inpUnacquire(device);
    acquired = false;
}

// Pending data and lost input both count as "nothing read" but leave no trace line here. Lost
// input answers true even when reacquire works, because the failed read delivered nothing; the
// caller gets data on a later read.
bool did::post(int32_t result) {
    if (result == inpDevPending)
        return true;
    if (result == inpDevNotAcquired || result == inpDevInputLost) {
        reacquire();
        return true;
    }
    if (succeeded(result))
        return false;
    lastResult = result;
    trace("did::post() %s", inpDeviceResultText(result));
    return true;
}

// The answer rests on the read-back alone: if the device refuses 64 but reports 16, bufferSize
// becomes 16 and the result is false. The device is left unacquired; pending and next_element
// acquire it again.
bool did::buffered_init(int32_t size) {
    if (!device)
        return true;
    if (size != 0) {
        if (acquired)
            unacquire(false);
        post(inpSetBufferSize(device, size));
    }
    int32_t readBack = 0;
    const int32_t result = inpGetBufferSize(device, &readBack);
    bufferSize = succeeded(result) ? readBack : 0;
    trace("did::buffered_init(%s) buffersize=%d", name, int(bufferSize));
    return !succeeded(result);
}

int32_t did::pending(bool flush) {
    int32_t count = 0;
    // In playback the recorded count replaces the device, which is not touched at all.
    if (inputRecorder::playStamped(&count, sizeof count))
        return count;
    if (device) {
        acquired = succeeded(inpAcquire(device));
        inpPoll(device);
        uint32_t n = kAllEvents;
        // With no destination the events are only counted: n goes in as the limit and comes back
        // as the number. The peek flag leaves them in the buffer, 0 removes them.
        const int32_t result = inpGetDeviceData(device, nullptr, &n, flush ? 0 : kInpPeek);
        count = post(result) ? 0 : int32_t(n);
    }
    inputRecorder::recordStamped(&count, sizeof count);
    return count;
}

bool did::next_element(inpObjectData& element, uint32_t& count) {
    int32_t fetched = 0;
    uint8_t failed = 1;
    // The three values must be read in the order the end of this method records them.
    if (inputRecorder::playValue(&fetched, sizeof fetched) &&
        inputRecorder::playValue(&failed, sizeof failed) &&
        inputRecorder::playValue(&element, sizeof element)) {
        // A played count is held to 0 or 1: -3 gives 0, 5 gives 1.
        count = uint32_t(fetched < 0 ? 0 : fetched > 1 ? 1 : fetched);
        return failed != 0;
    }
    count = 0;
    failed = 1;
    if (device) {
        acquired = succeeded(inpAcquire(device));
        inpPoll(device);
        uint32_t n = 1;
        const int32_t result = inpGetDeviceData(device, &element, &n, 0);
        failed = post(result) ? 1 : 0;
        // An empty buffer is no failure: the method answers false with count 0, so callers must
        // check count before using element.
        count = failed ? 0 : n;
    }
    fetched = int32_t(count);
    inputRecorder::recordValue(&fetched, sizeof fetched);
    inputRecorder::recordValue(&failed, sizeof failed);
    // Recorded even when nothing was fetched, so that each live call leaves the same three values
    // for playback.
    inputRecorder::recordValue(&element, sizeof element);
    return failed != 0;
}

void did::on_activate(const winEvent& message) {
    if (!device)
        return;
    if (message.type == winEventMinimise && message.minimised) {
        if (acquired)
            unacquire(false);
        return;
    }
    // Every message other than a minimising one ends here. Unlike reacquire, a failure is not kept
    // in lastResult.
    const int32_t result = inpAcquire(device);
    acquired = succeeded(result);
    if (result == inpDevInputLost)
        trace("did::reacquire(%s) DIERR_INPUTLOST", name);
    else if (result == inpDevInvalidParam)
        trace("did::reacquire(%s) DIERR_INVALIDPARAM", name);
}

bool did::set_axis_mode(int32_t mode) {
    if (!device)
        return true;
    if (acquired)
        unacquire(false);
    return post(inpSetAxisMode(device, mode));
}

bool did::set_buffer_size(int32_t size) {
    if (!device)
        return true;
    if (acquired)
        unacquire(false);
    return post(inpSetBufferSize(device, size));
}

int32_t did::get_axis_mode() {
    int32_t mode = -1;
    return device && succeeded(inpGetAxisMode(device, &mode)) ? mode : -1;
}

int32_t did::get_buffer_size() {
    int32_t size = -1;
    return device && succeeded(inpGetBufferSize(device, &size)) ? size : -1;
}

int32_t did::get_granularity(uint32_t offset) {
    int32_t granularity = -1;
    return device && succeeded(inpGetGranularity(device, offset, &granularity)) ? granularity : -1;
}

bool did::get_range(uint32_t offset, int32_t out[2]) {
    return device && succeeded(inpGetRange(device, offset, &out[0], &out[1]));
}

// A registration beyond the limit is dropped silently. The list gets the address of a node inside
// this object, so the object must stay in place while registered.
void did::add_device(wininitList list, void (*handler)(void* user, const winEvent& message)) {
    if (registrationCount >= kMaxRegistrations)
        return;
    wininitCallback& node = registrations[registrationCount];
    node.callback = handler;
    node.user = this;
    registeredLists[registrationCount] = list;
    ++registrationCount;
    theWininit.addCallback(list, &node);
}

// The destructor does not call this, so the owner has to before the object goes away. A second
// call does nothing.
void did::remove_devices() {
    for (int i = 0; i < registrationCount; ++i)
        theWininit.removeCallback(registeredLists[i], &registrations[i]);
    registrationCount = 0;
}
