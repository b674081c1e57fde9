// The sound system and its samples on the output device in manual mode (no sound card; the
// tests pull the output, so cursors and levels are exact): the volume conversion, WAV parsing and
// refusal of broken files, the rate reduction, playing, positional instances, transient and
// resident samples, the speech queue and its loader thread, pause and resume, and the inert
// system without a device.
#include "audio/soundsystem.h"

#include "helpers/testutil.h"
#include "oxcamera.h"
#include "oxcrypt.h"
#include "oxfile.h"
#include "sndsound.h"
#include "sysdebug.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

// The list is created on first use and lives until the program ends, so the plain callback below
// can reach it without a fixture object.
std::vector<std::string>& debugLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Copies the text, so the caller's buffer need not outlive the call.
void captureDebug(const char* text) {
    debugLines().emplace_back(text);
}

std::string fixture(const char* name) {
    return std::string(JX_TEST_DATA_DIR) + "/" + name;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    const std::string bytes = oxtest::readBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads a whole buffer back through a lock. A lock can return two regions when it wraps, but one
// that starts at offset 0 and covers the buffer once fits in the first, so only that is copied.
std::vector<uint8_t> bufferBytes(sndBuffer* buffer) {
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    EXPECT_TRUE(
        buffer->lock(0, 0, &first, &firstBytes, &second, &secondBytes, sndLockEntireBuffer));
    std::vector<uint8_t> out(static_cast<uint8_t*>(first),
                             static_cast<uint8_t*>(first) + firstBytes);
    // Both regions go back exactly as the lock gave them.
    buffer->unlock(first, firstBytes, second, secondBytes);
    return out;
}

// Joins two bytes, low byte first, so the data needs no alignment. The bytes FE FF give 0xFFFE,
// which is -2. The index counts single samples, so in stereo channel c of frame f is at 2 * f + c.
int16_t sampleAt(const uint8_t* data, size_t index) {
    return int16_t(uint16_t(data[2 * index] | data[2 * index + 1] << 8));
}

// The position is in bytes, not frames: in 16-bit stereo, 100 frames are 400.
uint32_t playCursor(sndBuffer* buffer) {
    uint32_t play = 0, write = 0;
    EXPECT_TRUE(buffer->getCurrentPosition(&play, &write));
    return play;
}

// A status that can't be read counts as not playing.
bool playing(sndBuffer* buffer) {
    uint32_t status = 0;
    return buffer->getStatus(status) && (status & sndStatusPlaying);
}

// Starts at 1, which no attenuation here can be, so a failed read isn't mistaken for full volume,
// which is 0.
int32_t volumeOf(sndBuffer* buffer) {
    int32_t volume = 1;
    EXPECT_TRUE(buffer->getVolume(volume));
    return volume;
}

// Waits (a few seconds at most) until the condition holds.
bool eventually(const std::function<bool()>& condition) {
    // 400 waits of 10 ms make about four seconds. It is meant for state that another thread or a
    // real-time driver changes, which pulling output can't step forward.
    for (int i = 0; i < 400; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look, because the condition may have come true during the last wait.
    return condition();
}

// Starts and stops the one global sound system around each test. Manual mode means that sound
// advances only when render is called, apart from what the loader thread does on its own.
class soundSystemTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        sndOptions options;
        options.manual = true;
        // The options must be set before init, which opens the device with them.
        sndSetOptions(options);
        debugLines().clear();
        sys::setDebugOutputSink(captureDebug);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
    }
    // The system goes down first, because its loader thread may still write debug lines or open
    // files. Only then can the sink be removed and the base class clean up. The default options
    // come back for the tests that don't use this fixture.
    void TearDown() override {
        theSoundSystem.shutdown();
        sys::setDebugOutputSink(nullptr);
        sndSetOptions(sndOptions());
        TempDirTest::TearDown();
    }

    // A caller's slot: it outlives its registration, as the game's do.
    soundSample* slot = nullptr;

    // Pulls frames of output through the mixer.
    void render(int frames) {
        // Output is interleaved stereo, so each frame takes two values.
        std::vector<int16_t> out(size_t(frames) * 2);
        ASSERT_EQ(theSoundSystem.getDevice()->render(out.data(), frames), frames);
    }

    // A resident positional sample of the fixture in the slot, distances in world units.
    soundSample* positionalSample(float minimum, float maximum) {
        // Kind 2 with positional control gives a sample that stays resident and can be placed. The
        // system owns it; the pointer returned is only the slot's value, and is null if loading
        // failed.
        EXPECT_TRUE(
            theSoundSystem.requireSample(&slot, fixture("tone22s16.wav").c_str(), 2, true, 1.0f));
        EXPECT_NE(slot, nullptr);
        if (slot) {
            EXPECT_TRUE(slot->setDistances(minimum, maximum));
        }
        return slot;
    }
};

// Each halving of the product of volume and master costs 10 dB: 0.5 gives -999, and 0.25 gives
// -1999 whether it comes from one factor or from 0.5 times 0.5. A product above 1 is held at 0.
// Zero, negative, tiny and NaN volumes all end at the floor of -9997.
TEST(soundVolume, ConvertsToHundredthsOfADecibelWithTheMasterVolume) {
    struct Case {
        float volume, master;
        int32_t expected;
    } cases[] = {
        {0.5f, 1.0f, -999},   {0.25f, 1.0f, -1999}, {0.1f, 1.0f, -3321},
        {0.0f, 1.0f, -9997},  {-0.5f, 1.0f, -9997}, {1.0f, 1.0f, 0},
        {3.0f, 1.0f, 0},      {0.5f, 0.5f, -1999},  {2.0f, 0.5f, 0},
        {1e-6f, 1.0f, -9997}, {0.5f, 0.0f, -9997},  {std::nanf(""), 1.0f, -9997},
    };
    for (const Case& c : cases) {
        // The conversion reads this global each time it is called, so it must be set before the
        // check.
        soundMasterVolume = c.master;
        EXPECT_EQ(soundVolumeToAttenuation(c.volume), c.expected)
            << "volume " << c.volume << " master " << c.master;
    }
    // Other tests in the program expect full master volume.
    soundMasterVolume = 1.0f;
}

// What soxi reported for each fixture.
struct WaveKind {
    const char* file;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    // Frames, not samples: one frame holds a value for every channel.
    uint32_t frames;
};
// Most last about 50 ms: 2205 / 44100, 1600 / 32000 and 1103 / 22050. The 11025 Hz mono file is
// twice as long, 1103 / 11025, so at an output rate of 22050 it needs 2206 rendered frames to
// finish.
const WaveKind kFixtures[] = {
    {"tone44s16.wav", 2, 44100, 16, 2205}, {"tone32m16.wav", 1, 32000, 16, 1600},
    {"tone22s16.wav", 2, 22050, 16, 1103}, {"tone11m16.wav", 1, 11025, 16, 1103},
    {"tone44m8.wav", 1, 44100, 8, 2205},   {"tone11s8.wav", 2, 11025, 8, 551},
};

TEST(soundWave, ParsesEachKindOfFixture) {
    for (const WaveKind& kind : kFixtures) {
        const std::vector<uint8_t> image = fileBytes(fixture(kind.file));
        sndFormat format;
        const uint8_t* data = nullptr;
        uint32_t bytes = 0;
        ASSERT_TRUE(
            soundSample::parseWave(image.data(), uint32_t(image.size()), &format, &data, &bytes))
            << kind.file;
        // Tag 1 is plain PCM.
        EXPECT_EQ(format.formatTag, 1) << kind.file;
        EXPECT_EQ(format.channels, kind.channels) << kind.file;
        EXPECT_EQ(format.samplesPerSecond, kind.rate) << kind.file;
        EXPECT_EQ(format.bitsPerSample, kind.bits) << kind.file;
        // The bytes in one frame: two channels of 16 bits make 4, so the 1103 frames of tone22s16
        // are 4412 bytes.
        EXPECT_EQ(format.blockAlign, kind.channels * kind.bits / 8) << kind.file;
        EXPECT_EQ(bytes, kind.frames * format.blockAlign) << kind.file;
        // The result points into the caller's image and isn't a copy, so the image must outlive
        // it. The sound starts at 44: 12 bytes of RIFF header, 24 of format chunk and 8 of data
        // chunk header.
        EXPECT_EQ(data, image.data() + 44) << kind.file;
    }
}

TEST(soundWave, AHeaderAloneGivesTheDeclaredLength) {
    // The first bytes of a file are enough to learn its length, as the movie code does.
    const std::vector<uint8_t> image = fileBytes(fixture("tone44s16.wav"));
    sndFormat format;
    uint32_t bytes = 0;
    // 48 bytes are the header and a single frame. A null data pointer tells the parser that only
    // the format and the declared length are wanted, so the missing sound is no error.
    ASSERT_TRUE(soundSample::parseWave(image.data(), 48, &format, nullptr, &bytes));
    EXPECT_EQ(bytes, 2205u * 4);
    EXPECT_EQ(format.avgBytesPerSecond, 176400u);
    // Asking for the sound itself needs all of it.
    const uint8_t* data = nullptr;
    // Now the declared 8820 bytes would have to be present, and only 4 of them are.
    EXPECT_FALSE(soundSample::parseWave(image.data(), 48, &format, &data, &bytes));
}

// Writes the low byte first, as WAV fields are stored. The vector isn't grown, so both bytes must
// already exist.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Broken and unplayable files, each made from a good 22050 Hz stereo 16-bit file (format chunk
// at byte 12, data size at byte 40, data from byte 44).
struct Hostile {
    // Names the case in a failure message.
    const char* what;
    // Edits a fresh copy of the good file in place, and may change its length.
    std::function<void(std::vector<uint8_t>&)> spoil;
};

// Most cases break one field. The 24-bit and three-channel cases also set the block align to 6, so
// the header agrees with itself and only the unsupported format is left to refuse. The size
// 0xFFFFFFF0 checks for overflow: added to offset 44 in 32 bits it wraps to 28, which would look
// like a position inside the file.
std::vector<Hostile> hostileFiles() {
    return {
        {"cut inside the data", [](auto& b) { b.resize(144); }},
        {"data longer than the file", [](auto& b) { put32(b, 40, 0xFFFFFFF0u); }},
        {"chunk size running past the end", [](auto& b) { put32(b, 16, 0xFFFFFFF0u); }},
        {"RIFF size ending before the data", [](auto& b) { put32(b, 4, 30); }},
        {"sample rate 0", [](auto& b) { put32(b, 24, 0); }},
        {"block align 0", [](auto& b) { put16(b, 32, 0); }},
        {"24-bit", [](auto& b) { put16(b, 34, 24), put16(b, 32, 6); }},
        {"three channels", [](auto& b) { put16(b, 22, 3), put16(b, 32, 6); }},
        {"block align not a frame", [](auto& b) { put16(b, 32, 3); }},
        {"floating point", [](auto& b) { put16(b, 20, 3); }},
        {"not RIFF", [](auto& b) { b[0] = 'X'; }},
        {"no data chunk", [](auto& b) { b[36] = 'x'; }},
        {"empty", [](auto& b) { b.clear(); }},
        {"a 14-byte format without its bits field",
         [](auto& b) {
             // "fmt " of 14 bytes, then the data chunk right after it.
             std::vector<uint8_t> out(b.begin(), b.begin() + 34);
             // The first 34 bytes are the RIFF header, the chunk header and 14 bytes of format,
             // which end just before the bits field.
             put32(out, 16, 14);
             // Leaves out bytes 34 and 35, the bits field, so the data chunk follows directly.
             out.insert(out.end(), b.begin() + 36, b.end());
             // The RIFF size doesn't count its own first 8 bytes. It is corrected here so that the
             // short format is the only thing wrong.
             put32(out, 4, uint32_t(out.size() - 8));
             b = out;
         }},
    };
}

TEST_F(soundSystemTest, BrokenOrUnplayableFilesMakeNoSampleAndSaySo) {
    const std::vector<uint8_t> good = fileBytes(fixture("tone22s16.wav"));
    for (const Hostile& hostile : hostileFiles()) {
        std::vector<uint8_t> bytes = good;
        // Cutting a vector short keeps its larger allocation, so reading past the end of this one
        // could go unnoticed. That is why a second copy is parsed.
        hostile.spoil(bytes);
        // Parsed from a block of exactly the file's size, so that reading past it is caught.
        std::vector<uint8_t> exact(bytes);
        sndFormat format;
        const uint8_t* data = nullptr;
        uint32_t dataBytes = 0;
        // The parser may accept some of these files, as a format that can't be played isn't always
        // a broken file. What it accepts must still lie inside the block; loadSample has to refuse
        // the rest.
        if (soundSample::parseWave(exact.data(), uint32_t(exact.size()), &format, &data,
                                   &dataBytes)) {
            EXPECT_LE(data + dataBytes, exact.data() + exact.size()) << hostile.what;
        }
        oxtest::writeBytes(dir / "bad.wav", std::string(bytes.begin(), bytes.end()));
        // Emptied so that the count below covers the loadSample call alone.
        debugLines().clear();
        EXPECT_EQ(theSoundSystem.loadSample("bad.wav", 0), nullptr) << hostile.what;
        // Must stop here if nothing was reported, since the first line is read next.
        ASSERT_EQ(debugLines().size(), 1u) << hostile.what;
        EXPECT_EQ(debugLines()[0], "failed to load bad.wav \n");
        EXPECT_FALSE(theSoundSystem.requireSample(&slot, "bad.wav", 2, true, 1.0f)) << hostile.what;
        // The slot has to stay empty, also for the next case: a filled slot would be answered
        // without opening the file.
        EXPECT_EQ(slot, nullptr);
    }
    // A refused file must not leave a half-made sample in either list.
    EXPECT_TRUE(theSoundSystem.getLoadedSamples().empty());
    EXPECT_TRUE(theSoundSystem.getResidentSamples().empty());
}

TEST_F(soundSystemTest, SixteenBitSamplesAboveTheOutputRateAreReducedAtLoad) {
    // The reduction scales by slightly less than one and shares that between two frames. Two
    // samples of 1000 give 999.9999, which is cut to 999.
    const double half = 0.9999999 / 2.0;
    const std::vector<uint8_t> image = fileBytes(fixture("tone44s16.wav"));
    const uint8_t* in = image.data() + 44;
    soundSample* sample = theSoundSystem.loadSample(fixture("tone44s16.wav").c_str(), 0);
    ASSERT_NE(sample, nullptr);
    sndFormat format;
    ASSERT_TRUE(sample->getBuffer()->getFormat(format));
    EXPECT_EQ(format.samplesPerSecond, 22050u);
    EXPECT_EQ(format.avgBytesPerSecond, 88200u);
    const std::vector<uint8_t> out = bufferBytes(sample->getBuffer());
    // 2205 frames make 1102 whole pairs.
    ASSERT_EQ(out.size(), 1102u * 4);
    for (size_t frame = 0; frame < 1102; ++frame) {
        for (size_t channel = 0; channel < 2; ++channel) {
            const int a = sampleAt(in, (2 * frame) * 2 + channel);
            const int b = sampleAt(in, (2 * frame + 1) * 2 + channel);
            const int got = sampleAt(out.data(), frame * 2 + channel);
            // The cast in the loader cuts toward zero, so the expected value must be truncated and
            // not rounded. Both products are formed before adding, to match to the last unit.
            ASSERT_EQ(got, int(std::trunc(a * half + b * half)))
                << "frame " << frame << " channel " << channel;
            // That is the average of the two, moved toward zero.
            ASSERT_LE(std::abs(got), std::abs(a + b) / 2 + 1);
        }
    }
    // The duration follows the reduced buffer, not the file.
    EXPECT_NEAR(sample->getDuration(), 1102.0f / 22050.0f, 1e-6f);
}

// 32000 Hz is above the output rate but not twice it, so no frames are joined. The samples are
// still multiplied by the factor just below one and cut to whole numbers.
TEST_F(soundSystemTest, ARateBelowTwiceTheOutputIsKeptButScaledByTheFactor) {
    const std::vector<uint8_t> image = fileBytes(fixture("tone32m16.wav"));
    soundSample* sample = theSoundSystem.loadSample(fixture("tone32m16.wav").c_str(), 0);
    ASSERT_NE(sample, nullptr);
    sndFormat format;
    ASSERT_TRUE(sample->getBuffer()->getFormat(format));
    EXPECT_EQ(format.samplesPerSecond, 32000u);
    const std::vector<uint8_t> out = bufferBytes(sample->getBuffer());
    ASSERT_EQ(out.size(), 3200u);
    int moved = 0;
    for (size_t i = 0; i < 1600; ++i) {
        const int before = sampleAt(image.data() + 44, i);
        // 1000 becomes 999.9999 and then 999. Even at 32767 the loss is far below one, so each
        // sample other than zero moves by exactly one step.
        const int expected = before > 0 ? before - 1 : before < 0 ? before + 1 : 0;
        ASSERT_EQ(sampleAt(out.data(), i), expected) << "sample " << i;
        moved += before != 0;
    }
    // Shows that the fixture has enough sound in it; a silent file would pass the loop without
    // proving anything.
    EXPECT_GT(moved, 1000);
}

// The set includes a 16-bit file at exactly the output rate, which shows that only rates above it
// are touched.
TEST_F(soundSystemTest, OtherFilesAreCopiedUnchanged) {
    // 8-bit files keep their rate even above the output rate: the mixer resamples them.
    for (const char* name : {"tone22s16.wav", "tone11m16.wav", "tone44m8.wav", "tone11s8.wav"}) {
        const std::vector<uint8_t> image = fileBytes(fixture(name));
        uint32_t bytes = 0;
        sndFormat original;
        ASSERT_TRUE(soundSample::parseWave(image.data(), uint32_t(image.size()), &original, nullptr,
                                           &bytes));
        soundSample* sample = theSoundSystem.loadSample(fixture(name).c_str(), 0);
        ASSERT_NE(sample, nullptr) << name;
        sndFormat format;
        ASSERT_TRUE(sample->getBuffer()->getFormat(format));
        EXPECT_EQ(format.samplesPerSecond, original.samplesPerSecond) << name;
        EXPECT_EQ(bufferBytes(sample->getBuffer()),
                  std::vector<uint8_t>(image.begin() + 44, image.begin() + 44 + bytes))
            << name;
        // Bytes divided by rate and frame size: 4412 / 22050 / 4 is about 0.05 seconds.
        EXPECT_NEAR(sample->getDuration(),
                    float(bytes) / float(original.samplesPerSecond) / original.blockAlign, 1e-6f);
    }
}

TEST_F(soundSystemTest, ScrambledFilesAreDescrambledWhenTheSwitchIsOn) {
    // A file stored scrambled is unreadable as it lies, and plays once the switch says so.
    const std::vector<uint8_t> clear = fileBytes(fixture("tone22s16.wav"));
    std::vector<uint8_t> scrambled = clear;
    // Works in place and keeps the length.
    oxEncrypt(scrambled.data(), int(scrambled.size()));
    ASSERT_NE(scrambled, clear);
    oxtest::writeBytes(dir / "scrambled.wav", std::string(scrambled.begin(), scrambled.end()));
    EXPECT_EQ(theSoundSystem.loadSample("scrambled.wav", 0), nullptr);
    // The switch is static and so affects every file opened while it is on.
    oxCFile::setEncryption(true);
    soundSample* sample = theSoundSystem.loadSample("scrambled.wav", 0);
    // Turned off before the assertion, which would otherwise leave it on for later tests if it
    // failed.
    oxCFile::setEncryption(false);
    ASSERT_NE(sample, nullptr);
    // Comparing up to the end of the file works because this fixture has nothing after its sound.
    EXPECT_EQ(bufferBytes(sample->getBuffer()),
              std::vector<uint8_t>(clear.begin() + 44, clear.end()));
}

TEST_F(soundSystemTest, PlayingAdvancesByThePulledFramesAndEnds) {
    soundSample* sample = theSoundSystem.loadSample(fixture("tone22s16.wav").c_str(), 0);
    ASSERT_NE(sample, nullptr);
    // A sample that was never played already counts as finished.
    EXPECT_TRUE(sample->isFinished());
    ASSERT_TRUE(sample->play(0.5f, false));
    EXPECT_EQ(volumeOf(sample->getBuffer()), -999);
    render(100);
    // The sample has the output's rate, so 100 pulled frames move it by 100 frames of 4 bytes.
    EXPECT_EQ(playCursor(sample->getBuffer()), 400u);
    EXPECT_FALSE(sample->isFinished());
    // Together with the first 100 this is 1103, the exact length of the sample.
    render(1003);
    EXPECT_TRUE(sample->isFinished());

    // Looping wraps, and stop rewinds.
    ASSERT_TRUE(sample->play(1.0f, true));
    EXPECT_EQ(volumeOf(sample->getBuffer()), 0);
    render(1500);
    EXPECT_FALSE(sample->isFinished());
    // 1500 frames are one full pass of 1103 and 397 more, so the cursor stands at 1588 bytes.
    EXPECT_EQ(playCursor(sample->getBuffer()), (1500u - 1103u) * 4);
    sample->stop();
    EXPECT_TRUE(sample->isFinished());
    EXPECT_EQ(playCursor(sample->getBuffer()), 0u);

    // The master volume takes effect the next time a volume is set.
    theSoundSystem.setMasterVolume(0.5f);
    // Changing the master leaves buffers that already have a volume as they are.
    EXPECT_EQ(volumeOf(sample->getBuffer()), 0);
    EXPECT_TRUE(sample->setVolume(0.5f));
    // 0.5 times the master of 0.5 is 0.25, hence 20 dB down.
    EXPECT_EQ(volumeOf(sample->getBuffer()), -1999);
}

TEST_F(soundSystemTest, OneShotsPlayOnDuplicatesThatUpdateFrees) {
    soundSample* sample = theSoundSystem.loadSample(fixture("tone22s16.wav").c_str(), 0);
    ASSERT_NE(sample, nullptr);
    // Each one-shot gets a buffer of its own, so two can overlap without cutting each other off.
    ASSERT_TRUE(sample->setVolumeAndPlayOneShot(0.25f));
    ASSERT_TRUE(sample->playOneShot());
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 2);
    // The sample's own buffer is left alone.
    EXPECT_TRUE(sample->isFinished());
    theSoundSystem.update();
    // An update frees only duplicates that have ended, and nothing has been rendered yet.
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 2);
    render(1103);
    theSoundSystem.update();
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 0);
    // The argument is an index into the loaded samples. There is one, so 1 and -1 are both out of
    // range and refused.
    EXPECT_TRUE(theSoundSystem.playLoadedSample(0));
    EXPECT_FALSE(theSoundSystem.playLoadedSample(1));
    EXPECT_FALSE(theSoundSystem.playLoadedSample(-1));
}

TEST_F(soundSystemTest, PositionalOneShotsStartOnlyInRange) {
    soundSample* sample = positionalSample(10.0f, 100.0f);
    ASSERT_NE(sample, nullptr);
    // Read and not assumed, because positions are multiplied by it. Dividing by h gives a chosen
    // scaled distance: 101 / h lands at 101.
    const float h = theSoundSystem.getHorizontalScale();
    // Distances are taken between scaled positions.
    EXPECT_TRUE(sample->playOneShotAt(99.0f / h + 50.0f, 0, 0));
    // Out of range isn't a failure: the call returned true but started nothing.
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 0);
    EXPECT_TRUE(sample->playOneShotAt(50.0f, 0, 0));
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 1);
    // A sample made without positional control cannot play at a place.
    soundSample* flat = theSoundSystem.loadSample(fixture("tone22s16.wav").c_str(), 0);
    ASSERT_NE(flat, nullptr);
    // Samples from loadSample have no positional control, so distances are refused as well.
    EXPECT_FALSE(flat->setDistances(1, 2));
    EXPECT_FALSE(flat->playOneShotAt(0, 0, 0));
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 1);
}

TEST_F(soundSystemTest, NineInstancesAtMostAndStoppedHandlesComeBackFirst) {
    soundSample* sample = positionalSample(10.0f, 1000.0f);
    ASSERT_NE(sample, nullptr);
    const float h = theSoundSystem.getHorizontalScale();
    // Handles are given out in order from kFirstInstanceHandle.
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(sample->acquireInstance(100.0f * float(i), 0, 0), kFirstInstanceHandle + i);
    // This zero means that all nine are taken, not that the place is too far away: the same
    // position succeeds below once a handle is free.
    EXPECT_EQ(sample->acquireInstance(2000.0f, 0, 0), 0u);

    // Placed at the scaled position, with the distances times the horizontal scale.
    sndVector at;
    float minimum = 0, maximum = 0;
    snd3DBuffer* third = sample->getInstance(kFirstInstanceHandle + 3)->get3D();
    ASSERT_TRUE(third->getPosition(at));
    EXPECT_FLOAT_EQ(at.x, 300.0f * h);
    ASSERT_TRUE(third->getMinDistance(minimum) && third->getMaxDistance(maximum));
    EXPECT_FLOAT_EQ(minimum, 10.0f * h);
    EXPECT_FLOAT_EQ(maximum, 1000.0f * h);

    sample->stopInstance(kFirstInstanceHandle + 3);
    // The second stop must change nothing. If it returned the handle to the free ones twice, the
    // call for 2100 below would get an instance that is already in use.
    sample->stopInstance(kFirstInstanceHandle + 3);
    EXPECT_EQ(sample->acquireInstance(2000.0f, 0, 0), kFirstInstanceHandle + 3);
    EXPECT_EQ(sample->acquireInstance(2100.0f, 0, 0), 0u);
    // The stopped instance was used again, so no tenth was made.
    EXPECT_EQ(sample->getInstanceCount(), 9);
}

TEST_F(soundSystemTest, InstancesAreRefusedOutOfRangeOrTooClose) {
    soundSample* sample = positionalSample(10.0f, 100.0f);
    ASSERT_NE(sample, nullptr);
    const float h = theSoundSystem.getHorizontalScale();
    EXPECT_EQ(sample->acquireInstance(101.0f / h, 0, 0), 0u);
    // The spacing is in scaled units, like the distances it is compared with.
    sample->setMinSpacing(5.0f);
    const uint32_t first = sample->acquireInstance(0, 0, 0);
    EXPECT_NE(first, 0u);
    // 4.9 scaled units away is too close, 5.1 is not.
    EXPECT_EQ(sample->acquireInstance(4.9f / h, 0, 0), 0u);
    // The z axis uses the horizontal scale, as x does.
    EXPECT_NE(sample->acquireInstance(0, 0, 5.1f / h), 0u);
    // A stopped instance no longer keeps others away.
    sample->stopInstance(first);
    // The new place is 1 unit from the stopped instance, which no longer counts, and just over 5.1
    // scaled units from the second one, which does.
    EXPECT_EQ(sample->acquireInstance(1.0f, 0, 0), first);
}

TEST_F(soundSystemTest, InstancesLoopFollowTheirObjectAndAreReleasedOutOfRange) {
    soundSample* sample = positionalSample(10.0f, 100.0f);
    ASSERT_NE(sample, nullptr);
    const float h = theSoundSystem.getHorizontalScale();
    // Not const, because moveInstance takes the handle by reference and may clear it.
    uint32_t handle = sample->acquireInstance(10.0f, 0, 0);
    ASSERT_NE(handle, 0u);
    sndBuffer* instance = sample->getInstance(handle);
    // Acquiring only places the instance; playInstance starts it.
    EXPECT_FALSE(playing(instance));
    ASSERT_TRUE(sample->playInstance(handle));
    uint32_t status = 0;
    ASSERT_TRUE(instance->getStatus(status));
    EXPECT_EQ(status, uint32_t(sndStatusPlaying | sndStatusLooping));
    EXPECT_EQ(instance->getPlayFlags() & sndPlayLooping, uint32_t(sndPlayLooping));

    EXPECT_TRUE(sample->moveInstance(handle, 20.0f, 0, 0, 0.25f));
    EXPECT_EQ(volumeOf(instance), -1999);
    sndVector at;
    ASSERT_TRUE(instance->get3D()->getPosition(at));
    EXPECT_FLOAT_EQ(at.x, 20.0f * h);
    // Still playing beyond the maximum distance: it stays (the device mutes it).
    EXPECT_TRUE(sample->moveInstance(handle, 200.0f / h, 0, 0, 0.25f));
    EXPECT_EQ(handle, kFirstInstanceHandle);
    // Once it no longer plays, it is released and the caller's handle cleared.
    sample->getInstance(handle)->stop();
    EXPECT_FALSE(sample->moveInstance(handle, 200.0f / h, 0, 0, 0.25f));
    EXPECT_EQ(handle, 0u);
    // The released handle is free again and is the first to be given out.
    EXPECT_EQ(sample->acquireInstance(0, 0, 0), kFirstInstanceHandle);

    // Handles that name no instance do nothing.
    uint32_t bogus = kFirstInstanceHandle + 7;
    // The handle is within the nine possible ones, but no instance was ever made for it.
    EXPECT_FALSE(sample->playInstance(bogus));
    EXPECT_FALSE(sample->moveInstance(bogus, 0, 0, 0, 1.0f));
    EXPECT_FALSE(sample->playInstance(0));
    sample->stopInstance(bogus);
}

TEST_F(soundSystemTest, TransientSamplesGoOnceFinishedAndClearTheirSlot) {
    ASSERT_TRUE(
        theSoundSystem.requireSample(&slot, fixture("tone22s16.wav").c_str(), 1, true, 1.0f));
    ASSERT_NE(slot, nullptr);
    // Kind 1 gives no positional control, even though the fourth argument is true.
    EXPECT_FALSE(slot->isPositional());
    soundSample* first = slot;
    // A filled slot is answered at once.
    EXPECT_TRUE(theSoundSystem.requireSample(&slot, "nothing.wav", 1, false, 1.0f));
    EXPECT_EQ(slot, first);
    // Played before the first update, since an unplayed sample also reports itself finished and
    // transient samples go once they are.
    ASSERT_TRUE(slot->play(1.0f, false));
    theSoundSystem.update();
    EXPECT_EQ(slot, first);
    render(1103);
    theSoundSystem.update();
    // The system keeps the slot's address and clears it when it deletes the sample. The slot must
    // therefore outlive the sample, and the copy in first must not be used from here on.
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(theSoundSystem.hasTransientSamples());
}

TEST_F(soundSystemTest, AMissingFileLeavesTheSlotEmptyForTheNextTry) {
    EXPECT_FALSE(theSoundSystem.requireSample(&slot, "missing.wav", 2, true, 1.0f));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(debugLines(), std::vector<std::string>{"failed to load missing.wav \n"});
    // loadSample says nothing about a missing file.
    EXPECT_EQ(theSoundSystem.loadSample("missing.wav", 0), nullptr);
    // Still the one line from requireSample.
    EXPECT_EQ(debugLines().size(), 1u);
    oxtest::writeBytes(dir / "missing.wav", oxtest::readBytes(fixture("tone11m16.wav")));
    // A failure isn't remembered, so the same name loads as soon as the file is there.
    EXPECT_TRUE(theSoundSystem.requireSample(&slot, "missing.wav", 2, true, 1.0f));
    EXPECT_NE(slot, nullptr);
}

TEST_F(soundSystemTest, ReleaseAllClearsEverySlotAndDeletesResidentSamples) {
    soundSample* resident = nullptr;
    soundSample* transient = nullptr;
    const std::string name = fixture("tone11m16.wav");
    // Kind 0 is resident too, so releaseAll deletes it. The transient one below is only cut off
    // from its slot while it plays.
    ASSERT_TRUE(theSoundSystem.requireSample(&resident, name.c_str(), 0, true, 1.0f));
    ASSERT_TRUE(theSoundSystem.requireSample(&transient, name.c_str(), 1, false, 1.0f));
    ASSERT_TRUE(transient->play(1.0f, false));
    theSoundSystem.releaseAll();
    EXPECT_EQ(resident, nullptr);
    // Both slots are locals, and the system must drop their addresses before they go out of scope.
    EXPECT_EQ(transient, nullptr);
    EXPECT_TRUE(theSoundSystem.getResidentSamples().empty());
    // The transient sample is still freed once it has finished.
    EXPECT_TRUE(theSoundSystem.hasTransientSamples());
    // The sample has half the output rate, so its 1103 frames take 2206 frames of output.
    render(2206);
    theSoundSystem.update();
    EXPECT_FALSE(theSoundSystem.hasTransientSamples());
}

TEST_F(soundSystemTest, ReleasingASampleClearsItsSlot) {
    ASSERT_TRUE(
        theSoundSystem.requireSample(&slot, fixture("tone11m16.wav").c_str(), 2, true, 1.0f));
    theSoundSystem.releaseSample(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(theSoundSystem.getResidentSamples().empty());
    // A null sample is ignored.
    theSoundSystem.releaseSample(nullptr);
}

TEST_F(soundSystemTest, SpeechPlaysAtTheSpeechVolumeAndIsFreedOnceDone) {
    theSoundSystem.setSpeechVolume(0.5f);
    ASSERT_TRUE(theSoundSystem.playSpeech(fixture("tone11m16.wav").c_str()));
    // Must stop here if the list is empty, because its first entry is used next. The pointer is
    // valid only until the update that frees the speech.
    ASSERT_EQ(theSoundSystem.getTransientSamples().size(), 1u);
    soundSample* speech = theSoundSystem.getTransientSamples()[0];
    // The speech volume of 0.5 applies by itself, with no volume passed in the call.
    EXPECT_EQ(volumeOf(speech->getBuffer()), -999);
    EXPECT_FALSE(speech->isFinished());
    EXPECT_FALSE(theSoundSystem.playSpeech("missing.wav"));
    render(2206);
    theSoundSystem.update();
    EXPECT_FALSE(theSoundSystem.hasTransientSamples());
    // A finished speech leaves the list of loaded samples as well as the transient one.
    EXPECT_TRUE(theSoundSystem.getLoadedSamples().empty());
}

TEST_F(soundSystemTest, QueuedSpeechPlaysOnTheLoaderThreadOneAtATime) {
    const std::string name = fixture("tone11m16.wav");
    ASSERT_TRUE(theSoundSystem.queueSpeech(name.c_str(), 0.25f));
    // The loader takes the entry, loads the file and starts it on its own thread, so the test has
    // to wait and can't check at once.
    ASSERT_TRUE(eventually([] { return theSoundSystem.isQueuedSpeechInFlight(); }));
    EXPECT_TRUE(theSoundSystem.isSpeechQueueEmpty());
    // Refused while the earlier speech is in flight, and nothing is queued.
    EXPECT_FALSE(theSoundSystem.queueSpeech(name.c_str(), 0.25f));
    EXPECT_TRUE(theSoundSystem.isSpeechQueueEmpty());
    // It plays at the queued volume: a quarter is 20 dB down.
    std::vector<int16_t> out(2 * 200);
    // Pulled directly and not through render, which throws the output away.
    theSoundSystem.getDevice()->render(out.data(), 200);
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    // The tone peaks at 0.8 of full scale, and 20 dB down is a factor of 0.1, so about 2621 is
    // expected. Five percent either way allows for sampling and for rounding in the volume.
    EXPECT_GT(peak, 0.8 * 32767 * 0.1 * 0.95);
    EXPECT_LT(peak, 0.8 * 32767 * 0.1 * 1.05);
    // Once it has ended the loader frees it, and the next speech is taken.
    render(2206);
    // No update is called here: the loader notices the end and frees the speech itself.
    ASSERT_TRUE(eventually([] { return !theSoundSystem.isQueuedSpeechInFlight(); }));
    EXPECT_TRUE(theSoundSystem.getLoadedSamples().empty());
    EXPECT_TRUE(theSoundSystem.queueSpeech(name.c_str(), 1.0f));
}

TEST_F(soundSystemTest, AQueuedMissingFileIsReportedAndDropped) {
    ASSERT_TRUE(theSoundSystem.queueSpeech("gone.wav", 1.0f));
    ASSERT_TRUE(eventually([] { return theSoundSystem.isSpeechQueueEmpty(); }));
    // Waited for separately, because the queue can be empty before the loader has tried the file
    // and reported it.
    ASSERT_TRUE(eventually([] { return !debugLines().empty(); }));
    EXPECT_EQ(debugLines()[0], "failed to load gone.wav \n");
    EXPECT_FALSE(theSoundSystem.isQueuedSpeechInFlight());
}

TEST_F(soundSystemTest, ShutdownStopsTheLoaderWithSpeechInFlight) {
    ASSERT_TRUE(theSoundSystem.queueSpeech(fixture("tone11m16.wav").c_str(), 1.0f));
    // Waits until the loader holds a playing sample, so that shutdown has both a running thread
    // and a sample to clean up.
    ASSERT_TRUE(eventually([] { return theSoundSystem.isQueuedSpeechInFlight(); }));
    theSoundSystem.shutdown();
    EXPECT_FALSE(theSoundSystem.isInitialised());
    EXPECT_FALSE(theSoundSystem.isQueuedSpeechInFlight());
    EXPECT_TRUE(theSoundSystem.getLoadedSamples().empty());
    // And a new start works as the first.
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    // Left queued on purpose: the fixture's shutdown must cope with it in whatever state it has
    // reached.
    EXPECT_TRUE(theSoundSystem.queueSpeech(fixture("tone11m16.wav").c_str(), 1.0f));
}

TEST_F(soundSystemTest, PauseStopsEverythingAndResumeRestartsOnlyInstances) {
    soundSample* sample = positionalSample(10.0f, 1000.0f);
    ASSERT_NE(sample, nullptr);
    const uint32_t handle = sample->acquireInstance(0, 0, 0);
    ASSERT_TRUE(sample->playInstance(handle));
    // The same sample now plays in three ways: as an instance, on its own buffer and as a
    // one-shot. Pausing treats each of them.
    ASSERT_TRUE(sample->play(1.0f, true));
    ASSERT_TRUE(sample->playOneShot());
    sndBuffer* instance = sample->getInstance(handle);
    render(300);
    theSoundSystem.pauseAll();
    EXPECT_FALSE(playing(instance));
    EXPECT_TRUE(sample->isFinished());
    // 300 frames of 4 bytes. Stopping keeps the instance's position.
    EXPECT_EQ(playCursor(instance), 1200u);
    // Output pulled during the pause must not move it.
    render(100);
    theSoundSystem.resumeAll();
    EXPECT_TRUE(playing(instance));
    EXPECT_EQ(playCursor(instance), 1200u);
    EXPECT_TRUE(sample->isFinished());
    theSoundSystem.update();
    // The one-shot was stopped by the pause and not resumed, so the update takes it for finished
    // and frees it.
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 0);
    render(1000);
    // Looping on past the end.
    EXPECT_TRUE(playing(instance));
    // 300 frames before the pause and 1000 after make 1300, one pass of 1103 and 197 more, or 788
    // bytes.
    EXPECT_EQ(playCursor(instance), (1300u - 1103u) * 4);
    // stopInstances stops what plays without freeing handles.
    theSoundSystem.stopInstances();
    EXPECT_FALSE(playing(instance));
    theSoundSystem.stopAll();
}

TEST_F(soundSystemTest, TheListenerFollowsTheCameraNode) {
    EXPECT_FALSE(theSoundSystem.updateListener(nullptr, 0.5f, 10, 10, 1, 1));
    oxCCamera camera;
    camera.setTranslation(oxCVector3d(100, 20, -50), OX_TRANSFORM_SET);
    // The first call gives the second a previous position to measure from. The last two arguments
    // are the horizontal and vertical scales.
    ASSERT_TRUE(theSoundSystem.updateListener(&camera, 0.5f, 10.0f, 3.0f, 0.1f, 2.0f));
    camera.setTranslation(oxCVector3d(110, 20, -50), OX_TRANSFORM_SET);
    ASSERT_TRUE(theSoundSystem.updateListener(&camera, 0.5f, 10.0f, 3.0f, 0.1f, 2.0f));
    sndListenerParams params;
    ASSERT_TRUE(theSoundSystem.getListener()->getAllParameters(params));
    EXPECT_NEAR(params.position.x, 11.0f, 1e-4f);
    // The vertical scale comes on top of the horizontal one: 20 * 0.1 * 2 = 4, while x is just 110
    // * 0.1 = 11.
    EXPECT_NEAR(params.position.y, 4.0f, 1e-4f);
    EXPECT_NEAR(params.position.z, -5.0f, 1e-4f);
    // The velocity is the step since the last frame.
    EXPECT_NEAR(params.velocity.x, 1.0f, 1e-4f);
    EXPECT_NEAR(params.velocity.y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(params.distanceFactor, 0.5f);
    EXPECT_FLOAT_EQ(params.dopplerFactor, 10.0f);
    EXPECT_FLOAT_EQ(params.rolloffFactor, 3.0f);
    EXPECT_FLOAT_EQ(theSoundSystem.getVerticalScale(), 2.0f);
}

TEST(soundSystemInert, WithoutADeviceEverythingIsSilentAndSaysSo) {
    sndSetOptions(sndOptions());
    // Depends on every earlier test having shut the global system down.
    ASSERT_FALSE(theSoundSystem.isInitialised());
    const std::string name = fixture("tone22s16.wav");
    EXPECT_EQ(theSoundSystem.loadSample(name.c_str(), 0), nullptr);
    soundSample* slot = nullptr;
    EXPECT_FALSE(theSoundSystem.requireSample(&slot, name.c_str(), 2, true, 1.0f));
    EXPECT_FALSE(theSoundSystem.playSpeech(name.c_str()));
    EXPECT_FALSE(theSoundSystem.queueSpeech(name.c_str(), 1.0f));
    oxCCamera camera;
    EXPECT_FALSE(theSoundSystem.updateListener(&camera, 0.5f, 10, 10, 1, 1));
    theSoundSystem.setMasterVolume(0.5f);
    // Without a device the setter does nothing, so the global stays at full volume.
    EXPECT_EQ(soundMasterVolume, 1.0f);
    theSoundSystem.update();
    theSoundSystem.pauseAll();
    theSoundSystem.resumeAll();
    oxCFile file;
    ASSERT_TRUE(file.open(name.c_str(), oxFILE_READ));
    // Built directly and not through the system, which would refuse. The object exists but holds
    // no buffer, and every call on it must cope with that.
    soundSample sample(file, 0, true, 1.0f);
    EXPECT_FALSE(sample.isLoaded());
    // Finished and not stuck playing, so code that waits for a sound to end goes on.
    EXPECT_TRUE(sample.isFinished());
    EXPECT_FALSE(sample.play(1.0f, false));
    EXPECT_EQ(sample.acquireInstance(0, 0, 0), 0u);
}

TEST(soundSystemInert, WithoutAnyAudioDriverInitFailsAndTheGameGoesOn) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because setenv may invalidate the pointer from getenv.
    const std::string keep = saved ? saved : "";
    // SDL picks its audio driver by this variable, and a name it doesn't know makes opening fail.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sndSetOptions(sndOptions());
    EXPECT_FALSE(theSoundSystem.init(nullptr));
    EXPECT_FALSE(soundSystemReady);
    EXPECT_EQ(theSoundSystem.loadSample(fixture("tone22s16.wav").c_str(), 0), nullptr);
    // Tells a variable that was unset from one that was empty, so that later tests see the
    // environment as it was.
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(soundSystemDriver, TheDummyDriverPlaysSamples) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = saved ? saved : "";
    // SDL's dummy driver takes sound at normal speed and discards it, so this runs the real output
    // path without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sndSetOptions(sndOptions());
    // Default options are in force, so the driver pulls the output and the test doesn't.
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    EXPECT_TRUE(soundSystemReady);
    soundSample* sample = theSoundSystem.loadSample(fixture("tone22s16.wav").c_str(), 0);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->play(1.0f, false));
    // 50 ms of sound ends at the real pace.
    EXPECT_TRUE(eventually([&] { return sample->isFinished(); }));
    // There is no fixture here to do it, and the next test may need a system that isn't running.
    theSoundSystem.shutdown();
    EXPECT_FALSE(soundSystemReady);
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
