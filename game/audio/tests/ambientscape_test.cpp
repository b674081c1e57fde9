// The ambient scape on the sound system in manual mode, with the game clock stepped by hand:
// one one-shot per random pause, the looping track and its restart, the volumes, missing files
// and the scape without sound.
#include "audio/ambientscape.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"

#include "helpers/testutil.h"
#include "oxrandom.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

std::string fixture(const char* name) {
    return std::string(JX_TEST_DATA_DIR) + "/" + name;
}

bool playing(soundSample* sample) {
    return sample && !sample->isFinished();
}

class ambientScapeTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        sndOptions options;
        options.manual = true;
        sndSetOptions(options);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        sfxRandom.setSeed(7);
        names = {fixture("tone22s16.wav"), fixture("tone11m16.wav"), fixture("tone11s8.wav"),
                 fixture("tone44s16.wav")};
    }
    void TearDown() override {
        theAmbientScape.stop();
        theAmbientScape.setVolume(1.0f);
        theSoundSystem.shutdown();
        sndSetOptions(sndOptions());
        TempDirTest::TearDown();
    }

    // Three one-shots and the given tracks.
    void setUpScape(std::vector<std::string> trackNames) {
        const char* shots[] = {names[0].c_str(), names[1].c_str(), names[2].c_str(), nullptr};
        std::vector<const char*> tracks;
        for (const std::string& name : trackNames)
            tracks.push_back(name.c_str());
        tracks.push_back(nullptr);
        theAmbientScape.setup(shots, tracks.data());
    }

    std::vector<std::string> names;
};

TEST_F(ambientScapeTest, OneOneShotStartsPerPauseAndNoneInBetween) {
    setUpScape({names[3]});
    ASSERT_EQ(theAmbientScape.getOneShots().size(), 3u);
    EXPECT_FLOAT_EQ(theAmbientScape.getMinimumDelay(), 6000.0f);
    EXPECT_FLOAT_EQ(theAmbientScape.getMaximumDelay(), 15000.0f);
    // The first update (the one right after setup) starts the timer and the loop only.
    theAmbientScape.update(0, true);
    EXPECT_EQ(theAmbientScape.getCurrentOneShot(), nullptr);
    EXPECT_TRUE(playing(theAmbientScape.getCurrentLoop()));
    int64_t deadline = theAmbientScape.getNextOneShotTime();
    EXPECT_GE(deadline, 6000);
    EXPECT_LE(deadline, 15000);

    // The next frame plays one; then one more on each expiry of the timer. A sound started in
    // an update is playing from its first byte right after it.
    int intervals = 1, starts = 0;
    for (int64_t now = 20; now <= 120000; now += 20) {
        theAmbientScape.update(now, false);
        const bool newInterval = theAmbientScape.getNextOneShotTime() != deadline;
        if (newInterval) {
            // It began only once the old one had run out.
            EXPECT_GT(now, deadline);
            const int64_t pause = theAmbientScape.getNextOneShotTime() - now;
            EXPECT_GE(pause, 6000);
            EXPECT_LE(pause, 15000);
            deadline = theAmbientScape.getNextOneShotTime();
            ++intervals;
        }
        soundSample* current = theAmbientScape.getCurrentOneShot();
        ASSERT_NE(current, nullptr);
        EXPECT_NE(std::find(theAmbientScape.getOneShots().begin(),
                            theAmbientScape.getOneShots().end(), current),
                  theAmbientScape.getOneShots().end());
        uint32_t cursor = 1, write = 0;
        ASSERT_TRUE(current->getBuffer()->getCurrentPosition(&cursor, &write));
        if (playing(current) && cursor == 0) {
            ++starts;
            EXPECT_TRUE(newInterval || now == 20) << "at " << now;
        }
        // 20 ms of output: the short sounds end long before the next expiry.
        std::vector<int16_t> out(2 * 441);
        theSoundSystem.getDevice()->render(out.data(), 441);
    }
    EXPECT_GE(intervals, 8);
    EXPECT_EQ(starts, intervals);
}

TEST_F(ambientScapeTest, RestartLoopStartsTheFirstTrackAgainFromItsStart) {
    setUpScape({names[3], names[0]});
    ASSERT_EQ(theAmbientScape.getTracks().size(), 2u);
    theAmbientScape.setVolume(0.5f);
    theAmbientScape.update(0, true);
    soundSample* first = theAmbientScape.getTracks()[0];
    ASSERT_EQ(theAmbientScape.getCurrentLoop(), first);
    std::vector<int16_t> out(2 * 300);
    theSoundSystem.getDevice()->render(out.data(), 300);
    uint32_t cursor = 0, write = 0;
    ASSERT_TRUE(first->getBuffer()->getCurrentPosition(&cursor, &write));
    EXPECT_GT(cursor, 0u);

    // The intro is skipped: everything stops, the loop starts over at the current volume.
    theSoundSystem.stopAll();
    theAmbientScape.setVolume(0.25f);
    theAmbientScape.restartLoop();
    theAmbientScape.update(20, false);
    EXPECT_EQ(theAmbientScape.getCurrentLoop(), first);
    EXPECT_TRUE(playing(first));
    ASSERT_TRUE(first->getBuffer()->getCurrentPosition(&cursor, &write));
    EXPECT_EQ(cursor, 0u);
    int32_t volume = 0;
    ASSERT_TRUE(first->getBuffer()->getVolume(volume));
    EXPECT_EQ(volume, -1999);
    // It loops.
    uint32_t status = 0;
    ASSERT_TRUE(first->getBuffer()->getStatus(status));
    EXPECT_TRUE(status & sndStatusLooping);
}

TEST_F(ambientScapeTest, AMasterVolumeChangeIsAppliedToTheTrack) {
    setUpScape({names[3]});
    theAmbientScape.setVolume(0.5f);
    theAmbientScape.update(0, true);
    sndBuffer* track = theAmbientScape.getCurrentLoop()->getBuffer();
    int32_t volume = 0;
    ASSERT_TRUE(track->getVolume(volume));
    EXPECT_EQ(volume, -999);
    theSoundSystem.setMasterVolume(0.5f);
    ASSERT_TRUE(track->getVolume(volume));
    EXPECT_EQ(volume, -999);
    theAmbientScape.applyVolume();
    ASSERT_TRUE(track->getVolume(volume));
    EXPECT_EQ(volume, -1999);
    // And through update as well.
    theSoundSystem.setMasterVolume(1.0f);
    theAmbientScape.update(20, false);
    ASSERT_TRUE(track->getVolume(volume));
    EXPECT_EQ(volume, -999);
    // The ambient volume is at most 1.
    theAmbientScape.setVolume(2.0f);
    EXPECT_FLOAT_EQ(theAmbientScape.getVolume(), 1.0f);
}

TEST_F(ambientScapeTest, MissingFilesAreSkippedAndWithoutTracksNoLoopPlays) {
    setUpScape({fixture("missing.wav"), names[3]});
    ASSERT_EQ(theAmbientScape.getTracks().size(), 1u);
    theAmbientScape.update(0, true);
    EXPECT_TRUE(playing(theAmbientScape.getCurrentLoop()));

    theAmbientScape.setup(nullptr, nullptr);
    EXPECT_TRUE(theSoundSystem.getLoadedSamples().empty());
    theAmbientScape.update(20, true);
    theAmbientScape.update(40, false);
    EXPECT_EQ(theAmbientScape.getCurrentLoop(), nullptr);
    EXPECT_EQ(theAmbientScape.getCurrentOneShot(), nullptr);
}

TEST_F(ambientScapeTest, StopReleasesEverySampleThroughTheSoundSystem) {
    setUpScape({names[3]});
    EXPECT_EQ(theSoundSystem.getLoadedSamples().size(), 4u);
    uint32_t flags = 0, bytes = 0;
    ASSERT_TRUE(theAmbientScape.getOneShots()[0]->getBuffer()->getCaps(flags, bytes));
    // The device adds that it mixes in software.
    const uint32_t asked = sndBufferCtrlVolume | sndBufferCtrlPositionNotify | sndBufferLocDefer;
    EXPECT_EQ(flags & ~uint32_t(sndBufferLocSoftware), asked);
    theAmbientScape.update(0, true);
    theAmbientScape.stop();
    EXPECT_TRUE(theSoundSystem.getLoadedSamples().empty());
    EXPECT_EQ(theAmbientScape.getCurrentLoop(), nullptr);
    EXPECT_TRUE(theAmbientScape.getTracks().empty());
}

TEST_F(ambientScapeTest, SamplesOfAnEarlierStartAreForgottenNotTouched) {
    setUpScape({names[3]});
    theAmbientScape.update(0, true);
    theSoundSystem.shutdown();
    // The sound system deleted them: nothing of the scape may reach them now.
    theAmbientScape.stop();
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    theAmbientScape.update(20, false);
    EXPECT_EQ(theAmbientScape.getCurrentLoop(), nullptr);
    EXPECT_TRUE(theAmbientScape.getTracks().empty());
}

// The scape and the variant picks draw only with a device, or more often with one; effects that
// show draw from oxRand, so sound must leave oxRand's sequence where it was.
TEST_F(ambientScapeTest, PlayingTheScapeAndPickingVariantsLeavesOxRandAlone) {
    oxSRand(11);
    const int first = oxRand();
    oxSRand(11);
    setUpScape({names[3]});
    int pauses = 0;
    theAmbientScape.update(0, true);
    for (int64_t now = 20, deadline = -1; now <= 60000; now += 20) {
        theAmbientScape.update(now, false);
        pauses += theAmbientScape.getNextOneShotTime() != deadline;
        deadline = theAmbientScape.getNextOneShotTime();
    }
    ASSERT_GE(pauses, 3);
    for (int32_t group : {0x8001, 0x8003})
        for (int i = 0; i < 20; ++i)
            resolveSfxId(group);
    EXPECT_EQ(oxRand(), first);
}

TEST(ambientScapeInert, WithoutSoundNothingLoadsOrPlays) {
    ASSERT_FALSE(theSoundSystem.isInitialised());
    // The scape a program starts with (a suite run before this one in the process used it).
    theAmbientScape = ambientScape{};
    const std::string track = fixture("tone22s16.wav");
    const char* tracks[] = {track.c_str(), nullptr};
    theAmbientScape.setup(tracks, tracks);
    EXPECT_TRUE(theAmbientScape.getTracks().empty());
    theAmbientScape.update(0, true);
    EXPECT_EQ(theAmbientScape.getCurrentLoop(), nullptr);
    EXPECT_EQ(theAmbientScape.getNextOneShotTime(), -1);
}

} // namespace
