// The input recorder: the file's records as the devices' reads write them, playback in place of
// the devices (Escape and P live), frame stamps, the clock's frame time, and recordings that are
// cut, corrupted or empty.
#include "ingame/inputrecorder.h"
#include "ingame/kbx.h"
#include "ingame/mousex.h"
#include "oxfile.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/testpointer.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr const char* kFile = inputRecorder::kFileName;
constexpr uint32_t kHidA = 4, kHidEscape = 41, kHidP = 19;
constexpr int32_t kScanA = 30;

std::vector<uint8_t> fileBytes(const char* name) {
    oxCFile f;
    if (!f.open(name, oxFILE_READ))
        return {};
    std::vector<uint8_t> bytes(size_t(std::max(f.getLength(), 0)));
    if (!bytes.empty())
        f.read(bytes.data(), int(bytes.size()));
    return bytes;
}

void writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    oxCFile f;
    ASSERT_TRUE(f.open(name, oxFILE_WRITE));
    if (!bytes.empty())
        ASSERT_EQ(f.write(bytes.data(), int(bytes.size())), int(bytes.size()));
}

// One record: the little-endian length and the bytes.
void addRecord(std::vector<uint8_t>& image, const void* value, uint32_t length) {
    for (int i = 0; i < 4; ++i)
        image.push_back(uint8_t(length >> (8 * i)));
    const auto* p = static_cast<const uint8_t*>(value);
    image.insert(image.end(), p, p + length);
}

void addInt(std::vector<uint8_t>& image, int32_t value) {
    addRecord(image, &value, sizeof value);
}

class inputRecording : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(jxtest::startPointerDevices()); }
    static void press(uint32_t hid, bool down) {
        winPushKey(mainWindow, hid, down);
        jxtest::pumpPointerEvents();
    }
};

TEST_F(inputRecording, AnEmptyOrMissingFileIsNotPlayedAndANameInUseRefusesAnother) {
    EXPECT_FALSE(inputRecorder::startPlayback("c:\\nothing.rec"));
    writeFile(kFile, {});
    EXPECT_FALSE(inputRecorder::startPlayback(kFile));
    EXPECT_FALSE(inputRecorder::isPlaying());
    ASSERT_TRUE(inputRecorder::startRecording(kFile));
    EXPECT_TRUE(inputRecorder::isRecording());
    EXPECT_FALSE(inputRecorder::startRecording("c:\\other.rec"));
    EXPECT_FALSE(inputRecorder::startPlayback(kFile));
    // Paused, nothing is written and nothing is played.
    inputRecorder::setPaused(true);
    EXPECT_FALSE(inputRecorder::isRecording());
    EXPECT_FALSE(inputRecorder::appendRecord("x", 1));
    inputRecorder::setPaused(false);
    EXPECT_TRUE(inputRecorder::appendRecord("xy", 2));
    inputRecorder::stop();
    EXPECT_EQ(fileBytes(kFile), (std::vector<uint8_t>{2, 0, 0, 0, 'x', 'y'}));
}

TEST_F(inputRecording, AnUnchangedKeyboardCostsEightBytesAPollAndAChangeItsWholeState) {
    ASSERT_FALSE(keyboardDevice.init(64));
    ASSERT_TRUE(inputRecorder::startRecording(kFile));
    EXPECT_FALSE(keyboardDevice.read());
    EXPECT_FALSE(keyboardDevice.read());
    EXPECT_EQ(fileBytes(kFile).size(), 2u * 8u);
    press(kHidA, true);
    EXPECT_FALSE(keyboardDevice.read());
    // The flag, the 256 key bytes and the result.
    EXPECT_EQ(fileBytes(kFile).size(), 2u * 8u + 8u + 260u + 8u);
    EXPECT_FALSE(keyboardDevice.read());
    EXPECT_EQ(fileBytes(kFile).size(), 3u * 8u + 260u + 8u + 8u);
    // In frame sync every stamped read is preceded by the frame's number.
    inputRecorder::setFrameSync(true, 41);
    EXPECT_FALSE(keyboardDevice.read());
    const std::vector<uint8_t> bytes = fileBytes(kFile);
    ASSERT_GE(bytes.size(), 16u);
    const uint8_t stampAndFlag[16] = {4, 0, 0, 0, 41, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 16, stampAndFlag, 16), 0);
}

TEST_F(inputRecording, EscapeAndPActLiveWhileTheRestOfTheKeyboardIsPlayedBack) {
    ASSERT_FALSE(keyboardDevice.init(64));
    ASSERT_TRUE(inputRecorder::startRecording(kFile));
    press(kHidA, true);
    EXPECT_FALSE(keyboardDevice.read());
    press(kHidA, false);
    EXPECT_FALSE(keyboardDevice.read());
    inputRecorder::stop();
    keyboardDevice.clear();

    ASSERT_TRUE(inputRecorder::startPlayback(kFile));
    // Live: Escape down, A not.
    press(kHidEscape, true);
    EXPECT_FALSE(keyboardDevice.read());
    EXPECT_EQ(keyState[kScanA], 0x80) << "played back";
    EXPECT_EQ(keyState[kbx::kScanEscape], 0x80) << "live";
    EXPECT_EQ(keyState[kbx::kScanP], 0);
    press(kHidEscape, false);
    press(kHidP, true);
    EXPECT_FALSE(keyboardDevice.read());
    EXPECT_EQ(keyState[kScanA], 0);
    EXPECT_EQ(keyState[kbx::kScanEscape], 0);
    EXPECT_EQ(keyState[kbx::kScanP], 0x80);
    EXPECT_TRUE(inputRecorder::isPlaying());
    // The recording ends: the reads are live again.
    EXPECT_TRUE(keyboardDevice.read()) << "a read without a record reports no data";
    EXPECT_FALSE(inputRecorder::isPlaying());
    EXPECT_FALSE(keyboardDevice.read());
}

TEST_F(inputRecording, ASmallerStampIsLeftInPlaceAndTheReadIsLive) {
    std::vector<uint8_t> image;
    addInt(image, 5); // the stamp
    addInt(image, 9); // a count of buffered keys
    writeFile(kFile, image);
    ASSERT_FALSE(keyboardDevice.init(64));
    ASSERT_TRUE(inputRecorder::startPlayback(kFile));
    inputRecorder::setFrameSync(true, 7);
    EXPECT_EQ(keyboardDevice.pending(false), 0) << "live: nothing buffered";
    EXPECT_EQ(inputRecorder::getReadOffset(), 0);
    EXPECT_TRUE(inputRecorder::isPlaying());
    // A stamp not below the frame is taken with its record.
    inputRecorder::setFrameSync(true, 4);
    EXPECT_EQ(keyboardDevice.pending(false), 9);
    EXPECT_EQ(inputRecorder::getReadOffset(), 16);
    EXPECT_EQ(inputRecorder::peekLength(), 0u);
}

TEST_F(inputRecording, ACutOrCorruptedRecordingEndsThePlaybackAndTheReadsGoLive) {
    const std::vector<uint8_t> block(28, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"a record cut short", {28, 0, 0, 0, 1, 2, 3}},
        {"a length cut short", {28, 0}},
        {"a record of another length",
         {16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"a length beyond the file", {0xFF, 0xFF, 0xFF, 0x7F, 1}},
        {"a length of four billion", {0xFF, 0xFF, 0xFF, 0xFF, 1}},
    };
    mousex& mouse = mousex::global();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(kFile, c.image);
        ASSERT_TRUE(inputRecorder::startPlayback(kFile));
        jxtest::pushPointerMove(100, 100);
        jxtest::pumpPointerEvents();
        mouse.set_absolute(50, 60, 0);
        EXPECT_FALSE(mouse.read()) << "live";
        EXPECT_FALSE(inputRecorder::isPlaying());
        EXPECT_EQ(inputRecorder::getImageSize(), 0);
        inputRecorder::stop();
        inpWarpCursor(mainWindow, 320, 240);
    }
    // A zero-length record at a stamp ends the playback too.
    std::vector<uint8_t> image;
    addRecord(image, nullptr, 0);
    writeFile(kFile, image);
    ASSERT_TRUE(inputRecorder::startPlayback(kFile));
    EXPECT_FALSE(inputRecorder::waitFrame(1));
    EXPECT_FALSE(inputRecorder::isPlaying());
    // A whole block is taken in place of the device's.
    image.clear();
    mouseBufferedBlock recorded;
    recorded.x = 321;
    recorded.y = 123;
    recorded.buttons[1] = 1;
    addRecord(image, &recorded, sizeof recorded);
    writeFile(kFile, image);
    ASSERT_TRUE(inputRecorder::startPlayback(kFile));
    EXPECT_FALSE(mouse.read());
    EXPECT_EQ(mouse.buffered.x, 321);
    EXPECT_EQ(mouse.buffered.y, 123);
    EXPECT_EQ(mouse.buttonsDown(), 2);
    inputRecorder::stop();
    // Positions no live read could give are held inside the clamp: the block's and the
    // pointer's.
    image.clear();
    recorded.x = -2000000000;
    recorded.y = 2000000000;
    addRecord(image, &recorded, sizeof recorded);
    const int32_t far[2] = {2000000000, -7};
    addRecord(image, far, sizeof far);
    writeFile(kFile, image);
    ASSERT_TRUE(inputRecorder::startPlayback(kFile));
    EXPECT_FALSE(mouse.read());
    EXPECT_EQ(mouse.buffered.x, 0);
    EXPECT_EQ(mouse.buffered.y, 480);
    mouse.move(0, 0);
    EXPECT_EQ(mouse.pointerX, 640);
    EXPECT_EQ(mouse.pointerY, 0);
}

TEST_F(inputRecording, TheClocksFrameTimeIsRecordedAndPlayedBackOutsideTheFrameSync) {
    ASSERT_TRUE(inputRecorder::startRecording(kFile));
    EXPECT_EQ(inputRecorder::recordTime(70), 0);
    EXPECT_EQ(inputRecorder::recordTime(55), 0);
    inputRecorder::setFrameSync(true, 3);
    EXPECT_EQ(inputRecorder::recordTime(99), 0) << "not recorded in frame sync";
    inputRecorder::stop();
    EXPECT_EQ(fileBytes(kFile).size(), 2u * 12u);

    // The game clock takes the recorded times in place of its own.
    ASSERT_TRUE(inputRecorder::startPlayback(kFile));
    GAME_STATE = GAME_RUNNING;
    interfaceClock.init();
    interfaceClock.setRecorder(inputRecorder::clockSource());
    interfaceClock.update(false);
    EXPECT_EQ(interfaceClock.getFrameTime(), 70);
    interfaceClock.update(false);
    EXPECT_EQ(interfaceClock.getFrameTime(), 55);
    EXPECT_EQ(interfaceClock.getTime(), 125);
    // The recording is over: the clock runs on real time.
    interfaceClock.update(false);
    EXPECT_LT(interfaceClock.getFrameTime(), 1000);
    EXPECT_FALSE(inputRecorder::isPlaying());
    interfaceClock.setRecorder(nullptr);
}

} // namespace
