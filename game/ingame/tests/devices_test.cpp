// The keyboard and mouse devices (kbx, mousex on did) on events pushed through the window
// stand-in and results injected into the input stand-in: the buffered clicks and their queues,
// the clamps, the keys one by one, the window's minimising, input loss and a full buffer.
#include "ingame/inputrecorder.h"
#include "ingame/kbx.h"
#include "ingame/mousex.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "tests/support/testpointer.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

// USB usages and PC scan codes of the keys used here.
constexpr uint32_t kHidA = 4;
constexpr int32_t kScanA = 30;

class inputDevices : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(jxtest::startPointerDevices()); }
    static mousex& mouse() { return mousex::global(); }
    // The window's messages dispatched as the message loop dispatches them.
    static void dispatchWaiting() {
        winEvent e;
        while (winPeekEvent(&e, true))
            theWininit.dispatch(e);
    }
    static bool leftAfterRead() {
        EXPECT_FALSE(mouse().read());
        return (mouse().buttonsDown() & 1) != 0;
    }
};

TEST_F(inputDevices, AClickBetweenTwoFramesIsDownForOneReadAndUpForTheNext) {
    jxtest::pushPointerButton(0, true);
    jxtest::pushPointerButton(0, false);
    jxtest::pumpPointerEvents();
    EXPECT_TRUE(leftAfterRead());
    EXPECT_FALSE(leftAfterRead());
    // A button held over several reads stays down.
    jxtest::pushPointerButton(1, true);
    jxtest::pumpPointerEvents();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(mouse().read());
        EXPECT_EQ(mouse().buttonsDown(), 2);
    }
}

TEST_F(inputDevices, TwoPressesInOneDrainQueueOnePressAndOneRelease) {
    for (bool down : {true, false, true, false})
        jxtest::pushPointerButton(0, down);
    jxtest::pumpPointerEvents();
    EXPECT_TRUE(leftAfterRead());
    // The second press and its release were dropped: one release waits.
    EXPECT_EQ(mouse().queueCount[0], 1);
    EXPECT_FALSE(leftAfterRead());
    EXPECT_FALSE(leftAfterRead());
    EXPECT_EQ(mouse().queueCount[0], 0);
}

TEST_F(inputDevices, TheBufferedPositionStaysInItsClampWhileTheWheelIsUnbounded) {
    mousex::setAbsoluteClamp(100, 50, 200, 150);
    mouse().set_absolute(150, 100, 0);
    inpWarpCursor(mainWindow, 300, 300);
    jxtest::pushPointerMove(600, 470);
    for (int i = 0; i < 7; ++i)
        winPushMouseWheel(mainWindow, 3);
    jxtest::pumpPointerEvents();
    ASSERT_FALSE(mouse().read());
    EXPECT_EQ(mouse().buffered.x, 200);
    EXPECT_EQ(mouse().buffered.y, 150);
    // The motion of the read is what the device counted, clamped or not.
    EXPECT_EQ(mouse().buffered.dx, 300);
    EXPECT_EQ(mouse().buffered.dy, 170);
    EXPECT_EQ(mouse().buffered.wheel, 7 * 3 * kInpWheelNotch);
    jxtest::pushPointerMove(0, 0);
    jxtest::pumpPointerEvents();
    ASSERT_FALSE(mouse().read());
    EXPECT_EQ(mouse().buffered.x, 100);
    EXPECT_EQ(mouse().buffered.y, 50);
}

TEST_F(inputDevices, AMoveByCountsWithoutARecordStaysInThePointClamp) {
    // A playback whose next record does not fit: the pointer moves by the counts given.
    const char* name = "c:\\clamp.rec";
    {
        ASSERT_TRUE(inputRecorder::startRecording(name));
        const int32_t stamp = 7;
        ASSERT_TRUE(inputRecorder::appendRecord(&stamp, sizeof stamp));
        inputRecorder::stop();
    }
    ASSERT_TRUE(inputRecorder::startPlayback(name));
    mousex::setAbsolutePosition(true, 0, 0, 640, 480);
    mouse().pointerX = 600;
    mouse().pointerY = 20;
    mouse().move(500, -300);
    EXPECT_EQ(mouse().pointerX, 640);
    EXPECT_EQ(mouse().pointerY, 0);
    EXPECT_FALSE(inputRecorder::isPlaying()) << "the record that did not fit ended the playback";
}

TEST_F(inputDevices, TheKeyboardsBufferedKeysComeAsPlusAndMinusScanCodes) {
    ASSERT_FALSE(keyboardDevice.init(64));
    EXPECT_EQ(keyboardDevice.bufferSize, 64);
    EXPECT_TRUE(keyboardDevice.acquired);
    winPushKey(mainWindow, kHidA, true);
    winPushKey(mainWindow, kHidA, false);
    jxtest::pumpPointerEvents();
    EXPECT_EQ(keyboardDevice.pending(false), 2);
    EXPECT_EQ(keyboardDevice.next_key(), kScanA);
    EXPECT_EQ(keyboardDevice.next_key(), -kScanA);
    EXPECT_EQ(keyboardDevice.next_key(), 0);
    // The state: the key is down while held.
    winPushKey(mainWindow, kHidA, true);
    jxtest::pumpPointerEvents();
    EXPECT_FALSE(keyboardDevice.read());
    EXPECT_EQ(keyState[kScanA], 0x80);
    keyboardDevice.clear();
    EXPECT_EQ(keyState[kScanA], 0);
    EXPECT_EQ(keyStateRecorded[kScanA], 0);
}

TEST_F(inputDevices, MinimisingUnacquiresBothDevicesAndRestoringAcquiresThemAgain) {
    ASSERT_FALSE(keyboardDevice.init(64));
    ASSERT_TRUE(mouse().acquired);
    winPushMinimise(mainWindow, true);
    dispatchWaiting();
    EXPECT_FALSE(keyboardDevice.acquired);
    EXPECT_FALSE(mouse().acquired);
    // A read while minimised reports no data.
    EXPECT_TRUE(keyboardDevice.read());
    winPushMinimise(mainWindow, false);
    winPushFocus(mainWindow, true);
    dispatchWaiting();
    EXPECT_TRUE(keyboardDevice.acquired);
    EXPECT_TRUE(mouse().acquired);
    EXPECT_FALSE(keyboardDevice.read());
}

TEST_F(inputDevices, LostInputIsHealedAndTheReaderKeepsLastFramesView) {
    jxtest::pushPointerMove(300, 200);
    jxtest::pushPointerButton(0, true);
    jxtest::pumpPointerEvents();
    ASSERT_FALSE(mouse().read());
    const mouseBufferedBlock before = mouse().buffered;
    ASSERT_EQ(before.buttons[0], 1);
    // The focus goes: the read has no data, the position stays as the last frame left it and
    // the buttons read as up.
    winPushFocus(mainWindow, false);
    jxtest::pumpPointerEvents();
    EXPECT_TRUE(mouse().read());
    EXPECT_FALSE(mouse().acquired);
    EXPECT_EQ(mouse().buffered.x, before.x);
    EXPECT_EQ(mouse().buffered.y, before.y);
    EXPECT_EQ(mouse().buffered.buttons[0], 0);
    // The focus comes back: the next read takes the device again and is live.
    winPushFocus(mainWindow, true);
    jxtest::pushPointerMove(310, 200);
    jxtest::pumpPointerEvents();
    ASSERT_FALSE(mouse().read());
    EXPECT_TRUE(mouse().acquired);
    jxtest::pushPointerMove(320, 200);
    jxtest::pumpPointerEvents();
    ASSERT_FALSE(mouse().read());
    EXPECT_EQ(mouse().buffered.x, before.x + 10);
    // A keyboard read that finds its input lost asks for it again and reports no data.
    ASSERT_FALSE(keyboardDevice.init(64));
    inpInjectResult(keyboardDevice.device, inpDevInputLost, 1);
    EXPECT_TRUE(keyboardDevice.read());
    EXPECT_TRUE(keyboardDevice.acquired);
    EXPECT_FALSE(keyboardDevice.read());
    // Any other failure empties the state.
    keyState[kScanA] = 0x80;
    inpInjectResult(keyboardDevice.device, inpDevUnsupported, 1);
    EXPECT_TRUE(keyboardDevice.read());
    EXPECT_EQ(keyState[kScanA], 0);
}

TEST_F(inputDevices, ASixtyFifthEventOverflowsTheBuffer) {
    for (int i = 0; i < 65; ++i)
        winPushMouseWheel(mainWindow, 1);
    jxtest::pumpPointerEvents();
    ASSERT_FALSE(mouse().read());
    EXPECT_EQ(mouse().buffered.dwheel, 64 * kInpWheelNotch);
}

TEST_F(inputDevices, WithoutAnInputContextTheDevicesFailAndReadNothing) {
    mousex::release();
    releaseDirectInput();
    EXPECT_TRUE(mousex::start(22, 64));
    EXPECT_TRUE(keyboardDevice.init(64));
    EXPECT_TRUE(mouse().read());
    EXPECT_TRUE(keyboardDevice.read());
    EXPECT_EQ(keyboardDevice.next_key(), 0);
    EXPECT_EQ(keyboardDevice.pending(false), 0);
    EXPECT_EQ(mousex::readButtons(), 0);
}

TEST_F(inputDevices, TheBufferSizeIsReadBackAndThePropertiesHaveTheirReaders) {
    mousex& m = mouse();
    EXPECT_FALSE(m.buffered_init(16));
    EXPECT_EQ(m.bufferSize, 16);
    EXPECT_EQ(m.get_buffer_size(), 16);
    EXPECT_FALSE(m.set_axis_mode(inpAxisRelative));
    EXPECT_EQ(m.get_axis_mode(), inpAxisRelative);
    EXPECT_EQ(m.get_granularity(kInpMouseWheel), kInpWheelNotch);
    int32_t range[2] = {};
    EXPECT_FALSE(m.get_range(kInpMouseX, range));
    // A size the device cannot take is not read back as asked.
    EXPECT_FALSE(m.buffered_init(5000));
    EXPECT_EQ(m.bufferSize, 1024);
}

} // namespace
