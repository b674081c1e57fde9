// The table's playing state on the sound system in manual mode: a row played and owning its
// channel, the speech channels, mission speech played at once or queued until speech ends, the
// ambient scape that the first speech update starts, and the resets.
#include "audio/ambientscape.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"

#include "helpers/testutil.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

std::string fixture(const char* name) {
    return std::string(JX_TEST_DATA_DIR) + "/" + name;
}

// The working folder is <dir>/bin, so that the game's "..\" folders land in the test's own.
class sfxPlay : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::current_path(dir / "bin");
        sndOptions options;
        options.manual = true;
        sndSetOptions(options);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
    }
    void TearDown() override {
        resetSfxChannels();
        theSoundSystem.shutdown();
        sndSetOptions(sndOptions());
        TempDirTest::TearDown();
    }

    void place(const std::string& relative, const char* fixtureName) {
        oxtest::writeBytes(dir / relative, oxtest::readBytes(fixture(fixtureName)));
    }

    void render(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        theSoundSystem.getDevice()->render(out.data(), frames);
    }

    // A row of the table with a sample of the fixture in its slot (of the row's load kind
    // unless told).
    sfxEntry* loadedRow(int row, int kind = 0) {
        sfxEntry* entry = &sfxTable[row];
        EXPECT_TRUE(theSoundSystem.requireSample(&entry->sample, fixture("tone22s16.wav").c_str(),
                                                 kind ? kind : entry->loadKind, false, 1.0f));
        return entry;
    }
};

TEST_F(sfxPlay, ARowPlaysAtItsVolumeAndOwnsItsChannel) {
    sfxEntry* click = loadedRow(194); // an interface click, channel 11
    click->volume = 0.5f;
    sfxPlayEnabled = 0;
    EXPECT_EQ(playSfxEntry(click), 0);
    EXPECT_TRUE(click->sample->isFinished());
    EXPECT_EQ(sfxChannelOwners[11], nullptr);
    sfxPlayEnabled = 1;
    // 1103 frames at 22050 Hz: 50 ms.
    EXPECT_EQ(playSfxEntry(click), 50);
    EXPECT_FALSE(click->sample->isFinished());
    EXPECT_EQ(sfxChannelOwners[11], click);
    int32_t volume = 0;
    ASSERT_TRUE(click->sample->getBuffer()->getVolume(volume));
    EXPECT_EQ(volume, -999);
    // A row without a sample plays nothing.
    EXPECT_EQ(playSfxEntry(&sfxTable[195]), 0);
    EXPECT_EQ(playSfxEntry(nullptr), 0);
    click->volume = 1.0f;
}

TEST_F(sfxPlay, OnlyTheAdvisorAndVoiceChannelsAreSpeech) {
    const struct {
        int row;
        bool speech;
    } cases[] = {{346, true}, {600, true}, {1110, true}, {194, false}, {1597, false}};
    for (const auto& c : cases) {
        resetSfxChannels();
        sfxEntry* entry = loadedRow(c.row);
        ASSERT_GT(playSfxEntry(entry), 0) << c.row;
        EXPECT_EQ(isSpeechChannelBusy(), c.speech) << c.row;
        render(1103);
        EXPECT_FALSE(isSpeechChannelBusy()) << c.row;
        theSoundSystem.update();
    }
}

TEST_F(sfxPlay, MissionSpeechWaitsUntilNoSpeechPlays) {
    place("speech/one.wav", "tone11m16.wav");
    place("speech/two.wav", "tone11m16.wav");
    updateSpeech(false); // starts the scape
    sayMissionSpeech("../speech/one.wav");
    EXPECT_FALSE(isMissionSpeechPending());
    ASSERT_EQ(theSoundSystem.getTransientSamples().size(), 1u);
    // While it plays the next one waits, and so it does while a voice plays.
    sayMissionSpeech("../speech/two.wav");
    EXPECT_TRUE(isMissionSpeechPending());
    updateSpeech(false);
    EXPECT_EQ(theSoundSystem.getTransientSamples().size(), 1u);
    render(2206);
    theSoundSystem.update();
    // A resident voice: only its channel holds the speech back.
    ASSERT_GT(playSfxEntry(loadedRow(600, 2)), 0);
    updateSpeech(false);
    EXPECT_TRUE(isMissionSpeechPending());
    EXPECT_FALSE(theSoundSystem.hasTransientSamples());
    render(1103);
    updateSpeech(false);
    EXPECT_FALSE(isMissionSpeechPending());
    ASSERT_EQ(theSoundSystem.getTransientSamples().size(), 1u);
    EXPECT_FALSE(theSoundSystem.getTransientSamples()[0]->isFinished());
}

TEST_F(sfxPlay, TheFirstSpeechUpdateStartsTheScape) {
    // The menus: the generic loop and no one-shots.
    place("sfx/Generic/WAV/l01a.wav", "tone22s16.wav");
    updateSpeech(true);
    ASSERT_EQ(theAmbientScape.getTracks().size(), 1u);
    EXPECT_TRUE(theAmbientScape.getOneShots().empty());
    ASSERT_NE(theAmbientScape.getCurrentLoop(), nullptr);
    EXPECT_FALSE(theAmbientScape.getCurrentLoop()->isFinished());
    // A game: its own loop and those of its twelve one-shots that exist.
    resetSfxChannels();
    EXPECT_TRUE(theAmbientScape.getTracks().empty());
    place("WorldData/demo/scape/l01a.wav", "tone22s16.wav");
    for (const char* name : {"s01.wav", "s09.wav", "s10.wav", "s12.wav"})
        place(std::string("WorldData/demo/scape/") + name, "tone11m16.wav");
    updateSpeech(false);
    EXPECT_EQ(theAmbientScape.getTracks().size(), 1u);
    EXPECT_EQ(theAmbientScape.getOneShots().size(), 4u);
    // Later updates run it: the first one-shot starts.
    updateSpeech(false);
    EXPECT_NE(theAmbientScape.getCurrentOneShot(), nullptr);
}

TEST_F(sfxPlay, ResetsClearWhatTheyOwn) {
    sfxEntry* voice = loadedRow(600);
    ASSERT_GT(playSfxEntry(voice), 0);
    omegaInfectActive = 1;
    sfxAnnouncementStamps[2] = 5000;
    sayMissionSpeech(fixture("tone11m16.wav").c_str());
    ASSERT_TRUE(isMissionSpeechPending());
    sfxTable[700].nextTime = 99;
    resetSfxChannels();
    EXPECT_EQ(sfxChannelOwners[2], nullptr);
    EXPECT_EQ(omegaInfectActive, 0);
    EXPECT_EQ(sfxAnnouncementStamps[2], 0);
    EXPECT_EQ(sfxTable[700].nextTime, 99);
    // The queue is gone: nothing plays once the voice has ended.
    render(1103);
    theSoundSystem.update();
    updateSpeech(false);
    updateSpeech(false);
    EXPECT_FALSE(isMissionSpeechPending());
    EXPECT_FALSE(theSoundSystem.hasTransientSamples());
    resetSpeechStamps();
    EXPECT_EQ(sfxTable[700].nextTime, 0);
    clearScapeNames();
    freeSfxState();
}

} // namespace
