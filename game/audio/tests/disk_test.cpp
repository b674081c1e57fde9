// Levels of what the sound system plays, captured through SDL's disk driver at the real pace
// and measured by `sox … stats`: the volume conversion, a loop's seam, and a positional source's
// distance roll-off and muting beyond its maximum distance.
#include "audio/soundsystem.h"

#include "helpers/testutil.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "oxlockstep.h"

namespace {

// One column of `sox stats` per line name (the left channel).
using Stats = std::map<std::string, double>;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[512];
        size_t n = 0;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

class diskCapture : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_EQ(std::system("sox -n -r 22050 -c 1 -b 16 sine.wav synth 1 sine 450 vol 0.5"), 0);
        // 2205 frames hold 45 whole periods of 450 Hz: a seamless loop.
        ASSERT_EQ(std::system("sox -n -r 22050 -c 1 -b 16 loop.wav synth 2205s sine 450 vol 0.5"),
                  0);
        saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        sndSetOptions(sndOptions());
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        sndCaps caps;
        ASSERT_TRUE(theSoundSystem.getDevice()->getCaps(caps));
        rate = caps.outputRate;
    }
    void TearDown() override {
        theSoundSystem.shutdown();
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        TempDirTest::TearDown();
    }

    // The output's frames so far, and the first that is not silent (-1: none yet).
    long capturedFrames(long& firstSound) {
        const std::string bytes = oxtest::readBytes(dir / "out.raw");
        const long frames = long(bytes.size() / 4);
        firstSound = -1;
        for (long f = 0; f < frames && firstSound < 0; ++f)
            if (std::memcmp(bytes.data() + f * 4, "\0\0\0\0", 4) != 0)
                firstSound = f;
        return frames;
    }

    // Lets the output run until 0.4 s of it follow the first sound (on a busy machine the
    // sound may start late: the driver writes silence meanwhile), or for 1 s when nothing
    // sounds; closes the device and measures 0.3 s from 0.05 s after the first sound (from
    // 0.2 s on when silent).
    Stats capture() {
        long firstSound = -1;
        for (int waited = 0; waited < 10000; waited += 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const long frames = capturedFrames(firstSound);
            if (firstSound >= 0 ? frames >= firstSound + long(rate) * 2 / 5
                                : waited >= 1000 && frames >= long(rate) / 2)
                break;
        }
        theSoundSystem.shutdown();
        const double start = firstSound >= 0 ? double(firstSound) / rate + 0.05 : 0.2;
        const std::string text = run("sox -t raw -r " + std::to_string(rate) +
                                     " -e signed-integer -b 16 -c 2 out.raw -n trim " +
                                     std::to_string(start) + " 0.3 stats 2>&1");
        Stats stats;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // "Pk lev dB      -3.04     -3.04     -3.04": name, overall, left, right.
            const size_t at = line.find_first_of("-0123456789", 12);
            if (at == std::string::npos || line.size() < 12)
                continue;
            std::string name = line.substr(0, 12);
            name.erase(name.find_last_not_of(' ') + 1);
            std::istringstream values(line.substr(12));
            std::string overall, left;
            values >> overall >> left;
            stats[name] = std::strtod(left.c_str(), nullptr);
        }
        EXPECT_TRUE(stats.count("RMS lev dB")) << text;
        return stats;
    }

    std::string saved;
    uint32_t rate = 22050;
};

TEST_F(diskCapture, HalfTheVolumeIsTenDecibelsDown) {
    soundSample* sample = theSoundSystem.loadSample("sine.wav", 0);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->play(1.0f, true));
    const Stats full = capture();
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    sample = theSoundSystem.loadSample("sine.wav", 0);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->play(0.5f, true));
    const Stats half = capture();
    // The sine was written at half scale: -6 dB peak, -9 dB RMS.
    EXPECT_NEAR(full.at("RMS lev dB"), -9.03, 0.2);
    EXPECT_NEAR(full.at("RMS lev dB") - half.at("RMS lev dB"), 10.0, 0.1);
}

TEST_F(diskCapture, ALoopHasNoGapAtItsSeam) {
    soundSample* sample = theSoundSystem.loadSample("loop.wav", 0);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->play(1.0f, true));
    const Stats loop = capture();
    // Three seams a window: a gap would pull the quietest 50 ms window down and raise the
    // crest factor above a pure sine's.
    EXPECT_NEAR(loop.at("RMS lev dB"), -9.03, 0.2);
    EXPECT_NEAR(loop.at("RMS Tr dB"), loop.at("RMS lev dB"), 0.1);
    EXPECT_NEAR(loop.at("Crest factor"), std::sqrt(2.0), 0.02);
}

TEST_F(diskCapture, DistanceRollsOffAndBeyondTheMaximumIsSilence) {
    // Straight ahead of the listener, so both channels hear it alike; roll-off factor 1.
    soundSample* slot = nullptr;
    const struct Case {
        float distance; // world units; minimum 10, maximum 30
        double expectedDb;
    } cases[] = {{5.0f, 0.0}, {10.0f, 0.0}, {20.0f, -6.02}, {40.0f, -INFINITY}};
    double reference = 0.0;
    for (const Case& c : cases) {
        if (!theSoundSystem.isInitialised()) {
            ASSERT_TRUE(theSoundSystem.init(nullptr));
        }
        ASSERT_TRUE(theSoundSystem.requireSample(&slot, "sine.wav", 2, true, 1.0f));
        ASSERT_TRUE(slot->setDistances(10.0f, 30.0f));
        uint32_t handle = slot->acquireInstance(0, 0, c.distance);
        ASSERT_NE(handle, 0u) << c.distance;
        ASSERT_TRUE(slot->playInstance(handle));
        const Stats stats = capture();
        EXPECT_EQ(slot, nullptr); // cleared by the shutdown
        if (c.distance == 5.0f) {
            reference = stats.at("RMS lev dB");
            EXPECT_NEAR(reference, -9.03, 0.2);
        } else if (std::isinf(c.expectedDb)) {
            EXPECT_TRUE(std::isinf(stats.at("RMS lev dB"))) << stats.at("RMS lev dB");
        } else {
            EXPECT_NEAR(stats.at("RMS lev dB") - reference, c.expectedDb, 0.1) << c.distance;
        }
    }
}

} // namespace
