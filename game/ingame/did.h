// did: the small wrapper of one input device that the keyboard (kbx) and the mouse (mousex) are
// built on: making and releasing the device on the shell's input context, acquiring it again
// after its input was lost, classifying read results, the buffer size read back, buffered
// events, and its registrations in the shell's window-message lists. Operations that can fail
// answer true on failure.
#pragma once

#include "inpdevice.h"
#include "shell/wininit.h"

#include <cstdint>

class did {
  public:
    did() = default;
    ~did() = default;
    did(const did&) = delete;
    did& operator=(const did&) = delete;

    // Makes the device of the kind on the shell's input context; true when there is no context
    // or the device could not be made. A failed capability query is only kept as last result.
    bool create(inpDeviceKind kind, const char* deviceName);
    // Releases the device and forgets it.
    void release();
    // Acquires; true when the device is acquired afterwards (false without a device).
    bool reacquire();
    // Unacquires when acquired, or always when forced; acquired is then false.
    void unacquire(bool force);
    // Classifies a read's result: true when no valid data was read (input loss reacquires).
    bool post(int32_t result);
    // Sets the buffer size (unless 0) and reads it back into bufferSize; true when it could not
    // be read.
    bool buffered_init(int32_t size);
    // Acquires and polls, then the number of buffered events waiting; with flush, the buffer is
    // emptied and the number removed answered. 0 without a device or on error. Through the
    // recorder: stamped, recorded or played back.
    int32_t pending(bool flush);
    // Acquires and polls, then fetches at most one buffered event (count in 1, out the number
    // fetched); true on failure. Through the recorder.
    bool next_element(inpObjectData& element, uint32_t& count);
    // The window-activation handler: minimised unacquires; otherwise the device is acquired
    // when it can be.
    void on_activate(const winEvent& message);
    // Whole-device properties (unacquired first); their results are classified as reads are.
    bool set_axis_mode(int32_t mode);
    bool set_buffer_size(int32_t size);
    // Their counterparts (-1 when they cannot be read); no caller of the game needs them.
    int32_t get_axis_mode();
    int32_t get_buffer_size();
    int32_t get_granularity(uint32_t offset);
    bool get_range(uint32_t offset, int32_t out[2]);

    // Registers the handler for the message list with the device as its user / removes every
    // registration of the device.
    void add_device(wininitList list, void (*handler)(void* user, const winEvent& message));
    void remove_devices();

    // ---- fields, in order ----
    const char* name = "";
    inpDevice* device = nullptr;
    int32_t lastResult = 0;
    bool acquired = false;
    int32_t bufferSize = 0;

  protected:
    // Up to six registrations in the shell's lists.
    static constexpr int kMaxRegistrations = 6;
    wininitCallback registrations[kMaxRegistrations];
    wininitList registeredLists[kMaxRegistrations] = {};
    int registrationCount = 0;
};
