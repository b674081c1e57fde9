// The front-end screens through the real driver offscreen on the staged data, against golden
// images (game/gui/tests/golden/): the level selection of the campaign with its preview, the
// skirmish lobby of four players, the loading screen of a level with its hints, and the level
// selection again after a display mode change (what the change loses is loaded again), and the
// other screens and dialogs, the in-game help and the sound tuning among them.
#include "gui/camplayer.h"
#include "gui/chatbox.h"
#include "gui/credits.h"
#include "gui/frontendscreens.h"
#include "gui/gameoptions.h"
#include "gui/himenu.h"
#include "gui/jxcautoscrolltextlist.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcimage.h"
#include "gui/loadgamemenu.h"
#include "gui/lobbysettings.h"
#include "gui/multselect.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"
#include "gui/optionsmenu.h"
#include "gui/profilemenus.h"
#include "gui/selectgame.h"
#include "gui/spendstats.h"
#include "gui/tests/texturedgolden.h"
#include "ingame/ingamehelp.h"
#include "ingame/tarnelmenu.h"
#include "mission/objectives.h"
#include "netsystem.h"
#include "oxfile.h"
#include "oximage.h"
#include "oxkeywords.h"
#include "players/gameresults.h"
#include "players/hiscores.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/modelcache.h"
#include "shell/textstrings.h"
#include "syspath.h"
#include "tests/support/gameclock.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/playertable.h"
#include "tests/support/testscreens.h"
#include "testutil.h"

#include "oxanimator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "oxlockstep.h"

namespace {

// Stretched texels, the frame's edges and glyphs may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

// The fixture every test here runs on. SetUp fills the globals the screens read, a test builds a
// screen as a local object, frameOf() draws and grabs it, and matches() compares the picture with
// a golden file. Where a test sets further globals, such as the profile or the settings, the
// screen sits in an inner block so that it is destroyed before they are taken away.
class frontEndGolden : public jxtest::texturedTextGuiTest {
  protected:
    void SetUp() override {
        texturedTextGuiTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked
        // about before going on.
        if (HasFatalFailure())
            return;
        // A failure here skips the rest of SetUp and the test body, but TearDown still runs.
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        jxcMenu::loadMenuFrames();
        // The animator clock is shared by all tests and frameOf() leaves it at its last time, so
        // each test starts it again from zero.
        oxCAnimator::setTime(0.0f, true);
        theJx.readLevelList();
        the3dEngine->setFrontEndSearchPaths();
        theJx.hiscores = new hiscoreTable();
        theJx.hiscores->setDefaults();
        jxtest::useTestScreens();
    }
    void TearDown() override {
        // Open dialogs go first, while the score table, the level list and the menu frames still
        // exist. The base TearDown comes last, as its SetUp came first.
        theObjectDialog.closeAll();
        delete theJx.hiscores;
        theJx.hiscores = nullptr;
        theJx.clearLevelList();
        forgetMenuFrames();
        texturedTextGuiTest::TearDown();
    }
    // One front-end frame with the menu open (its frame slid open): its draw, the scene and the
    // overlay.
    dx8golden::Picture frameOf(jxcMenu& menu) {
        // Both times drawn lie past the end of the sliding animation: a duration of 0.5 gives
        // frames at 0.6 and 0.7. Without an animator they are at 0.9 and 1.0.
        const float done = menuFrameAnimator ? menuFrameAnimator->getDuration() + 0.2f : 1.0f;
        // Two complete frames are drawn and only the second is kept. The exact comparison with
        // done below holds because the list contains a copy of that same float.
        for (float t : {done - 0.1f, done}) {
            oxCAnimator::setTime(t, false);
            renderContext->selectWindow(window2d);
            renderContext->selectViewport(viewport2d);
            window2d->setSize(640, 480, true);
            // The menu draws before the frame is begun, and fence::clear() follows each frame so
            // that one pass leaves nothing there for the next.
            menu.draw(36);
            oxCScene* scene = the3dEngine->scene;
            scene->update();
            scene->setGridMode(0);
            renderContext->beginFrame();
            renderContext->clear(false);
            scene->render(renderContext);
            theGateway.beginOverlay();
            if (t == done) {
                // The picture is grabbed while the frame is still open, after the overlay and
                // before endFrame().
                const dx8golden::Picture drawn = grab();
                renderContext->endFrame();
                fence::clear();
                return drawn;
            }
            renderContext->endFrame();
            fence::clear();
        }
        // The second pass has returned already; this only gives the function a value on its formal
        // end.
        return {};
    }
    static bool matches(const dx8golden::Picture& p, const char* name) {
        // Golden images are read from the source tree, not the staged data, and one tolerance
        // serves all screens.
        return dx8golden::matchesGolden(p, std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                        name, kTolerance);
    }
};

TEST_F(frontEndGolden, TheCampaignsLevelSelection) {
    // Both globals are set before the screen is built, because its constructor is given nothing
    // but the placement.
    gameType = 1;
    campaignLevelReached = 1;
    SelectGameDialog screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_NE(screen.getLevelList(), nullptr);
    ASSERT_NE(screen.getPreview(), nullptr) << "the mission is listed and shown";
    EXPECT_TRUE(matches(frameOf(screen), "level_selection"));
}

TEST_F(frontEndGolden, AModeChangeInTheFrontEndLoadsAgainWhatTheScreensDrawWith) {
    gameType = 1;
    campaignLevelReached = 1;
    gameOptions options;
    options.setDefaults(true);
    videoOptions* d = options.getCurrentDisplay();
    ASSERT_NE(d, nullptr);
    // With false the call goes beyond the gamma and changes the mode; with true it would stop
    // before that and this test would prove nothing.
    options.applyVideoOptions(d, false);
    // The screen is built after the change, so the test covers what SetUp had loaded before it. It
    // uses the same golden image as the test without a change, so the two pictures must agree.
    SelectGameDialog screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_NE(screen.getPreview(), nullptr);
    EXPECT_TRUE(matches(frameOf(screen), "level_selection"));
}

TEST_F(frontEndGolden, TheSkirmishLobbyOfFourPlayers) {
    gameType = 0;
    multSetupGame lobby(dInfo(0, 0, 640, 480, 4, 0, 0));
    lobby.getPlayerCountCombo()->setValue(2);
    // The value was set by hand, so the lobby is sent the release message for the combo itself.
    // Entry 2 stands for four players, which the next assertion checks.
    lobby.command(jxcMenu::kRelease, lobby.getPlayerCountCombo(), 0, 1);
    lobby.getPlayerCountCombo()->lostFocus(jxComponant::kPointer, 0);
    ASSERT_EQ(lobbyPlayerCount, 4);
    ASSERT_EQ(lobby.getMapCombo()->getValue(), 0) << "the skirmish map for four";
    EXPECT_TRUE(matches(frameOf(lobby), "skirmish_lobby"));
}

TEST_F(frontEndGolden, ALevelsLoadingScreenWithItsHints) {
    levelTerrainType = 1;
    oxCImage* picture = renderContext->createImage(oxCName("loading"));
    // Variant 0 and fixed hint numbers keep the picture the same on each run, whereas
    // showLoadingScreen() may show variant a or b of a level's picture.
    ASSERT_TRUE(picture->load(loadingPicture(0, levelTerrainType), OX_PIXEL_A8R8G8B8, true));
    const int32_t hints[] = {716, 717, 718};
    renderContext->selectWindow(window2d);
    renderContext->selectViewport(viewport2d);
    window2d->setSize(640, 480, true);
    renderContext->beginFrame();
    drawLoadingFrame(picture, hints);
    const dx8golden::Picture drawn = grab();
    renderContext->endFrame();
    // The image can go before the comparison, which works on the grabbed picture alone.
    renderContext->destroyImage(picture);
    EXPECT_TRUE(matches(drawn, "loading_screen"));
}

TEST_F(frontEndGolden, TheHighScoresOfTheDefaultTable) {
    hiMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_GT(screen.getRowCount(), 0);
    EXPECT_TRUE(matches(frameOf(screen), "high_scores"));
}

TEST_F(frontEndGolden, TheLoadGameScreenOfAProfileWithoutSaves) {
    theJx.profile = new camPlayer();
    theJx.profile->setName("Ada");
    {
        loadGameMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        // A profile without saves still gives a list of one entry, not an empty one.
        ASSERT_EQ(screen.getSaves().size(), 1u);
        EXPECT_TRUE(matches(frameOf(screen), "load_game"));
    }
    delete theJx.profile;
    theJx.profile = nullptr;
}

TEST_F(frontEndGolden, TheShippedCreditsRollingWithTheirPicture) {
    unitLocator screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_NE(screen.getList(), nullptr);
    ASSERT_GT(screen.getList()->lines.count, 5);
    // The roll moves one pixel every two frames: the first lines have risen a little.
    for (int frame = 0; frame < 40; ++frame) {
        // The roll advances with each draw. These 40 and the two in frameOf() make 42, so the
        // lines have risen about 21 pixels in the golden image.
        screen.draw(36);
        fence::clear();
    }
    EXPECT_TRUE(matches(frameOf(screen), "credits"));
}

TEST_F(frontEndGolden, TheOptionsMenu) {
    optionsMenu menu(dInfo(0, 0, 640, 480, 4, 0, 0));
    EXPECT_TRUE(matches(frameOf(menu), "options_menu"));
}

TEST_F(frontEndGolden, TheControlOptionsOnTheDefaultSettings) {
    gameOptions options;
    options.setDefaults(true);
    // The settings pointer borrows a local object, so it must be null again before the function
    // returns.
    theJx.settings = &options;
    {
        controlOptions controls(dInfo(0, 0, 640, 480, 4, 0, 0));
        EXPECT_TRUE(matches(frameOf(controls), "control_options"));
    }
    theJx.settings = nullptr;
}

TEST_F(frontEndGolden, TheSoundOptionsOnTheDefaultSettings) {
    gameOptions options;
    // The default volumes are fractions of 127, for instance 0.9 for speech, held as 114.3.
    options.setDefaults(true);
    theJx.settings = &options;
    {
        soundOptions sound(dInfo(0, 0, 640, 480, 4, 0, 0));
        EXPECT_TRUE(matches(frameOf(sound), "sound_options"));
    }
    theJx.settings = nullptr;
}

TEST_F(frontEndGolden, TheGraphicOptionsOnTheDefaultSettings) {
    gameOptions options;
    // The defaults are fitted to the adapter: antialiasing, for one, is left unset where
    // multisampling is not supported. The picture therefore depends on the adapter of the test
    // driver.
    options.setDefaults(true);
    theJx.settings = &options;
    {
        graphicOptions graphics(dInfo(0, 0, 640, 480, 4, 0, 0));
        EXPECT_TRUE(matches(frameOf(graphics), "graphic_options"));
    }
    theJx.settings = nullptr;
}

TEST_F(frontEndGolden, TheProfileListWithTheCurrentProfileChosen) {
    oxCFile::addPath("..\\Symbols");
    ASSERT_TRUE(sys::registerWritable("*.qcm"));
    // Each profile is a small text file in the user folder, written before the screen is built.
    // Its progress goes through scrambleProgress(), so the plain 7 or 31 does not appear in the
    // file.
    for (const auto& [name, reached, missions] :
         {std::tuple{"Ada", 7, 3}, std::tuple{"Bob", 31, 40}})
        oxtest::writeBytes(home / "bin" / (std::string(name) + ".qcm"),
                           "profile ( name(\"" + std::string(name) + "\") progress(" +
                               std::to_string(camPlayer::scrambleProgress(reached)) +
                               ") missions(" + std::to_string(missions) + ") )\n");
    theJx.profile = new camPlayer();
    theJx.profile->setName("Bob");
    {
        resumeMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        // Bob is the second of the two, so index 1 shows that the current profile was chosen and
        // not just the first line.
        ASSERT_EQ(screen.selectedProfile(), 1);
        EXPECT_TRUE(matches(frameOf(screen), "profile_list"));
    }
    delete theJx.profile;
    theJx.profile = nullptr;
}

TEST_F(frontEndGolden, TheNewPlayerScreen) {
    newPlayerMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    EXPECT_TRUE(matches(frameOf(screen), "new_player"));
}

TEST_F(frontEndGolden, TheEndStatisticsOfAWonMission) {
    theJx.profile = new camPlayer();
    theJx.profile->setName("Ada");
    newGameObjectives();
    gameObjectives->setObjective(0, "Destroy the radar station");
    // Only the first objective is given a new state; the second keeps its initial one, so the
    // screen has both to draw.
    gameObjectives->setState(0, 1);
    gameObjectives->setObjective(1, "Keep the commander alive");
    player* local = jxtest::localPlayerAt(1);
    local->addScore(4250);
    local->credits.peak = 5120.0f;
    jxtest::playingPlayerAt(2, 2)->credits.peak = 3300.0f;
    jxtest::setGameClock(754000, 66);
    cJx::setResultShown(1);
    // collect() takes no arguments and works from the globals, so the objectives, players, clock
    // and result must all be in place before it, and the screen is built after it.
    theGameResults.collect();
    {
        SPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        EXPECT_TRUE(matches(frameOf(screen), "sp_end_statistics"));
    }
    // All of this outlives the test and would otherwise reach the next one.
    cJx::setResultShown(0);
    GAME_STATE = GAME_FRONTEND;
    deleteGameObjectives();
    jxtest::deleteTablePlayers();
    delete theJx.profile;
    theJx.profile = nullptr;
}

// A session hosted on the loopback, chosen in the list, its player beside it.
TEST_F(frontEndGolden, TheSessionListWithAHostedSessionChosen) {
    // Declared first and so destroyed last, after both network systems that use it.
    jxtest::loopbackNetwork loopback;
    netCSystem host;
    ASSERT_TRUE(jxtest::hostLoopbackSession(host, "Evening"));
    netCSystem& net = networkSystem();
    ASSERT_TRUE(net.create(8));
    ASSERT_EQ(net.enumerateConnections(), npOk);
    // The connection is found by its provider's identifier, so the test does not depend on the
    // order in which connections are listed.
    for (int i = 0; i < net.getNumConnections(); ++i)
        if (net.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
            multConnectionIndex = i;
    net.setInternetParams("");
    {
        multselect screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        ASSERT_GT(screen.getSessionLineCount(), 0);
        screen.getSessionList()->setValue(0);
        EXPECT_TRUE(matches(frameOf(screen), "session_list"));
    }
    net.destroy();
    host.destroy();
}

TEST_F(frontEndGolden, TheChatBoxWithALineTyped) {
    // The text is global: emptied here so that nothing earlier shows in the box, and again at the
    // end so that the typed line does not stay.
    chatText[0] = 0;
    {
        chatBox box(dInfo(100, 400, 436, 44, 4, 1, 0));
        for (const char* c = "Meet at the bridge"; *c; ++c)
            box.getField()->typeChar(*c);
        EXPECT_TRUE(matches(frameOf(box), "chat_box"));
    }
    chatText[0] = 0;
}

// The help's first infantry page: its model turned, the page counter, the name and the texts.
TEST_F(frontEndGolden, TheInGameHelpsFirstPage) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
    ASSERT_TRUE(oxLoadKeywords());
    preloadRecord r{2, {}};
    // The record's name was zeroed above and one byte less than its size is copied, so the name
    // stays terminated.
    std::strncpy(r.file, "apsycho_b.oxs", sizeof r.file - 1);
    ASSERT_TRUE(the3dEngine->loadModelSlot(r, true));
    inGameHelpMenu help(dInfo(160, 120, 280, 280, 4, 0, 0));
    help.showPage(5, 0);
    // The page must show model 2, the slot loaded above; otherwise the picture would be of another
    // model.
    ASSERT_EQ(help.getModelView()->modelType, 2);
    EXPECT_TRUE(matches(frameOf(help), "ingame_help"));
}

TEST_F(frontEndGolden, TheSoundTuningOnTheBuiltInTable) {
    // The first listed entry is static and would keep its value between menus, so it is set before
    // the list is built.
    tarnelMenu::setFirstListed(1);
    tarnelMenu tuning(dInfo(32, 32, 224, 304, 4, 1, 0));
    // A full list is expected, with as many lines as the menu can show.
    ASSERT_EQ(tuning.getNameList()->lines.count, tarnelMenu::kListed);
    EXPECT_TRUE(matches(frameOf(tuning), "sound_tuning"));
}

} // namespace
