// The pause box (a second pause request pauses nothing again; the pause key or the text resumes),
// the loading screen (its pictures and hints) and the splash pictures on a driven clock (the
// fades, the skippable kinds, a close, a missing picture).
#include "gui/frontendscreens.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/mousep.h"
#include "ingame/mousex.h"
#include "ingame/userinterface.h"
#include "tests/support/testpanel.h"
#include "tests/support/testpointer.h"

#include "audio/soundsystem.h"
#include "gui/objectdialog.h"
#include "ingame/mouse3d.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/testkeys.h"
#include "tests/support/testscreens.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

class pausing : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The panels are test screens; the pause box is the real one.
        jxtest::useTestScreens().real.insert(pauseBox::kDialogId);
        for (int32_t panel : {47, 51, 52})
            theObjectDialog.openDialog(panel, 0, DIALOG_ACTIVATE, false);
        theJx.createParts();
        GAME_STATE = GAME_RUNNING;
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        theJx.deleteParts();
        FrontEndTest::TearDown();
    }
    // The command panel asked to close (the pause hides it).
    static bool panelClosing() { return popupMenu::isClosing(); }
};

TEST_F(pausing, ThePauseBoxPausesOnceAndResumesOnItsTextOrThePauseKey) {
    jxtest::markPanelOpen(*theJx.panel, 1);
    ASSERT_TRUE(theObjectDialog.openDialog(pauseBox::kDialogId, 0, 0x15, false));
    EXPECT_EQ(GAME_STATE, GAME_PAUSED);
    EXPECT_TRUE(menuPauseActive);
    for (int32_t panel : {47, 51, 52})
        EXPECT_FALSE(theObjectDialog.isActive(panel)) << panel;
    EXPECT_TRUE(inputRecorder::isPaused());
    EXPECT_TRUE(panelClosing());
    // A second box while paused pauses nothing again.
    jxtest::markPanelOpen(*theJx.panel, 1);
    delete new pauseBox(dInfo(0, 0, 160, 60, 4, 0, 0));
    EXPECT_FALSE(panelClosing());
    EXPECT_TRUE(inputRecorder::isPaused());

    // The pause key held: any message resumes the game and closes the box.
    pauseRequest = true;
    const int64_t before = gameClock.getFrameCount();
    jxtest::holdKey(kScanP, true);
    jxcMenu* box = theObjectDialog.menus[pauseBox::kDialogId];
    EXPECT_EQ(box->command(jxcMenu::kTimer, nullptr, 0, 0), jxcMenu::kClose);
    jxtest::holdKey(kScanP, false);
    EXPECT_EQ(GAME_STATE, GAME_RUNNING);
    EXPECT_FALSE(menuPauseActive);
    EXPECT_FALSE(pauseRequest);
    EXPECT_EQ(gameClock.getFrameCount(), before) << "the one step is frozen";
    for (int32_t panel : {47, 51, 52})
        EXPECT_TRUE(theObjectDialog.isActive(panel)) << panel;
    EXPECT_FALSE(inputRecorder::isPaused());
    // Resuming when already running only closes the box (a pause of the recorder's own stays).
    inputRecorder::setPaused(true);
    jxtest::clearJournal();
    pauseBox again(dInfo(0, 0, 160, 60, 4, 0, 0));
    GAME_STATE = GAME_PAUSED;
    menuPauseActive = false;
    jxComponant* text = again.findComponant(int16_t(pauseBox::kResume));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(again.command(jxcMenu::kRelease, text, 0, 1), jxcMenu::kClose);
    EXPECT_EQ(GAME_STATE, GAME_RUNNING);
    EXPECT_TRUE(inputRecorder::isPaused());
    theObjectDialog.commandDialog(pauseBox::kDialogId, DIALOG_CLOSE);
}

// The picture screens on the recording context.
class pictureScreens : public jxtest::FrontEndTest {
  protected:
    // The splashes run their whole time here (the test environment caps it).
    void SetUp() override {
        FrontEndTest::SetUp();
        theJx.createParts();
        unsetenv("JX_SPLASH_MS");
    }
    void TearDown() override {
        setenv("JX_SPLASH_MS", "0", 1);
        theJx.deleteParts();
        FrontEndTest::TearDown();
    }
    std::vector<std::string> loaded() const {
        std::vector<std::string> files;
        for (const oxtest::Call* c : context()->log().all("load"))
            files.push_back(c->args.substr(0, c->args.find(',')));
        return files;
    }
};

// A clock that steps by a set amount at every look (a frame's drawing), pressing the mouse at a
// time; a wait moves it on so that the next look reads at least the time waited for.
class steppingTimer : public splashTimer {
  public:
    explicit steppingTimer(int64_t step) : step(step) {}
    void start() override { now = -step; }
    int64_t elapsedMs() override {
        now += step;
        if (pressAt >= 0 && now >= pressAt && !pressed) {
            // The mouse's button, as the device hears it at the loop's next message pump.
            jxtest::pushPointerButton(0, true);
            pressed = true;
        }
        if (closeAt >= 0 && now >= closeAt)
            winPostQuit(0);
        return now;
    }
    void waitUntilMs(int64_t ms) override { now = std::max(now, ms - step); }
    int64_t step;
    int64_t now = 0;
    int64_t pressAt = -1;
    int64_t closeAt = -1;
    bool pressed = false;
};

TEST(splashFade, ThePictureIsFullyVisibleBetweenTheFades) {
    const struct {
        int64_t t;
        float brightness;
    } cases[] = {{0, 0.0f},    {75, 0.5f},   {149, 149.0f / 150.0f}, {150, 1.0f}, {1000, 1.0f},
                 {1850, 1.0f}, {1925, 0.5f}, {2000, 0.0f},           {2100, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(splashBrightness(c.t, 2000, 150), c.brightness) << c.t;
    EXPECT_FLOAT_EQ(splashBrightness(10, 2000, 0), 1.0f) << "no fade";
}

TEST(splashFade, PicturesByKindAndLanguageAndByTerrainAndVariant) {
    EXPECT_STREQ(splashPicture(2, 0), "splashfirst.tga");
    EXPECT_STREQ(splashPicture(5, 3), "splashshots.tga");
    const char* languages[] = {"splashusp.tga",   "splashusp_f.tga", "splashusp_g.tga",
                               "splashusp_s.tga", "splashusp_i.tga", "splashusp_p.tga",
                               "splashusp.tga"};
    for (int language = 0; language <= 6; ++language)
        EXPECT_STREQ(splashPicture(6, language), languages[language]);
    EXPECT_EQ(splashPicture(7, 0), nullptr);
    EXPECT_STREQ(loadingPicture(0, 2), "load_vol_a.tga");
    EXPECT_STREQ(loadingPicture(1, 5), "load_out_b.tga");
    EXPECT_STREQ(loadingPicture(3, 9), "load_gen_a.tga");
    EXPECT_EQ(loadingPicture(1, 6), nullptr);
    EXPECT_EQ(loadingPicture(0, -1), nullptr);
}

TEST_F(pictureScreens, ASplashRunsItsTimeAndTheKinds5And6EndOnTheFirstButton) {
    const struct {
        int32_t kind;
        int64_t pressAt;
        int64_t frameMs;       // the time a frame's drawing takes
        size_t expectedFrames; // bright frames, before the three dark ones
    } cases[] = {{4, -1, 100, 31},
                 {4, 500, 100, 31},
                 {5, 500, 100, 6},
                 {6, 0, 100, 1},
                 // Quick frames wait for the next 16 ms: 0, 16, .., 2992.
                 {4, -1, 1, 188},
                 {5, 500, 1, 33}};
    ASSERT_TRUE(jxtest::startPointerDevices());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The last case's press let go.
        jxtest::pushPointerButton(0, false);
        jxtest::pumpPointerEvents();
        mousex::readButtons();
        steppingTimer timer(c.frameMs);
        timer.pressAt = c.pressAt;
        context()->log().clear();
        GAME_STATE = GAME_RUNNING;
        showSplashScreen(c.kind, 3000, 150, timer);
        EXPECT_EQ(GAME_STATE, GAME_RUNNING) << "the state is given back";
        EXPECT_EQ(context()->log().count("endFrame"), c.expectedFrames + 3);
        EXPECT_EQ(loaded(), std::vector<std::string>{splashPicture(c.kind, 0)});
    }
}

TEST_F(pictureScreens, ACloseRequestEndsASplashAndStaysForTheMessageLoop) {
    steppingTimer timer(100);
    timer.closeAt = 400;
    showSplashScreen(4, 3000, 150, timer);
    EXPECT_LT(context()->log().count("endFrame"), 10u);
    winEvent event;
    ASSERT_TRUE(winPeekEvent(&event, true));
    EXPECT_EQ(event.type, winEventQuit);
}

TEST_F(pictureScreens, AMissingPictureDrawsNothingButTheFadeAndTheCapShortensTheTime) {
    steppingTimer timer(100);
    showSplashScreen(2, 1000, 150, timer);
    // The picture is not in this test's data: nothing is drawn of it.
    EXPECT_EQ(context()->log().count("drawImage"), 0u);
    EXPECT_GT(context()->log().count("drawRectangle"), 0u);
    setenv("JX_SPLASH_MS", "300", 1);
    context()->log().clear();
    steppingTimer capped(100);
    showSplashScreen(2, 1000, 150, capped);
    EXPECT_EQ(context()->log().count("endFrame"), 4u + 3u);
}

TEST_F(pictureScreens, TheLoadingScreenDrawsFourFramesOfItsPictureAndText) {
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    levelTerrainType = 2;
    GAME_STATE = GAME_START;
    context()->log().clear();
    showLoadingScreen(3);
    EXPECT_EQ(loaded(), std::vector<std::string>{"load_gen_a.tga"});
    EXPECT_EQ(context()->log().count("endFrame"), 4u);
    EXPECT_EQ(GAME_STATE, GAME_START);
    // The pointer's image goes with the screen's bitmaps.
    EXPECT_GT(context()->log().count("setCursor"), 0u);
    // A level's screen: the terrain's picture of variant a or b.
    for (int i = 0; i < 6; ++i) {
        context()->log().clear();
        showLoadingScreen(0);
        const std::vector<std::string> files = loaded();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0] == "load_vol_a.tga" || files[0] == "load_vol_b.tga") << files[0];
    }
    // A terrain type without pictures loads none.
    levelTerrainType = 7;
    context()->log().clear();
    showLoadingScreen(1);
    EXPECT_TRUE(loaded().empty());
}

} // namespace
