// The table's playing state on the sound system in manual mode: a row played and owning its
// channel, the speech channels, mission speech played at once or queued until speech ends, the
// ambient scape that the first speech update starts, and the resets; the play functions: the
// advisor's silence, the loading rules, speech queued once, positional and plain plays, the
// splash group and the quick-preview slots.
#include "audio/ambientscape.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "gui/gameoptions.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/handles.h"
#include "tests/support/introcamera.h"
#include "tests/support/playertable.h"
#include "world/comandob.h"

#include "helpers/testutil.h"
#include "neterror.h"
#include "netsystem.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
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

    // Puts the fixture where the row's file is looked for.
    void placeRow(int row, const char* fixtureName) {
        char path[260];
        ASSERT_TRUE(sfxEntryPath(sfxTable[row], path, sizeof path));
        std::string relative(path);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        place(relative.substr(3), fixtureName);
    }

    static int32_t volumeOf(const soundSample* sample) {
        int32_t volume = 0;
        EXPECT_TRUE(sample->getBuffer()->getVolume(volume));
        return volume;
    }

    static bool eventually(const std::function<bool()>& condition) {
        for (int i = 0; i < 400 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }

    // Lets queued speech play out and the loader free it.
    void drainSpeech() {
        ASSERT_TRUE(eventually([] { return theSoundSystem.isSpeechQueueEmpty(); }));
        render(4410);
        ASSERT_TRUE(eventually([] { return !theSoundSystem.isQueuedSpeechInFlight(); }));
    }

    static void runFramesUntil(int32_t frame) {
        while (gameClock.getFrameCount() < frame)
            gameClock.advance(true);
    }

    gameOptions settings;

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

// The world object that stands for a player's advisor; the test says whether it is infected.
class advisorObject : public commandObj {
  public:
    using commandObj::commandObj;
    int executeOrder() override { return 0; }
    bool isInfected() override { return infected; }
    bool infected = false;
};

TEST_F(sfxPlay, TheAdvisorKeepsQuietOnlyWhileTheLocalAdvisorIsInfected) {
    jxtest::fileBarePlayers(2);
    player* local = cJxGamePlayers::getPlayer(1);
    // Of no player's, so that it counts for nobody.
    advisorObject advisor(nullptr, 36);
    ASSERT_TRUE(jxtest::fileUnderHandle(advisor, 401));
    local->setAdvisorHandle(401);
    const struct {
        int32_t row;
        bool localPlayer;
        bool infected;
        bool free;
    } cases[] = {
        {347, true, true, false}, {400, true, true, false}, {584, true, true, false},
        {346, true, true, true},  {585, true, true, true},  {400, true, false, true},
        {400, false, true, true},
    };
    for (const auto& c : cases) {
        cJxGamePlayers::setLocalPlayer(c.localPlayer ? 1 : 0);
        advisor.infected = c.infected;
        EXPECT_EQ(isAdvisorFree(c.row), c.free) << c.row << " " << c.localPlayer << c.infected;
    }
    // Without an advisor object nothing keeps it quiet.
    cJxGamePlayers::setLocalPlayer(1);
    local->setAdvisorHandle(0);
    EXPECT_TRUE(isAdvisorFree(400));
    local->setAdvisorHandle(401);
    // A silenced advisor line is not even queued.
    cJxGamePlayers::setLocalPlayer(1);
    placeRow(400, "tone11m16.wav");
    EXPECT_EQ(playInterfaceSound(400), 0);
    EXPECT_TRUE(theSoundSystem.isSpeechQueueEmpty());
    EXPECT_FALSE(theSoundSystem.isQueuedSpeechInFlight());
}

TEST_F(sfxPlay, InterfaceSoundsPlayAtTheSettingsVolumeWhenTheirChannelIsFree) {
    settings.setSfxVolume(63.5f);
    theJx.settings = &settings;
    placeRow(194, "tone22s16.wav"); // channel 11
    placeRow(198, "tone22s16.wav"); // channel 11
    placeRow(1, "tone22s16.wav");   // no channel
    EXPECT_EQ(playInterfaceSound(194), 50);
    EXPECT_EQ(sfxChannelOwners[11], &sfxTable[194]);
    EXPECT_EQ(volumeOf(sfxTable[194].sample), -999);
    // The channel holds the row itself and every other row of it until the sound ends.
    EXPECT_EQ(playInterfaceSound(194), 0);
    EXPECT_EQ(playInterfaceSound(198), 0);
    EXPECT_EQ(playInterfaceSound(1), 50);
    EXPECT_EQ(playInterfaceSound(1), 50);
    render(1103);
    EXPECT_EQ(playInterfaceSound(198), 50);
    EXPECT_EQ(sfxChannelOwners[11], &sfxTable[198]);
}

TEST_F(sfxPlay, NothingPlaysForIdsThatAreNoRowsOrWithThePlaySwitchOff) {
    placeRow(1, "tone22s16.wav");
    for (int32_t id : {0, 0x8002, 0x8010, -1, kSfxRows, 0x7fffffff}) {
        EXPECT_EQ(playInterfaceSound(id), 0) << id;
        EXPECT_EQ(playSoundAt(id, 0, 0, 0), 0) << id;
    }
    EXPECT_EQ(sfxTable[1].sample, nullptr);
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 0);
    // Switched off, the row loads but does not play.
    sfxPlayEnabled = 0;
    EXPECT_EQ(playInterfaceSound(1), 0);
    ASSERT_NE(sfxTable[1].sample, nullptr);
    EXPECT_TRUE(sfxTable[1].sample->isFinished());
    EXPECT_EQ(sfxChannelOwners[0], nullptr);
}

std::vector<std::string> networkLogLines;

TEST_F(sfxPlay, AMissingFileIsLoggedAndLoadedOnTheNextPlay) {
    netCSystem::enableLog();
    netCError::setErrorCallback([](const char* text) { networkLogLines.emplace_back(text); });
    networkLogLines.clear();
    EXPECT_EQ(playInterfaceSound(1), 0);
    netCError::setErrorCallback(nullptr);
    char path[260];
    ASSERT_TRUE(sfxEntryPath(sfxTable[1], path, sizeof path));
    const std::string expected = std::string("failed to load ") + path;
    EXPECT_TRUE(std::any_of(
        networkLogLines.begin(), networkLogLines.end(),
        [&](const std::string& line) { return line.find(expected) != std::string::npos; }))
        << expected;
    placeRow(1, "tone22s16.wav");
    EXPECT_EQ(playInterfaceSound(1), 50);
}

TEST_F(sfxPlay, WhileALevelLoadsOrItsCameraRunsOnlyTheInterfaceLoads) {
    const struct {
        bool loadingLevel;
        bool cameraRuns;
        int row;
        bool force;
        bool loads;
    } cases[] = {
        {false, false, 1, false, true},  {true, false, 1, false, false},
        {false, true, 1, false, false},  {true, true, 56, false, false},
        {true, false, 194, false, true}, {false, true, 227, false, true},
        {true, true, 195, false, true},  {true, true, 1, true, true},
    };
    for (const auto& c : cases) {
        placeRow(c.row, "tone22s16.wav");
        levelLoading = c.loadingLevel;
        jxtest::setIntroCamera(c.cameraRuns ? jxtest::IntroCamera::Running
                                            : jxtest::IntroCamera::None);
        EXPECT_EQ(loadSfxEntry(&sfxTable[c.row], false, c.force), c.loads)
            << c.row << " " << c.loadingLevel << c.cameraRuns << c.force;
        EXPECT_EQ(sfxTable[c.row].sample != nullptr, c.loads) << c.row;
        theSoundSystem.releaseAll();
    }
}

TEST_F(sfxPlay, ASpeechRowIsQueuedOnceInFiveFramesAndOnlyWhenNoOtherSpeechIs) {
    for (int row : {400, 401, 600})
        placeRow(row, "tone11m16.wav");
    runFramesUntil(1);
    const int32_t start = gameClock.getFrameCount();
    // Queued for the loader thread, so the play function itself plays nothing.
    EXPECT_EQ(playInterfaceSound(400), 0);
    EXPECT_EQ(sfxTable[400].sample, nullptr);
    EXPECT_EQ(sfxTable[400].nextTime, start + 5);
    EXPECT_EQ(sfxChannelOwners[1], nullptr);
    // A second advisor line is refused while the first is queued or plays.
    EXPECT_FALSE(loadSfxEntry(&sfxTable[401], false, false));
    ASSERT_TRUE(eventually([] { return theSoundSystem.isQueuedSpeechInFlight(); }));
    EXPECT_FALSE(loadSfxEntry(&sfxTable[401], false, false));
    drainSpeech();
    // The same row again within five frames: refused, and its next time stays.
    runFramesUntil(start + 4);
    EXPECT_FALSE(loadSfxEntry(&sfxTable[400], false, false));
    EXPECT_EQ(sfxTable[400].nextTime, start + 5);
    runFramesUntil(start + 5);
    EXPECT_TRUE(loadSfxEntry(&sfxTable[400], false, false));
    drainSpeech();
}

TEST_F(sfxPlay, SpeechWaitsForTheCameraMissionSpeechAndTheComputerVoicesMute) {
    placeRow(400, "tone11m16.wav"); // the advisor
    placeRow(600, "tone11m16.wav"); // a unit voice
    const struct {
        bool muted;
        bool cameraDone;
        int row;
        bool queued;
    } cases[] = {
        {true, true, 400, false},   {true, true, 600, true},  {false, false, 400, false},
        {false, false, 600, false}, {false, true, 400, true},
    };
    for (const auto& c : cases) {
        omegaInfectActive = c.muted;
        jxtest::setIntroCamera(c.cameraDone ? jxtest::IntroCamera::None
                                            : jxtest::IntroCamera::Waiting);
        sfxTable[c.row].nextTime = 0;
        EXPECT_EQ(loadSfxEntry(&sfxTable[c.row], false, false), c.queued)
            << c.row << " " << c.muted << c.cameraDone;
        drainSpeech();
    }
    // Mission speech waiting for a voice to end holds back every speech row.
    omegaInfectActive = 0;
    sfxTable[400].nextTime = 0;
    ASSERT_GT(playSfxEntry(loadedRow(700, 2)), 0);
    sayMissionSpeech(fixture("tone11m16.wav").c_str());
    ASSERT_TRUE(isMissionSpeechPending());
    EXPECT_FALSE(loadSfxEntry(&sfxTable[400], false, false));
}

TEST_F(sfxPlay, PositionalSoundsPlayWithinTheRowsDistances) {
    settings.setSfxVolume(63.5f);
    theJx.settings = &settings;
    placeRow(1, "tone22s16.wav");
    sfxTable[1].minDistance = 2.0f;
    sfxTable[1].maxDistance = 10.0f;
    EXPECT_EQ(playSoundAt(1, 1.0f, 0.0f, 0.0f), 50);
    soundSample* sample = sfxTable[1].sample;
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->isPositional());
    EXPECT_EQ(sample->getMinDistance(), 2.0f);
    EXPECT_EQ(sample->getMaxDistance(), 10.0f);
    EXPECT_FLOAT_EQ(sample->getVolume(), 0.5f);
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 1);
    // Beyond the maximum nothing is started.
    EXPECT_EQ(playSoundAt(1, 1000.0f, 0.0f, 0.0f), 50);
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 1);
    // A positional row takes its channel, and a row still playing on it holds it back.
    placeRow(56, "tone22s16.wav"); // channel 3
    placeRow(57, "tone22s16.wav"); // channel 3
    EXPECT_EQ(playSoundAt(56, 0.0f, 0.0f, 0.0f), 50);
    EXPECT_EQ(sfxChannelOwners[3], &sfxTable[56]);
    EXPECT_EQ(playInterfaceSound(57), 50);
    EXPECT_EQ(playSoundAt(56, 0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 2);
    // With the play switch off the row is loaded and set, and nothing plays.
    placeRow(2, "tone22s16.wav");
    sfxTable[2].maxDistance = 7.0f;
    sfxPlayEnabled = 0;
    EXPECT_EQ(playSoundAt(2, 0.0f, 0.0f, 0.0f), 0);
    ASSERT_NE(sfxTable[2].sample, nullptr);
    EXPECT_EQ(sfxTable[2].sample->getMaxDistance(), 7.0f);
    EXPECT_EQ(theSoundSystem.getOneShotCount(), 2);
    // Without 3-D the row plays plainly.
    sfxPlayEnabled = 1;
    sfx3DEnabled = 0;
    placeRow(3, "tone22s16.wav");
    EXPECT_EQ(playSoundAt(3, 1000.0f, 0.0f, 0.0f), 50);
    ASSERT_NE(sfxTable[3].sample, nullptr);
    EXPECT_FALSE(sfxTable[3].sample->isPositional());
    EXPECT_FALSE(sfxTable[3].sample->isFinished());
}

TEST_F(sfxPlay, SplashesPlayEveryRowOfTheirGroupBeforeAnyRepeats) {
    int count = 0;
    const int32_t* rows = sfxGroupMembers(0x8002, &count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i)
        placeRow(rows[i], "tone22s16.wav");
    for (int i = 0; i < count; ++i)
        playSplashAt(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(theSoundSystem.getOneShotCount(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(sfxTable[rows[i]].sample, nullptr) << rows[i];
}

TEST_F(sfxPlay, QuickKeysPlayTheirRowAtItsOwnVolume) {
    settings.setSfxVolume(31.75f);
    theJx.settings = &settings;
    placeRow(194, "tone22s16.wav");
    sfxTable[194].volume = 0.5f;
    sfxQuickKeys[2] = 194;
    for (int slot : {-1, 0, 4})
        playQuickKeySound(slot);
    EXPECT_EQ(sfxTable[194].sample, nullptr);
    playQuickKeySound(2);
    ASSERT_NE(sfxTable[194].sample, nullptr);
    EXPECT_FALSE(sfxTable[194].sample->isFinished());
    EXPECT_EQ(volumeOf(sfxTable[194].sample), -999);
    EXPECT_EQ(sfxChannelOwners[11], &sfxTable[194]);
    sfxTable[194].volume = 1.0f;
}

} // namespace
