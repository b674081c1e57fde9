// The keyboard and mouse devices on events pushed through the window stand-in, as a player's keys
// and mouse make them: states, buffered events, focus, warps, properties and injected results.
#include "inpcontext.h"
#include "inpdevice.h"
#include "winevent.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// USB usages of the keys used here.
constexpr uint32_t kHidA = 4, kHidB = 5;
// The scan codes expected for those two keys: tests push usages and read the devices by scan code.
constexpr uint32_t kScanA = 0x1E, kScanB = 0x30;

// Gives each test an active window and a context. Devices are not made in SetUp, so a test can
// build its own; those in the two members are released by TearDown.
class inputDevice : public testing::Test {
  protected:
    void SetUp() override {
        context = inpCreateContext(kInputVersion, nullptr);
        ASSERT_NE(context, nullptr);
        window = winCreate("input devices", 640, 480);
        ASSERT_NE(window, nullptr);
        // Headless windows start active; a test that needs the focus back pushes it.
        winPushFocus(window, true);
        pump();
    }
    // Tests that never call makeBoth leave both pointers null, which inpReleaseDevice accepts. The
    // devices go before the window and the context they refer to.
    void TearDown() override {
        inpReleaseDevice(keyboard);
        inpReleaseDevice(mouse);
        winDestroy(window);
        inpReleaseContext(context);
    }
    // Empties the event queue. Devices hear pushed events as they are collected, so a test must
    // pump between pushing input and checking its effect.
    static void pump() {
        winEvent e;
        while (winPeekEvent(&e, true)) {
        }
    }
    // Returns a foreground device ready to read. Acquiring comes last, since it needs the format
    // and the other setters refuse an acquired device.
    inpDevice* make(inpDeviceKind kind, int32_t buffer) {
        // Not a value any device call returns, so a result left unwritten would fail the check.
        int32_t result = -99;
        inpDevice* d = inpCreateDevice(context, kind, &result);
        EXPECT_EQ(result, inpDevOk);
        EXPECT_EQ(
            inpSetDataFormat(d, kind == inpKeyboardDevice ? inpKeyboardFormat : inpMouseFormat),
            inpDevOk);
        EXPECT_EQ(inpSetCooperativeLevel(d, window, inpForeground | inpNonExclusive | inpNoWinKey),
                  inpDevOk);
        EXPECT_EQ(inpSetBufferSize(d, buffer), inpDevOk);
        EXPECT_EQ(inpAcquire(d), inpDevOk);
        return d;
    }
    void makeBoth(int32_t buffer = 64) {
        keyboard = make(inpKeyboardDevice, buffer);
        mouse = make(inpMouseDevice, buffer);
    }
    // Takes everything buffered. 2048 is more than the 1024 events a buffer can hold, so one call
    // is enough; on a failure the count comes back as 0 and the vector is empty.
    std::vector<inpObjectData> take(inpDevice* d, int32_t* result = nullptr) {
        std::vector<inpObjectData> out(2048);
        uint32_t count = uint32_t(out.size());
        const int32_t r = inpGetDeviceData(d, out.data(), &count, 0);
        if (result)
            *result = r;
        out.resize(count);
        return out;
    }
    // In relative mode this uses up the motion and the wheel, so each call reports only what came
    // since the one before.
    inpMouseState mouseState() {
        inpMouseState s;
        EXPECT_EQ(inpGetDeviceState(mouse, &s, sizeof s), inpDevOk);
        return s;
    }
    // The array starts at zero, so after a failed read the key seems up and only the expectation
    // inside reports the failure.
    uint8_t key(uint32_t scan) {
        uint8_t keys[256] = {};
        EXPECT_EQ(inpGetDeviceState(keyboard, keys, sizeof keys), inpDevOk);
        return keys[scan];
    }

    inpContext* context = nullptr;
    winHandle window = nullptr;
    inpDevice* keyboard = nullptr;
    inpDevice* mouse = nullptr;
};

// The state shows only the end result, A up and B down, while the buffer keeps all three changes,
// including the press of A that the state no longer shows.
TEST_F(inputDevice, KeysSetTheStateAndBufferTheirChangesByScanCode) {
    makeBoth();
    winPushKey(window, kHidA, true);
    winPushKey(window, kHidB, true);
    winPushKey(window, kHidA, false);
    pump();
    EXPECT_EQ(key(kScanA), 0);
    EXPECT_EQ(key(kScanB), 0x80);
    const std::vector<inpObjectData> events = take(keyboard);
    ASSERT_EQ(events.size(), 3u);
    const uint32_t expected[3][2] = {{kScanA, 0x80}, {kScanB, 0x80}, {kScanA, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].offset, expected[i][0]) << i;
        EXPECT_EQ(events[i].data, expected[i][1]) << i;
        // Only growth is checked, as the counter is shared by all devices and does not start again
        // for each test.
        if (i > 0)
            EXPECT_GT(events[i].sequence, events[i - 1].sequence);
    }
    // The first read took the events, so nothing is left for a second.
    EXPECT_TRUE(take(keyboard).empty());
}

TEST_F(inputDevice, TheMouseCountsMotionWheelAndButtonsSinceItsLastRead) {
    makeBoth();
    winSetCursorPos(window, 100, 100);
    // Sets the device's last position to (100, 100), so the move to (130, 90) counts as 30 and
    // -10.
    inpWarpCursor(window, 100, 100);
    winPushMouseMove(window, 130, 90);
    winPushMouseButton(window, winButtonRight, true);
    winPushMouseWheel(window, -2);
    pump();
    inpMouseState s = mouseState();
    EXPECT_EQ(s.dx, 30);
    EXPECT_EQ(s.dy, -10);
    EXPECT_EQ(s.wheel, -2 * kInpWheelNotch);
    EXPECT_EQ(s.buttons[0], 0);
    EXPECT_EQ(s.buttons[1], 0x80);
    // Read once: the motion is gone, the button still down.
    s = mouseState();
    EXPECT_EQ(s.dx, 0);
    EXPECT_EQ(s.wheel, 0);
    // Buttons are a state, not a count, so reading does not clear them.
    EXPECT_EQ(s.buttons[1], 0x80);
    const std::vector<inpObjectData> events = take(mouse);
    // Both state reads left the buffer alone: one event each for x, y, the button and the wheel.
    // The button adds no motion, being pressed where the pointer already stands.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].offset, kInpMouseX);
    EXPECT_EQ(int32_t(events[0].data), 30);
    EXPECT_EQ(events[1].offset, kInpMouseY);
    EXPECT_EQ(int32_t(events[1].data), -10);
    // The right button has index 1, which gives offset 12 + 1 = 13.
    EXPECT_EQ(events[2].offset, kInpMouseButton0 + 1);
    EXPECT_EQ(events[2].data, 0x80u);
    EXPECT_EQ(events[3].offset, kInpMouseWheel);
    // Two notches of 120 units, negative; the cast brings back the sign from the unsigned field.
    EXPECT_EQ(int32_t(events[3].data), -240);
}

TEST_F(inputDevice, AWarpOfThePointerIsNoMotion) {
    makeBoth();
    winPushMouseMove(window, 200, 200);
    pump();
    // Called only to discard the motion so far, so that the final read holds just what follows the
    // warp.
    mouseState();
    inpWarpCursor(window, 50, 60);
    // The report of the warp (as a real pointer gives one) counts nothing; a move after it
    // counts from the new place.
    winPushMouseMove(window, 50, 60);
    winPushMouseMove(window, 55, 58);
    pump();
    const inpMouseState s = mouseState();
    // Counted from the warped place (50, 60): 55 - 50 = 5 and 58 - 60 = -2. Had the warp counted,
    // the jump from (200, 200) would be in the sums as well.
    EXPECT_EQ(s.dx, 5);
    EXPECT_EQ(s.dy, -2);
    int32_t x = 0, y = 0;
    winGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 55);
    EXPECT_EQ(y, 58);
}

TEST_F(inputDevice, AFullBufferDropsFurtherEventsAndTheReadSaysSo) {
    makeBoth(64);
    // 65 changes: the 65th does not fit.
    for (int i = 0; i < 65; ++i)
        winPushKey(window, kHidA, i % 2 == 0);
    pump();
    uint32_t waiting = 1000;
    // Peeking without a destination only counts. It must also leave the overflow flag set, because
    // the real read below expects to see it again.
    EXPECT_EQ(inpGetDeviceData(keyboard, nullptr, &waiting, kInpPeek), inpDevBufferOverflow);
    EXPECT_EQ(waiting, 64u);
    int32_t result = 0;
    EXPECT_EQ(take(keyboard, &result).size(), 64u);
    EXPECT_EQ(result, inpDevBufferOverflow);
    // Told once.
    winPushKey(window, kHidB, true);
    pump();
    EXPECT_EQ(take(keyboard, &result).size(), 1u);
    EXPECT_EQ(result, inpDevOk);
}

TEST_F(inputDevice, LosingTheFocusLosesTheInputUntilItIsBackAndAcquired) {
    makeBoth();
    winPushKey(window, kHidA, true);
    winPushMouseButton(window, winButtonLeft, true);
    pump();
    // Makes sure that the key was really down, or reading it as up at the end would prove nothing.
    ASSERT_EQ(key(kScanA), 0x80);
    winPushFocus(window, false);
    pump();
    uint8_t keys[256];
    inpMouseState s;
    EXPECT_EQ(inpGetDeviceState(keyboard, keys, sizeof keys), inpDevInputLost);
    EXPECT_EQ(inpGetDeviceState(mouse, &s, sizeof s), inpDevInputLost);
    uint32_t count = 8;
    // Buffered reads answer the loss too, not an empty success, although the buffer was emptied.
    EXPECT_EQ(inpGetDeviceData(keyboard, nullptr, &count, kInpPeek), inpDevInputLost);
    // In the background a foreground device cannot be had.
    EXPECT_EQ(inpAcquire(keyboard), inpDevOtherAppHasPriority);
    // Released meanwhile: nobody hears it.
    winPushKey(window, kHidA, false);
    winPushFocus(window, true);
    pump();
    // The focus is back, yet the input stays lost: only inpAcquire ends that.
    EXPECT_EQ(inpGetDeviceState(keyboard, keys, sizeof keys), inpDevInputLost);
    EXPECT_EQ(inpAcquire(keyboard), inpDevOk);
    EXPECT_EQ(inpAcquire(mouse), inpDevOk);
    // Acquiring again changes nothing and answers 1, which is still a success.
    EXPECT_EQ(inpAcquire(mouse), inpDevNoEffect);
    // What was held reads as up.
    EXPECT_EQ(key(kScanA), 0);
    EXPECT_EQ(mouseState().buttons[0], 0);
    // The press of A from before the loss was forgotten, and its release came while the device was
    // not acquired.
    EXPECT_TRUE(take(keyboard).empty());
}

TEST_F(inputDevice, MinimisingLosesTheInputAndRestoringLetsItBeAcquired) {
    makeBoth();
    // The window is minimised without a focus event pushed by the test, so this covers the
    // separate minimise case of the listener.
    winPushMinimise(window, true);
    pump();
    EXPECT_EQ(inpPoll(mouse), inpDevInputLost);
    // Acquiring checks for a minimised window as well as an inactive one.
    EXPECT_EQ(inpAcquire(mouse), inpDevOtherAppHasPriority);
    winPushMinimise(window, false);
    pump();
    EXPECT_EQ(inpAcquire(mouse), inpDevOk);
    // Polling an acquired device has nothing to do and answers 1, so a caller must not take every
    // nonzero result for a failure.
    EXPECT_EQ(inpPoll(mouse), inpDevNoEffect);
}

TEST_F(inputDevice, AnUnacquiredDeviceHearsNothingAndSaysItIsNotAcquired) {
    makeBoth();
    EXPECT_EQ(inpUnacquire(keyboard), inpDevOk);
    EXPECT_EQ(inpUnacquire(keyboard), inpDevNoEffect);
    winPushKey(window, kHidA, true);
    pump();
    uint8_t keys[256];
    // Given up by the caller and not through the focus, so the answer is not acquired and not
    // input lost.
    EXPECT_EQ(inpGetDeviceState(keyboard, keys, sizeof keys), inpDevNotAcquired);
    EXPECT_EQ(inpPoll(keyboard), inpDevNotAcquired);
    EXPECT_EQ(inpAcquire(keyboard), inpDevOk);
    // The key pressed in between was not recorded, and acquiring would have cleared it anyway.
    EXPECT_TRUE(take(keyboard).empty());
}

TEST_F(inputDevice, PropertiesAreSetWhileNotAcquiredAndReadBack) {
    makeBoth();
    int32_t size = 0, mode = -1;
    // The device is still acquired here, and the same call succeeds once it is not.
    EXPECT_EQ(inpSetBufferSize(mouse, 16), inpDevInvalidParam);
    inpUnacquire(mouse);
    EXPECT_EQ(inpSetBufferSize(mouse, 16), inpDevOk);
    EXPECT_EQ(inpGetBufferSize(mouse, &size), inpDevOk);
    EXPECT_EQ(size, 16);
    // Too large a size succeeds and is cut to the limit, whereas a negative one is refused.
    EXPECT_EQ(inpSetBufferSize(mouse, 5000), inpDevOk);
    inpGetBufferSize(mouse, &size);
    EXPECT_EQ(size, 1024);
    EXPECT_EQ(inpSetBufferSize(mouse, -1), inpDevInvalidParam);
    EXPECT_EQ(inpSetAxisMode(mouse, inpAxisAbsolute), inpDevOk);
    EXPECT_EQ(inpGetAxisMode(mouse, &mode), inpDevOk);
    EXPECT_EQ(mode, inpAxisAbsolute);
    EXPECT_EQ(inpSetAxisMode(keyboard, inpAxisAbsolute), inpDevInvalidParam);
    EXPECT_EQ(inpSetAxisMode(mouse, 7), inpDevInvalidParam);
    int32_t granularity = 0, lo = 0, hi = 0;
    EXPECT_EQ(inpGetGranularity(mouse, kInpMouseWheel, &granularity), inpDevOk);
    EXPECT_EQ(granularity, kInpWheelNotch);
    EXPECT_EQ(inpGetGranularity(mouse, kInpMouseX, &granularity), inpDevOk);
    EXPECT_EQ(granularity, 1);
    // Offset 3 lies inside the x axis, whose object is at 0, so no object is there.
    EXPECT_EQ(inpGetGranularity(mouse, 3, &granularity), inpDevInvalidParam);
    EXPECT_EQ(inpGetRange(mouse, kInpMouseY, &lo, &hi), inpDevUnsupported);
    inpCapabilities caps;
    // The record's size is still 0 here; the caller must fill it in before the call.
    EXPECT_EQ(inpGetCapabilities(mouse, &caps), inpDevInvalidParam);
    caps.size = sizeof caps;
    EXPECT_EQ(inpGetCapabilities(mouse, &caps), inpDevOk);
    EXPECT_EQ(caps.buttons, 4u);
    EXPECT_EQ(caps.axes, 3u);
    // In absolute mode the state holds the sums.
    EXPECT_EQ(inpAcquire(mouse), inpDevOk);
    winPushMouseMove(window, 300, 240);
    winPushMouseMove(window, 310, 240);
    pump();
    // Two reads with nothing between them: equal values show that an absolute read does not reset
    // the sums.
    const inpMouseState first = mouseState();
    const inpMouseState second = mouseState();
    EXPECT_EQ(first.dx, second.dx);
    // The sum depends on where the pointer stood at the acquire, which this test does not set, so
    // only a nonzero value is expected.
    EXPECT_NE(first.dx, 0);
}

TEST_F(inputDevice, SetUpMistakesAreRefused) {
    int32_t result = 0;
    EXPECT_EQ(inpCreateDevice(nullptr, inpMouseDevice, &result), nullptr);
    EXPECT_EQ(result, inpDevNoContext);
    // A valid context does not help when the kind is neither keyboard nor mouse.
    EXPECT_EQ(inpCreateDevice(context, inpDeviceKind(3), &result), nullptr);
    inpDevice* d = inpCreateDevice(context, inpMouseDevice, nullptr);
    ASSERT_NE(d, nullptr);
    // No format yet: nothing can be acquired.
    EXPECT_EQ(inpAcquire(d), inpDevInvalidParam);
    EXPECT_EQ(inpSetDataFormat(d, inpKeyboardFormat), inpDevInvalidParam);
    EXPECT_EQ(inpSetDataFormat(d, inpMouseFormat), inpDevOk);
    // The first two leave one pair without a choice, and the last two give both flags of a pair.
    const uint32_t badLevels[] = {inpForeground, inpNonExclusive,
                                  inpExclusive | inpNonExclusive | inpForeground,
                                  inpNonExclusive | inpForeground | inpBackground};
    for (uint32_t level : badLevels)
        EXPECT_EQ(inpSetCooperativeLevel(d, window, level), inpDevInvalidParam) << level;
    EXPECT_EQ(inpSetCooperativeLevel(d, nullptr, inpForeground | inpNonExclusive),
              inpDevInvalidParam);
    // A background level, so that the loss of focus at the end of this test can be shown to change
    // nothing.
    EXPECT_EQ(inpSetCooperativeLevel(d, window, inpBackground | inpNonExclusive), inpDevOk);
    EXPECT_EQ(inpAcquire(d), inpDevOk);
    // Unbuffered: no events to be had, the state still is.
    uint32_t count = 4;
    // No buffer size was set, and it starts at 0.
    EXPECT_EQ(inpGetDeviceData(d, nullptr, &count, 0), inpDevNotBuffered);
    inpMouseState s;
    // 8 bytes would hold only part of the 16-byte state; no partial copy is made.
    EXPECT_EQ(inpGetDeviceState(d, &s, 8), inpDevInvalidParam);
    EXPECT_EQ(inpGetDeviceState(d, &s, sizeof s), inpDevOk);
    // A background device keeps its input without the focus.
    winPushFocus(window, false);
    pump();
    EXPECT_EQ(inpGetDeviceState(d, &s, sizeof s), inpDevOk);
    // This device is not in the fixture's members, so the test releases it itself.
    inpReleaseDevice(d);
}

TEST_F(inputDevice, InjectedResultsAnswerTheNextCallsAndThenTheDeviceAgain) {
    makeBoth();
    inpInjectResult(keyboard, inpDevInputLost, 2);
    uint8_t keys[256];
    // The two injected answers are used up by different calls, a state read and a poll, because
    // the count belongs to the device and not to one function.
    EXPECT_EQ(inpGetDeviceState(keyboard, keys, sizeof keys), inpDevInputLost);
    EXPECT_EQ(inpPoll(keyboard), inpDevInputLost);
    EXPECT_EQ(inpGetDeviceState(keyboard, keys, sizeof keys), inpDevOk);
    inpInjectResult(keyboard, inpDevPending, 5);
    // A count of 0 drops the five answers still waiting, so the poll below gets the device's own
    // answer.
    inpInjectResult(keyboard, 0, 0);
    EXPECT_EQ(inpPoll(keyboard), inpDevNoEffect);
    // -1000 is no known result and reaches the default text, so a message is never empty.
    for (int32_t r : {inpDevOk, inpDevNoEffect, inpDevPending, inpDevNotAcquired, inpDevInputLost,
                      inpDevInvalidParam, inpDevOtherAppHasPriority, inpDevNotBuffered,
                      inpDevUnsupported, inpDevNoContext, -1000})
        EXPECT_NE(inpDeviceResultText(r)[0], '\0') << r;
}

} // namespace
