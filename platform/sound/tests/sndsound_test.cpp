// Tests of the sound stand-in: the mixer's arithmetic as tables, buffers mixed in manual mode
// (cursors, volumes, looping, duplicates, rates, positional buffers and the listener), and
// devices on SDL's dummy driver and without any driver.
#include "sndmix.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The factor is 20 because the ratio is one of amplitudes, not of powers.
double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// The row at -9997 sits just above the floor and must still give a tiny gain, while -10000 and
// below must be silent. The row at 5 shows that a positive volume does not amplify.
TEST(sndMix, VolumeGainsAreTenToTheHundredthsOfADecibelOverTwoThousand) {
    const struct {
        int32_t volume;
        float gain;
    } cases[] = {
        {0, 1.0f},      {-600, 0.501187f}, {-1000, 0.316228f}, {-2000, 0.1f}, {-9997, 1.00346e-5f},
        {-10000, 0.0f}, {-20000, 0.0f},    {5, 1.0f}};
    // The tolerance is relative to the expected gain, with a small constant added so that the
    // silent rows, whose expected gain is 0, still have a usable bound.
    for (const auto& c : cases)
        EXPECT_NEAR(sndmix::volumeGain(c.volume), c.gain, c.gain * 1e-4f + 1e-9f) << c.volume;
}

TEST(sndMix, DistanceGainFallsTwentyLogTenOfTheRatioTimesTheRollOff) {
    const struct {
        float distance, min, max, rolloff;
        bool mute;
        double decibels; // expected attenuation; NAN: silent
    } cases[] = {
        {1, 2, 10, 1, false, 0},         // inside the minimum distance
        {2, 2, 10, 1, false, 0},         // at it
        {4, 2, 10, 1, false, -6.0206},   // twice the minimum
        {8, 2, 10, 1, false, -12.0412},  // four times
        {4, 2, 10, 2, false, -12.0412},  // twice, roll-off 2
        {4, 2, 10, 0, false, 0},         // roll-off 0 never attenuates
        {20, 2, 10, 1, false, -13.9794}, // beyond the maximum: held at the maximum's level
        {20, 2, 10, 1, true, NAN},       // beyond the maximum, muted
        {10, 2, 10, 1, true, -13.9794},  // at the maximum, still heard
    };
    for (const auto& c : cases) {
        const float g = sndmix::distanceGain(c.distance, c.min, c.max, c.rolloff, c.mute);
        // Silence has no finite decibel value (the logarithm of 0 is minus infinity), so muted
        // rows carry NAN as a marker and are compared with a gain of exactly 0.
        if (std::isnan(c.decibels))
            EXPECT_EQ(g, 0.0f) << c.distance;
        else
            EXPECT_NEAR(decibels(g), c.decibels, 1e-3) << c.distance << " " << c.rolloff;
    }
}

TEST(sndMix, PanFollowsTheListenersOrientation) {
    sndListenerParams facingZ; // front +z, top +y: right is +x
    sndListenerParams facingX;
    // Right is top × front: (0,1,0) × (1,0,0) = (0,0,-1). A source at z = -5 is therefore hard
    // right for this listener but straight behind for the other.
    facingX.front = {1, 0, 0}; // right is -z
    const struct {
        const sndListenerParams* listener;
        sndVector source;
        float left, right;
    } cases[] = {
        {&facingZ, {0, 0, 5}, 1, 1},         // ahead
        {&facingZ, {0, 0, -5}, 1, 1},        // behind
        {&facingZ, {5, 0, 0}, 0, 1},         // hard right
        {&facingZ, {-5, 0, 0}, 1, 0},        // hard left
        {&facingZ, {5, 0, 5}, 0.541196f, 1}, // half right: sqrt(1 - 0.7071)
        {&facingX, {0, 0, -5}, 0, 1},        // right of a listener facing +x
        {&facingZ, {0, 0, 0}, 1, 1},         // at the listener
    };
    for (const auto& c : cases) {
        // Starts from -1, a gain panGains cannot produce, so an output left unwritten would fail
        // the comparison.
        float left = -1, right = -1;
        sndmix::panGains(*c.listener, c.source, left, right);
        EXPECT_NEAR(left, c.left, 1e-4f) << c.source.x << "," << c.source.z;
        EXPECT_NEAR(right, c.right, 1e-4f) << c.source.x << "," << c.source.z;
    }
}

TEST(sndMix, DopplerPitchIsHeldToHalfAndDouble) {
    sndListenerParams l;
    const sndVector ahead{0, 0, 100};
    EXPECT_FLOAT_EQ(sndmix::dopplerPitch(l, ahead), 1.0f);
    l.velocity = {0, 0, 34.3f}; // toward the source at a tenth of the speed of sound
    EXPECT_NEAR(sndmix::dopplerPitch(l, ahead), 1.1f, 1e-5f);
    l.velocity = {0, 0, -34.3f};
    EXPECT_NEAR(sndmix::dopplerPitch(l, ahead), 0.9f, 1e-5f);
    // Without the clamp this would be (343 + 10000) / 343, about 30.
    l.velocity = {0, 0, 10000};
    EXPECT_EQ(sndmix::dopplerPitch(l, ahead), sndmix::kMaxPitch);
    // Here the unclamped result is negative, about -28, which would mean playing backwards; the
    // lower bound turns it into half pitch.
    l.velocity = {0, 0, -10000};
    EXPECT_EQ(sndmix::dopplerPitch(l, ahead), sndmix::kMinPitch);
    // The velocity is still -10000, so a pitch of 1 shows that a zero factor switches the effect
    // off entirely.
    l.dopplerFactor = 0;
    EXPECT_EQ(sndmix::dopplerPitch(l, ahead), 1.0f);
}

TEST(sndMix, TheSumSaturatesToSixteenBits) {
    // The first two values overflow on either side, the next two lie at the limits, and the last
    // two are ties that round to the even neighbour, which assumes the default floating-point
    // rounding mode.
    const float acc[] = {40000.0f, -40000.0f, 32767.4f, -32768.0f, 1.5f, -2.5f};
    int16_t out[6];
    sndmix::saturate(acc, out, 6);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 2);
    EXPECT_EQ(out[5], -2);
}

// Derives the dependent fields so that the format is consistent: 2 channels, 22050 Hz and 16 bits
// give a blockAlign of 4 and 88200 bytes per second. The format tag keeps its default, PCM.
sndFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    sndFormat f;
    f.channels = channels;
    f.samplesPerSecond = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSecond = rate * f.blockAlign;
    return f;
}

// A device in manual mode at 22050 Hz.
class ManualDevice : public testing::Test {
  protected:
    void SetUp() override {
        // The options are process-wide and apply to devices made afterwards, so they must be set
        // before create.
        sndSetOptions({true, 0});
        device = sndDevice::create();
        ASSERT_NE(device, nullptr) << sndLastError();
        ASSERT_TRUE(device->isManual());
    }
    // Releases the tracked buffers before their device, then restores the default options so that
    // manual mode does not leak into tests that run later in the same process.
    void TearDown() override {
        for (sndBuffer* b : buffers)
            b->release();
        device->release();
        sndSetOptions({});
    }

    // Hands a buffer over to TearDown for release and passes it through unchanged. Null is passed
    // through but not stored, so a refused creation can be checked by the test and is never
    // released.
    sndBuffer* track(sndBuffer* b) {
        if (b)
            buffers.push_back(b);
        return b;
    }

    // A 16-bit buffer holding the samples (interleaved when stereo).
    sndBuffer* make(const std::vector<int16_t>& samples, uint16_t channels = 1,
                    uint32_t rate = 22050, uint32_t flags = sndBufferCtrlVolume) {
        const sndFormat f = pcm(channels, rate, 16);
        // Two bytes per sample whatever the channel count, since stereo samples arrive already
        // interleaved.
        const uint32_t bytes = uint32_t(samples.size() * 2);
        sndBuffer* b = track(device->createBuffer(flags, bytes, &f));
        if (!b)
            return nullptr;
        void* p = nullptr;
        uint32_t n = 0;
        // The entire-buffer flag overrides the zero offset and size. The whole buffer starts at
        // byte 0 and cannot wrap, so no second piece is asked for.
        EXPECT_TRUE(b->lock(0, 0, &p, &n, nullptr, nullptr, sndLockEntireBuffer));
        EXPECT_EQ(n, bytes);
        std::memcpy(p, samples.data(), bytes);
        b->unlock(p, n, nullptr, 0);
        return b;
    }

    // Renders the next frames and returns them as interleaved stereo, two values per frame. Each
    // call moves every playing buffer on, so the order of pulls within a test matters.
    std::vector<int16_t> pull(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_EQ(device->render(out.data(), frames), frames);
        return out;
    }

    sndDevice* device = nullptr;
    std::vector<sndBuffer*> buffers;
};

TEST_F(ManualDevice, AOneShotPlaysItsSamplesOnceAndStops) {
    sndBuffer* b = make({100, 200, 300, 400});
    ASSERT_TRUE(b->play(0));
    uint32_t status = 0;
    ASSERT_TRUE(b->getStatus(status));
    EXPECT_EQ(status, sndStatusPlaying);
    // Two frames more than the buffer holds: the rest of the output must be silence, not a repeat
    // or old data.
    const std::vector<int16_t> out = pull(6);
    EXPECT_EQ(out, (std::vector<int16_t>{100, 100, 200, 200, 300, 300, 400, 400, 0, 0, 0, 0}));
    ASSERT_TRUE(b->getStatus(status));
    EXPECT_EQ(status, 0u);
    // Preset to something other than 0, so the check below proves that the call wrote the cursor.
    uint32_t play = 99;
    ASSERT_TRUE(b->getCurrentPosition(&play, nullptr));
    EXPECT_EQ(play, 0u); // a finished one-shot is back at its start
}

TEST_F(ManualDevice, CursorsAdvanceByThePulledFrames) {
    std::vector<int16_t> samples(4410 * 2, 1000); // a tenth of a second of stereo
    sndBuffer* b = make(samples, 2);
    ASSERT_TRUE(b->play(sndPlayLooping));
    const int pulls[] = {1, 7, 441, 2000};
    uint32_t expected = 0;
    for (int frames : pulls) {
        pull(frames);
        // Cursors count bytes, 4 per stereo frame, so the four pulls should leave the play cursor
        // at 4, 32, 1796 and 9796.
        expected = (expected + uint32_t(frames) * 4) % uint32_t(samples.size() * 2);
        uint32_t play = 0, write = 0;
        ASSERT_TRUE(b->getCurrentPosition(&play, &write));
        // 220 frames is 22050 / 100 in whole frames, or 880 bytes.
        EXPECT_EQ(play, expected) << frames;
        // The write cursor keeps a hundredth of a second ahead.
        EXPECT_EQ(write, (expected + 220 * 4) % uint32_t(samples.size() * 2)) << frames;
    }
    uint32_t status = 0;
    ASSERT_TRUE(b->getStatus(status));
    EXPECT_EQ(status, sndStatusPlaying | sndStatusLooping);
}

TEST_F(ManualDevice, StopKeepsThePositionAndPlayGoesOnFromIt) {
    sndBuffer* b = make({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(b->play(0));
    pull(2);
    ASSERT_TRUE(b->stop());
    // Pulling while stopped must give silence and must also leave the cursor alone, which the next
    // check shows.
    EXPECT_EQ(pull(2), (std::vector<int16_t>{0, 0, 0, 0}));
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(b->getCurrentPosition(&play, &write));
    // Two mono 16-bit frames were played, so the cursor is at byte 4.
    EXPECT_EQ(play, 4u);
    EXPECT_EQ(write, play); // stopped: nothing is ahead
    ASSERT_TRUE(b->play(0));
    EXPECT_EQ(pull(2), (std::vector<int16_t>{3, 3, 4, 4}));
    // The buffer is still playing here, with two frames left. Byte 2 is the second frame, so the
    // next pull gives 2 instead of 5.
    ASSERT_TRUE(b->setCurrentPosition(2));
    EXPECT_EQ(pull(1), (std::vector<int16_t>{2, 2}));
    // The six samples take 12 bytes, so the size itself is already out of range; the last valid
    // byte is 11.
    EXPECT_FALSE(b->setCurrentPosition(12)); // past the end
}

TEST_F(ManualDevice, ALoopWrapsWithoutAGap) {
    sndBuffer* b = make({10, 20, 30});
    ASSERT_TRUE(b->play(sndPlayLooping));
    // Seven frames over a three-frame loop cross the end twice within a single render call.
    const std::vector<int16_t> out = pull(7);
    EXPECT_EQ(out, (std::vector<int16_t>{10, 10, 20, 20, 30, 30, 10, 10, 20, 20, 30, 30, 10, 10}));
}

TEST_F(ManualDevice, VolumesScaleAndTheSumSaturates) {
    sndBuffer* a = make({20000, 20000});
    sndBuffer* b = make({20000, -10000});
    ASSERT_TRUE(a->setVolume(-600)); // about half
    int32_t v = 0;
    ASSERT_TRUE(a->getVolume(v));
    EXPECT_EQ(v, -600);
    a->play(0);
    // 20000 × 0.501187 is 10023.7, rounded to 10024.
    EXPECT_EQ(pull(1), (std::vector<int16_t>{10024, 10024}));
    a->setVolume(0);
    // The first buffer has one frame left and goes on from it, at full volume now, while the
    // second starts at its first frame. Both frames hold 20000.
    a->play(0);
    b->play(0);
    // 20000 + 20000 saturates; 20000 - 10000 does not.
    EXPECT_EQ(pull(1), (std::vector<int16_t>{32767, 32767}));
    EXPECT_FALSE(a->setVolume(1));
    EXPECT_FALSE(a->setVolume(-10001));
    sndBuffer* fixed = make({1}, 1, 22050, 0);
    EXPECT_FALSE(fixed->setVolume(-100)); // no volume control asked for
}

TEST_F(ManualDevice, DuplicatesShareTheDataButNotTheCursor) {
    sndBuffer* original = make({1, 2, 3, 4});
    sndBuffer* copy = track(device->duplicateBuffer(original));
    ASSERT_NE(copy, nullptr);
    original->play(0);
    pull(2);
    // The copy starts at its own beginning, and sees a change made through the original.
    void* p = nullptr;
    uint32_t n = 0;
    // Two bytes at offset 0 cover just the first sample, which the original has already played and
    // the copy has not.
    ASSERT_TRUE(original->lock(0, 2, &p, &n, nullptr, nullptr, 0));
    static_cast<int16_t*>(p)[0] = 500;
    original->unlock(p, n, nullptr, 0);
    // The original still has two frames left; stopping it keeps them out of the copy's output.
    original->stop();
    copy->play(0);
    EXPECT_EQ(pull(2), (std::vector<int16_t>{500, 500, 2, 2}));
    uint32_t play = 0;
    original->getCurrentPosition(&play, nullptr);
    // The original's cursor stays where its own two frames left it, although the copy has since
    // played two as well.
    EXPECT_EQ(play, 4u);
}

TEST_F(ManualDevice, BuffersAreResampledFromTheirOwnRate) {
    // 11025 Hz plays every sample twice at 22050, the second step halfway to the next.
    sndBuffer* slow = make({0, 1000, 2000}, 1, 11025);
    // The position moves half a source frame per output frame: 0, 0.5, 1, 1.5, 2, 2.5. At 2.5
    // there is no next frame, so the last sample blends with itself and gives 2000 again. Six
    // frames finish the buffer, which leaves the next one to be heard alone.
    slow->play(0);
    EXPECT_EQ(pull(6), (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000,
                                             2000, 2000}));
    // 44100 Hz plays every second sample.
    sndBuffer* fast = make({0, 1, 2, 3, 4, 5, 6, 7}, 1, 44100);
    fast->play(0);
    // The position moves two source frames at a time, through 0, 2, 4 and 6, and lands on 8, the
    // end. The buffer must therefore report itself stopped right after this pull, without a
    // further one.
    EXPECT_EQ(pull(4), (std::vector<int16_t>{0, 0, 2, 2, 4, 4, 6, 6}));
    uint32_t status = 0;
    fast->getStatus(status);
    EXPECT_EQ(status, 0u);
}

TEST_F(ManualDevice, EightBitSamplesAreUnsigned) {
    const sndFormat f = pcm(1, 22050, 8);
    sndBuffer* b = track(device->createBuffer(sndBufferCtrlVolume, 3, &f));
    ASSERT_NE(b, nullptr);
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_TRUE(b->lock(0, 3, &p, &n, nullptr, nullptr, 0));
    // Middle, highest and lowest value. The highest gives (255 - 128) × 256 = 32512, not 32767,
    // because the unsigned range has one step fewer above its middle than below.
    const uint8_t bytes[] = {128, 255, 0};
    std::memcpy(p, bytes, 3);
    b->play(0);
    EXPECT_EQ(pull(3), (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768}));
}

TEST_F(ManualDevice, LocksWrapInTwoPieces) {
    sndBuffer* b = make(std::vector<int16_t>(8, 0));
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // Of the 16 bytes, 4 remain after offset 12, so the other 4 of the 8 come from the start of
    // the buffer.
    ASSERT_TRUE(b->lock(12, 8, &first, &firstBytes, &second, &secondBytes, 0));
    EXPECT_EQ(firstBytes, 4u);
    EXPECT_EQ(secondBytes, 4u);
    // The second piece begins at byte 0, so the distance between the pointers equals the offset
    // asked for.
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 12);
    // A wrapping range without room for the second piece, a range past the size, an offset
    // past the end: refused.
    EXPECT_FALSE(b->lock(12, 8, &first, &firstBytes, nullptr, nullptr, 0));
    EXPECT_FALSE(b->lock(0, 17, &first, &firstBytes, &second, &secondBytes, 0));
    EXPECT_FALSE(b->lock(16, 1, &first, &firstBytes, &second, &secondBytes, 0));
}

// Apart from the value under test, each description is meant to be acceptable, with a size that
// makes whole frames, so that a refusal can be traced to a single cause.
TEST_F(ManualDevice, BadDescriptionsAreRefused) {
    sndFormat f = pcm(1, 22050, 16);
    EXPECT_EQ(device->createBuffer(0, 3, &f), nullptr); // half a frame
    EXPECT_EQ(device->createBuffer(0, 0, &f), nullptr);
    EXPECT_EQ(device->createBuffer(0, 4, nullptr), nullptr);
    // Only the bit depth changes; blockAlign stays 2, and 6 bytes remain a whole number of frames.
    f.bitsPerSample = 24;
    EXPECT_EQ(device->createBuffer(0, 6, &f), nullptr);
    // Three channels of 16 bits make a 6-byte frame, so the size is exactly one frame and the
    // channel count is what must be refused.
    f = pcm(3, 22050, 16);
    EXPECT_EQ(device->createBuffer(0, 6, &f), nullptr);
    f = pcm(1, 0, 16);
    EXPECT_EQ(device->createBuffer(0, 2, &f), nullptr);
    f = pcm(1, 22050, 16);
    f.formatTag = 2;
    EXPECT_EQ(device->createBuffer(0, 2, &f), nullptr);
    // The primary buffer takes neither size nor format, the same arguments that are refused for a
    // secondary buffer.
    sndBuffer* primary = track(device->createBuffer(sndBufferPrimary, 0, nullptr));
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(device->createBuffer(sndBufferPrimary, 0, nullptr), nullptr); // only one
    // The primary buffer holds no sample data of its own to share, so it cannot be duplicated.
    EXPECT_EQ(device->duplicateBuffer(primary), nullptr);
    EXPECT_EQ(primary->getListener(), nullptr); // made without 3-D
    EXPECT_STRNE(sndLastError(), "");
}

TEST_F(ManualDevice, ThePrimaryFormatSetsTheOutputRate) {
    sndBuffer* primary = track(device->createBuffer(sndBufferPrimary, 0, nullptr));
    // Must come before the pull: the output rate decides how far each output frame moves through a
    // buffer.
    ASSERT_TRUE(primary->setFormat(pcm(2, 11025, 16)));
    sndCaps caps;
    ASSERT_TRUE(device->getCaps(caps));
    EXPECT_EQ(caps.outputRate, 11025u);
    // A 22050 Hz buffer now plays every second sample.
    sndBuffer* b = make({1, 2, 3, 4});
    b->play(0);
    // 22050 / 11025 makes a step of two source frames, so the samples 2 and 4 are skipped.
    EXPECT_EQ(pull(2), (std::vector<int16_t>{1, 1, 3, 3}));
}

TEST_F(ManualDevice, TheHardwareMixingCountIsWhatTheOptionsSay) {
    sndCaps caps;
    ASSERT_TRUE(device->getCaps(caps));
    EXPECT_EQ(caps.hardwareMixingBuffers, 0u);
    // Still manual, so the second device opens no audio output either; TearDown resets these
    // options afterwards.
    sndSetOptions({true, 1});
    sndDevice* other = sndDevice::create();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->getCaps(caps));
    EXPECT_EQ(caps.hardwareMixingBuffers, 1u);
    // Only buffers are tracked by the fixture, so a device made inside a test has to be released
    // there.
    other->release();
}

TEST_F(ManualDevice, PositionalBuffersFollowTheListener) {
    sndBuffer* primary =
        track(device->createBuffer(sndBufferPrimary | sndBufferCtrl3D, 0, nullptr));
    sndListener* listener = primary->getListener();
    ASSERT_NE(listener, nullptr);
    // Every sample has the same value, so each output is 16000 times the gain wherever the loop's
    // cursor happens to be.
    sndBuffer* b = make(std::vector<int16_t>(64, 16000), 1, 22050,
                        sndBufferCtrlVolume | sndBufferCtrl3D | sndBufferMute3DAtMaxDistance);
    snd3DBuffer* p = b->get3D();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->setMinDistance(2, sndApplyImmediate));
    ASSERT_TRUE(p->setMaxDistance(10, sndApplyImmediate));
    b->play(sndPlayLooping);
    // At distance 4 the gain is 2 / 4, or 0.5. To the right the left gain is the square root of 1
    // - 1, which is 0, and the right gain is capped at 1, so distance alone brings it to 8000.
    const struct {
        sndVector at;
        int16_t left, right;
    } cases[] = {
        {{0, 0, 2}, 16000, 16000}, // at the minimum distance, ahead
        {{0, 0, 4}, 8000, 8000},   // twice as far: half
        {{0, 0, 11}, 0, 0},        // beyond the maximum: muted
        {{4, 0, 0}, 0, 8000},      // to the right
    };
    for (const auto& c : cases) {
        // The new position is applied at once and must be heard in the very next frame.
        ASSERT_TRUE(p->setPosition(c.at.x, c.at.y, c.at.z, sndApplyImmediate));
        const std::vector<int16_t> out = pull(1);
        EXPECT_EQ(out[0], c.left) << c.at.x << "," << c.at.z;
        EXPECT_EQ(out[1], c.right) << c.at.x << "," << c.at.z;
    }
    EXPECT_EQ(make({1}, 1)->get3D(), nullptr); // not made positional
}

TEST_F(ManualDevice, DeferredSettingsWaitForTheCommit) {
    sndBuffer* primary =
        track(device->createBuffer(sndBufferPrimary | sndBufferCtrl3D, 0, nullptr));
    sndListener* listener = primary->getListener();
    sndBuffer* b =
        make(std::vector<int16_t>(64, 16000), 1, 22050, sndBufferCtrlVolume | sndBufferCtrl3D);
    snd3DBuffer* p = b->get3D();
    p->setMinDistance(1, sndApplyImmediate);
    p->setPosition(0, 0, 1, sndApplyImmediate);
    b->play(sndPlayLooping);
    sndListenerParams params;
    ASSERT_TRUE(listener->getAllParameters(params));
    params.position = {0, 0, -1}; // two units from the source
    ASSERT_TRUE(listener->setAllParameters(params, sndApplyDeferred));
    ASSERT_TRUE(p->setPosition(0, 0, 3, sndApplyDeferred)); // four
    // With both changes pending, the source is still one unit away, at its minimum distance, and
    // plays at full level.
    EXPECT_EQ(pull(1)[0], 16000);
    // A commit through the listener must also apply the buffer's pending position. The source at 3
    // and the listener at -1 are then 4 units apart, and a minimum distance of 1 gives a quarter
    // of 16000. Applying only one of the two changes would give a different level.
    ASSERT_TRUE(listener->commitDeferredSettings());
    EXPECT_EQ(pull(1)[0], 4000);
    sndVector at;
    p->getPosition(at);
    EXPECT_EQ(at.z, 3.0f);
    // A single NaN coordinate is enough to have the whole set refused.
    params.position.x = NAN;
    EXPECT_FALSE(listener->setAllParameters(params, sndApplyImmediate));
    EXPECT_FALSE(p->setMinDistance(0, sndApplyImmediate));
}

TEST_F(ManualDevice, AStereoPositionalBufferIsHeardAsMono) {
    sndBuffer* b = make({1000, 3000, 1000, 3000}, 2, 22050, sndBufferCtrlVolume | sndBufferCtrl3D);
    b->get3D()->setPosition(0, 0, 0.5f, sndApplyImmediate);
    b->play(0);
    // The mean of 1000 and 3000 reaches both channels. The source lies straight ahead, so panning
    // changes nothing, and the expected level relies on half a unit being within the default
    // minimum distance.
    EXPECT_EQ(pull(1), (std::vector<int16_t>{2000, 2000}));
}

TEST(sndDevice, TheDummyDriverPlaysAtTheRealPace) {
    // These tests do not use the fixture, so they choose the default, non-manual options
    // themselves and release what they create.
    sndSetOptions({});
    sndDevice* device = sndDevice::create();
    ASSERT_NE(device, nullptr) << sndLastError();
    EXPECT_FALSE(device->isManual());
    sndCaps caps;
    device->getCaps(caps);
    EXPECT_GT(caps.outputRate, 0u);
    int16_t none[2];
    // One frame of stereo is two samples, the size of the array above, though nothing is expected
    // to be written.
    EXPECT_EQ(device->render(none, 1), 0); // not manual
    const sndFormat f = pcm(1, 22050, 16);
    sndBuffer* b = device->createBuffer(sndBufferCtrlVolume, 22050 * 2, &f);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->play(sndPlayLooping));
    uint32_t play = 0;
    // The mixer runs on another thread, so the test polls instead of assuming a delay: it stops at
    // the first cursor movement and gives up after about three seconds (300 × 10 ms).
    for (int i = 0; i < 300 && play == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->getCurrentPosition(&play, nullptr);
    }
    EXPECT_GT(play, 0u);
    b->release();
    device->release();
}

TEST(sndDevice, WithoutADriverCreationFailsWithAReason) {
    sndSetOptions({});
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because a later setenv may invalidate the pointer returned by getenv. After this
    // point that pointer is only tested for null, to tell an unset variable from a set one.
    const std::string keep = saved ? saved : "";
    // SDL takes the name of its audio driver from this variable, so an unknown name leaves it with
    // nothing to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sndDevice* device = sndDevice::create();
    // The environment is shared by the whole process, so it is put back before any check, and a
    // variable that was unset becomes unset again.
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(device, nullptr);
    EXPECT_NE(std::string(sndLastError()).find("no audio"), std::string::npos) << sndLastError();
}

} // namespace
