// The game root's tick and frame update: each game state's frame, the first running frame, the
// running update's calls in their lock-step order, the commands and requests the interface
// leaves for the tick, the intro skip, the play start, screenshots and the window's close.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/resourcetables.h"
#include "audio/ambientscape.h"
#include "audio/musicplayer.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "gui/gameoptions.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "ingame/persistcursor.h"
#include "ingame/userinterface.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "neterror.h"
#include "netsystem.h"
#include "oxanimator.h"
#include "oxgroup.h"
#include "oxmovie.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/tests/tinywave.h"
#include "shell/timers.h"
#include "sndsound.h"
#include "syspath.h"
#include "tests/support/frontend.h"
#include "tests/support/introcamera.h"
#include "tests/support/journal.h"
#include "tests/support/levelrecords.h"
#include "tests/support/missionprobes.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpanel.h"
#include "tests/support/testpointer.h"
#include "tests/support/testscreens.h"
#include "winevent.h"
#include "world/objecthandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A shown stand-in for the order-target marker while it lives: every running game update hides
// the marker, so a hidden one tells that the world was updated.
struct markerWatch {
    oxCGroup node;
    oxCNode* saved = persistantCursor::markerNode;
    markerWatch() { persistantCursor::markerNode = &node; }
    ~markerWatch() { persistantCursor::markerNode = saved; }
    markerWatch(const markerWatch&) = delete;
    markerWatch& operator=(const markerWatch&) = delete;
    bool hidden() const { return (node.getOptions() & OX_NODE_HIDDEN) != 0; }
};

class gameRoot : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        theJx.createParts();
        jxtest::useTestScreens();
    }
    void TearDown() override {
        delete theMinimap;
        theMinimap = nullptr;
        jxtest::FrontEndTest::TearDown();
    }
    // Whether a picture screen loaded a picture whose name begins so since the log was cleared
    // (the front end's splashes "splash...", a level's loading screen "load_des_...").
    bool pictureLoaded(const std::string& prefix) const {
        for (const oxtest::Call* c : context()->log().all("load"))
            if (c->args.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    // A running game of one human and one computer player, past its first frame.
    void runningGame(bool pastFirstFrame = true) {
        cJxGamePlayers::addPlayer(0, 0, 8);
        // Both players have units, so neither has lost yet.
        cJxGamePlayers::addPlayer(1, 0, 0)->setUnitCount(1);
        cJxGamePlayers::addPlayer(2, 0, 1)->setUnitCount(1);
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_START;
        firstFramePending = true;
        if (pastFirstFrame) {
            theJx.tick();
            jxtest::clearJournal();
        }
    }

    // Sound without a device (the test pulls the output), and the program's folder below the
    // test's root with the menus' loop and the game's scape (its loop and one one-shot).
    void soundsBesideTheProgram() {
        sndOptions manual;
        manual.manual = true;
        sndSetOptions(manual);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::current_path(dir / "bin");
        for (const char* folder : {"sfx/Generic/WAV", "WorldData/demo/scape"}) {
            std::filesystem::create_directories(dir / folder);
            jxtest::writeTinyWave((dir / folder / "l01a.wav").string());
        }
        jxtest::writeTinyWave((dir / "WorldData/demo/scape/s05.wav").string());
    }

    // The dialogs opened with the flags 0x15, which draw a new dialog once on layer 9.
    static std::vector<std::string> openedDialogs() {
        std::vector<std::string> out;
        for (const std::string& e : jxtest::journalOf("testScreen::draw "))
            if (e.size() > 2 && e.compare(e.size() - 2, 2, " 9") == 0)
                out.push_back(e);
        return out;
    }

    static std::vector<std::string> names(const std::vector<std::string>& entries) {
        std::vector<std::string> out;
        for (const std::string& e : entries)
            out.push_back(e.substr(0, e.find(' ')));
        return out;
    }

    // Whether the calls of these names (their arguments aside) were made in this order.
    static bool calledInOrder(const std::vector<std::string>& wanted) {
        size_t next = 0;
        for (const std::string& name : names(jxtest::journal()))
            if (next < wanted.size() && name == wanted[next])
                ++next;
        return next == wanted.size();
    }
};

TEST_F(gameRoot, TheFirstTickAfterStartUpOpensTheMainMenu) {
    GAME_STATE = GAME_TO_FRONTEND;
    pendingFrontEndDialog = DIALOG_MAIN_MENU;
    theJx.tick();
    EXPECT_EQ(GAME_STATE, GAME_FRONTEND);
    EXPECT_EQ(openedDialogs(), std::vector<std::string>{"testScreen::draw 16 9"});
    EXPECT_TRUE(theObjectDialog.isActive(DIALOG_MAIN_MENU));
    // The request is consumed: a game started from the menu is not one being ended.
    EXPECT_EQ(pendingFrontEndDialog, 0);
    // The menus' frame: the update runs, the game's world and its orders do not. The pointer
    // moves before the command panel hears of it.
    ASSERT_TRUE(jxtest::startPointerDevices());
    jxtest::pushPointerMove(300, 200);
    jxtest::pumpPointerEvents();
    jxtest::clearJournal();
    theJx.orders.sendResign(7, 0);
    // A panel left open for an object that is gone: the panel's input pass closes it.
    ASSERT_NE(theJx.panel, nullptr);
    jxtest::markPanelOpen(*theJx.panel, 7);
    markerWatch marker;
    theJx.tick();
    EXPECT_EQ(GAME_STATE, GAME_FRONTEND);
    EXPECT_FALSE(marker.hidden());
    EXPECT_EQ(MultOrder::getProcessedCount(), 0);
    EXPECT_TRUE(calledInOrder({"testScreen::beginFrame"}))
        << ::testing::PrintToString(jxtest::journal());
    EXPECT_FALSE(jxtest::isPanelOpen(*theJx.panel));
}

TEST_F(gameRoot, TheMainMenuAskedForDuringAGameEndsTheGameFirst) {
    runningGame();
    registerGameCondition(new jxtest::probeCondition());
    GAME_STATE = GAME_TO_FRONTEND;
    pendingFrontEndDialog = DIALOG_MAIN_MENU;
    pendingCommand = 32;
    theJx.tick();
    // The game ended as a leave keeping the session does; the menu opens on the next tick.
    EXPECT_FALSE(gameInProgress);
    EXPECT_EQ(leaveRequest, 0);
    EXPECT_TRUE(openedDialogs().empty());
    EXPECT_FALSE(jxtest::journalOf("probeCondition::~probeCondition").empty());
    EXPECT_EQ(gameConditions().count, 0);
    theJx.tick();
    EXPECT_EQ(GAME_STATE, GAME_FRONTEND);
    EXPECT_EQ(openedDialogs(), std::vector<std::string>{"testScreen::draw 16 9"});
}

TEST_F(gameRoot, TheFirstRunningFrameMakesTheAiAndTheEventHostThenCarriesOutOrders) {
    theObjectHandler = new jxCObjectHandler();
    runningGame(false);
    gameClock.init();
    markerWatch marker;
    // An order due at the first frame, and the counter and switch as a last game left them.
    theJx.orders.sendResign(7, 0);
    for (int i = 0; i < 3; ++i)
        gameClock.update(false);
    theJx.orders.setSequence(9);
    theJx.orders.setSendingDisabled(true);
    // As a last game left it: the tables' reset starts it again.
    resourceTable::freeConstructionRobots = 4;
    theJx.tick();
    EXPECT_EQ(GAME_STATE, GAME_RUNNING);
    EXPECT_TRUE(gameInProgress);
    EXPECT_FALSE(firstFramePending);
    ASSERT_NE(eventHost, nullptr);
    EXPECT_NE(eventHost->getSystem(), nullptr);
    EXPECT_EQ(resourceTable::freeConstructionRobots, 0);
    EXPECT_EQ(MultOrder::getProcessedCount(), 1);
    EXPECT_EQ(theJx.orders.nextSequence(), 0);
    EXPECT_FALSE(MultOrder::isSendingDisabled());
    // Only the computer player gets a resource manager (with its request manager and action
    // engine); the clock starts again.
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        const player* p = cJxGamePlayers::getPlayer(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getResourceManager() != nullptr, p->isComputer()) << i;
        EXPECT_EQ(p->getRequestManager() != nullptr, p->isComputer()) << i;
        EXPECT_EQ(p->getActionEngine() != nullptr, p->isComputer()) << i;
        if (p->getResourceManager())
            EXPECT_EQ(p->getResourceManager()->getPlayer(), p);
    }
    EXPECT_EQ(gameClock.getFrameCount(), 0);
    // No world update and no drawing on the first frame.
    EXPECT_FALSE(marker.hidden());
}

TEST_F(gameRoot, ARunningFrameUpdatesEverythingInTheLockStepOrder) {
    theObjectHandler = new jxCObjectHandler();
    theMinimap = new minimap();
    runningGame();
    // The computer player's AI pass: its battalions (an attack without a target ends), its
    // request queue and its action queue are worked.
    player* computer = cJxGamePlayers::getPlayer(2);
    computer->createBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT);
    computer->getRequestManager()->queueRequest(0, 0, 0);
    computer->getActionEngine()->queueAction(AP_ACTION_NULL, AP_CTYPE_NULL, 0, 0, nullptr);
    // A territory shows the income step: it hands the territories to the minimap.
    new territory(objpos(0, 0, 0), objpos(10, 0, 10));
    showTerritories = 1;
    gameType = 0;
    aiEnabled = true;
    networkGame = false;
    theJx.orders.sendResign(7, 0);
    // The host's first update reads the level, whose files the test does not have: it reports.
    jxtest::JournalSink reports(gameError);
    // The pointer moved.
    ASSERT_TRUE(jxtest::startPointerDevices());
    jxtest::pushPointerMove(200, 150);
    jxtest::pumpPointerEvents();
    // A key held when play starts is flushed with the keyboard.
    jxtest::holdKey(kScanLeftShift, true);
    markerWatch marker;
    theJx.tick();
    // (The dialogs take no input before 2 ms of game time.)
    const std::vector<std::string> expected = {
        "report", // the event system's first update
    };
    EXPECT_FALSE(theJx.keyboard->isKeyDown(kScanLeftShift));
    EXPECT_TRUE(marker.hidden());
    EXPECT_EQ(names(jxtest::journal()), expected);
    // The minimap ran once after the territory and the flag were noted: its update emptied the
    // frame's entries.
    EXPECT_EQ(minimap::frameCounter, 1);
    EXPECT_EQ(theMinimap->entryCount, 0);
    EXPECT_EQ(computer->getFirstBattalion(), nullptr);
    EXPECT_EQ(computer->getRequestManager()->queued(), 0);
    EXPECT_EQ(computer->getActionEngine()->queued(), 0);
    // The frame's orders are carried out after the world update.
    EXPECT_EQ(MultOrder::getProcessedCount(), 1);
    EXPECT_EQ(aiFrameCounter, 1);
    EXPECT_EQ(gameClock.getFrameCount(), 1);
}

TEST_F(gameRoot, WhatARunningFrameLeavesOutByGameTypeAiAndIntro) {
    const struct {
        int32_t type;
        bool ai;
        jxtest::IntroCamera intro;
        bool winLose;
        bool aiRuns;
        bool events;
    } cases[] = {
        {0, true, jxtest::IntroCamera::None, true, true, true},
        {2, false, jxtest::IntroCamera::Finished, true, false, true},
        {1, true, jxtest::IntroCamera::None, false, true, true},
        {1, false, jxtest::IntroCamera::Running, false, false, false},
    };
    runningGame();
    // A third player without units loses when the players evaluate their states; the other two
    // play on, so the game goes on.
    player* third = cJxGamePlayers::addPlayer(2, 0, 2);
    ASSERT_NE(third, nullptr);
    jxtest::JournalSink reports(gameError);
    for (const auto& c : cases) {
        // A new host's first update reads the level, whose files the test does not have: it
        // reports.
        delete eventHost;
        eventHost = new eventaction();
        gameType = c.type;
        aiEnabled = c.ai;
        jxtest::setIntroCamera(c.intro);
        third->setResultState(player::kPlaying);
        third->setUnitCount(0);
        jxtest::clearJournal();
        aiRequestManager* requests = cJxGamePlayers::getPlayer(2)->getRequestManager();
        ASSERT_NE(requests, nullptr);
        requests->queueRequest(0, 0, 0);
        markerWatch marker;
        theJx.tick();
        EXPECT_EQ(third->getResultState() == player::kLost, c.winLose) << c.type;
        EXPECT_EQ(requests->queued() == 0, c.aiRuns) << c.type;
        requests->process();
        // The world updates whether or not the computer players' AI runs.
        EXPECT_TRUE(marker.hidden());
        EXPECT_EQ(!jxtest::journalOf("report ").empty(), c.events) << c.type;
    }
}

TEST_F(gameRoot, AnExpiredEndCountdownOpensTheStatistics) {
    // The fixed step: every frame is 66 ms of game time.
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    runningGame();
    for (int32_t type : {1, 0}) {
        gameType = type;
        GAME_STATE = GAME_RUNNING;
        gameInProgress = true;
        endCountdown.start(1);
        for (int i = 0; i < 3; ++i)
            gameClock.update(false);
        ASSERT_TRUE(endCountdown.hasExpired());
        for (int32_t panel : {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B})
            theObjectDialog.openDialog(panel, 0, DIALOG_ACTIVATE, false);
        jxtest::clearJournal();
        context()->log().clear();
        // Open without an object, the input pass keeps it: only a hide closes it.
        jxtest::markPanelOpen(*theJx.panel, 0);
        theJx.tick();
        for (int32_t panel : {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B}) {
            EXPECT_FALSE(theObjectDialog.isActive(panel)) << panel;
            EXPECT_NE(theObjectDialog.menus[panel], nullptr) << panel;
        }
        EXPECT_TRUE(popupMenu::isClosing() || !theJx.panel->menu()->active)
            << "the end statistics hide the command panel";
        // A campaign mission's statistics (38), the others' (56).
        EXPECT_EQ(openedDialogs(), std::vector<std::string>{type == 1 ? "testScreen::draw 38 9"
                                                                      : "testScreen::draw 56 9"});
        EXPECT_TRUE(gameInProgress);
        EXPECT_EQ(pendingCommand, 0);
    }
}

// The speech update runs the ambient scape: the menus' loop in the front end, the game's scape
// (loop and one-shots) in a running game until the end countdown has run out.
TEST_F(gameRoot, TheMenusRunTheirLoopAndARunningGameItsScapeUntilTheEndCountdown) {
    soundsBesideTheProgram();
    auto loopName = [] {
        const soundSample* loop = theAmbientScape.getCurrentLoop();
        return std::string(loop ? loop->getName() : "");
    };

    GAME_STATE = GAME_FRONTEND;
    theJx.tick();
    // (The engine's files keep their names in lower case.)
    EXPECT_EQ(loopName(), "..\\sfx\\generic\\wav\\l01a.wav");
    EXPECT_TRUE(theAmbientScape.getOneShots().empty());

    // A level start resets the channels; the running frames start the game's scape.
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    resetSfxChannels();
    runningGame();
    theJx.tick();
    EXPECT_EQ(loopName(), "..\\worlddata\\demo\\scape\\l01a.wav");
    EXPECT_EQ(theAmbientScape.getOneShots().size(), 1u);

    // Once the end countdown has run out the scape is no longer started.
    resetSfxChannels();
    gameType = 0;
    endCountdown.start(1);
    for (int i = 0; i < 3; ++i)
        gameClock.update(false);
    ASSERT_TRUE(endCountdown.hasExpired());
    theJx.tick();
    EXPECT_EQ(loopName(), "");
}

TEST_F(gameRoot, PendingCommandsOfTheInterface) {
    const struct {
        int32_t command;
        bool network;
        jxtest::IntroCamera intro;
        int32_t state;      // after the tick
        const char* dialog; // opened, or null
        bool menuPaused;
    } cases[] = {
        {24, false, jxtest::IntroCamera::None, GAME_PAUSED, "testScreen::draw 24 9", true},
        // The intro is stopped instead, and play goes on.
        {24, false, jxtest::IntroCamera::Running, GAME_RUNNING, nullptr, false},
        // No menu pauses a network game.
        {24, true, jxtest::IntroCamera::None, GAME_RUNNING, nullptr, false},
        {32, false, jxtest::IntroCamera::None, GAME_PAUSED, "testScreen::draw 32 9", true},
    };
    for (const auto& c : cases) {
        runningGame();
        networkGame = c.network;
        jxtest::setIntroCamera(c.intro);
        menuPauseActive = false;
        pendingCommand = c.command;
        jxtest::clearJournal();
        theJx.tick();
        EXPECT_EQ(GAME_STATE, c.state) << c.command << c.network;
        EXPECT_EQ(menuPauseActive, c.menuPaused) << c.command;
        const auto opened = openedDialogs();
        if (c.dialog)
            EXPECT_EQ(opened, std::vector<std::string>{c.dialog});
        else
            EXPECT_TRUE(opened.empty()) << c.command;
        if (c.intro == jxtest::IntroCamera::Running)
            EXPECT_EQ(the3dEngine->movie->getMode(), oxANIMATOR_FINISHED);
        EXPECT_EQ(pendingCommand, 0);
        networkGame = false;
        jxtest::setIntroCamera(jxtest::IntroCamera::None);
        jxtest::clearPlayersTable();
    }
}

TEST_F(gameRoot, ACampaignMissionsEndOpensItsStatisticsOrLeavesWithoutThem) {
    for (bool refused : {false, true}) {
        runningGame();
        jxtest::useTestScreens().refused[COMMAND_LEAVE_TO_MENU] = refused;
        leaveRequest = 0;
        pendingCommand = COMMAND_LEAVE_TO_MENU;
        jxtest::clearJournal();
        theJx.tick();
        EXPECT_EQ(pendingCommand, 0);
        if (refused) {
            // Straight back to the main menu: the game ended, the front end loaded.
            EXPECT_TRUE(openedDialogs().empty());
            EXPECT_FALSE(gameInProgress);
            EXPECT_EQ(GAME_STATE, GAME_TO_FRONTEND);
        } else {
            EXPECT_EQ(openedDialogs(), std::vector<std::string>{"testScreen::draw 38 9"});
            EXPECT_EQ(leaveRequest, 0) << "the statistics' buttons leave";
            EXPECT_TRUE(gameInProgress);
        }
        theObjectDialog.closeAll();
        jxtest::useTestScreens().refused.clear();
        leaveRequest = 0;
        jxtest::clearPlayersTable();
    }
}

TEST_F(gameRoot, APausedFrameAdvancesTheInterfaceClockAndNotTheGameClock) {
    runningGame();
    GAME_STATE = GAME_PAUSED;
    menuPauseActive = true;
    const int32_t gameFrames = gameClock.getFrameCount();
    const int32_t interfaceFrames = interfaceClock.getFrameCount();
    jxtest::markPanelOpen(*theJx.panel, 7);
    markerWatch marker;
    theJx.tick();
    EXPECT_EQ(gameClock.getFrameCount(), gameFrames);
    EXPECT_EQ(interfaceClock.getFrameCount(), interfaceFrames + 1);
    // Frozen: the pointer and panel (its input pass closes a panel of a stale object), no world.
    EXPECT_FALSE(jxtest::isPanelOpen(*theJx.panel));
    EXPECT_FALSE(marker.hidden());
    EXPECT_EQ(MultOrder::getProcessedCount(), 0);
}

TEST_F(gameRoot, SpaceSkipsTheIntroAndTheMissionCountdownsStartThen) {
    runningGame();
    jxtest::setIntroCamera(jxtest::IntroCamera::Running);
    for (int i = 0; i < 5; ++i)
        theJx.tick();
    // While the intro plays, play has not started.
    EXPECT_EQ(tiCCountdownTimerEA::getTimeBase(), 0);
    jxtest::holdKey(kScanSpace, true);
    jxtest::clearJournal();
    theJx.tick();
    EXPECT_EQ(the3dEngine->movie->getMode(), oxANIMATOR_FINISHED);
    EXPECT_EQ(playStartTime, gameClock.getTime());
    // The keyboard was flushed: the key is no longer held.
    EXPECT_FALSE(theJx.keyboard->isKeyDown(kScanSpace));
    EXPECT_FALSE(theJx.keyboard->isSpaceDown());
    const int64_t skipped = gameClock.getTime();
    // The next frame starts play: the countdowns' base is the game time of that frame.
    theJx.tick();
    EXPECT_GE(tiCCountdownTimerEA::getTimeBase(), skipped);
    EXPECT_EQ(playStartTime, tiCCountdownTimerEA::getTimeBase());
}

TEST_F(gameRoot, ARestartEndsTheGameAndStartsTheLevelAgainWithoutTheMenus) {
    runningGame();
    campaignLevelIndex = 3;
    restartRequest = true;
    registerGameCondition(new jxtest::probeCondition());
    context()->log().clear();
    cMousep::clickFlags = 1;
    theJx.tick();
    // The level start of the same level (its loading screen, which resets the pointer); the
    // click of the old game is forgotten.
    EXPECT_TRUE(jxtest::journalInOrder({"probeCondition::~probeCondition actions 0"}));
    EXPECT_EQ(cMousep::clickFlags, 0u);
    EXPECT_GT(context()->log().count("setCursor"), 0u);
    EXPECT_TRUE(pictureLoaded("load_des_"));
    EXPECT_EQ(campaignLevelIndex, 3);
    EXPECT_FALSE(pictureLoaded("splash"));
    EXPECT_TRUE(gameInProgress);
    EXPECT_EQ(GAME_STATE, GAME_RUNNING);
    EXPECT_FALSE(restartRequest);
}

TEST_F(gameRoot, LeaveRequestsEndTheGame) {
    const struct {
        int32_t request;
        bool frontEnd;
        bool nextLevel;
    } cases[] = {{1, true, false}, {16, true, false}, {28, false, true}, {46, true, false}};
    for (const auto& c : cases) {
        runningGame();
        leaveRequest = c.request;
        jxtest::clearJournal();
        context()->log().clear();
        theJx.tick();
        EXPECT_FALSE(gameInProgress) << c.request;
        EXPECT_EQ(pictureLoaded("splash"), c.frontEnd) << c.request;
        EXPECT_EQ(pictureLoaded("load_des_"), c.nextLevel) << c.request;
        EXPECT_EQ(leaveRequest, 0);
    }
}

TEST_F(gameRoot, ScreenshotsInTheMenusAreNumberedFromZero) {
    GAME_STATE = GAME_FRONTEND;
    screenshotCount = 2;
    theJx.tick();
    theJx.tick();
    theJx.tick();
    EXPECT_EQ(screenshotCount, 0);
    EXPECT_EQ(screenshotNumber, 2);
    std::vector<std::string> saved;
    for (const oxtest::Call* call : context()->log().all("save"))
        saved.push_back(call->args);
    EXPECT_EQ(saved, (std::vector<std::string>{"c:\\Jx_000.tga", "c:\\Jx_001.tga"}));
    EXPECT_EQ(context()->log().count("grabScreen"), 2u);
}

TEST_F(gameRoot, AMenuThatCannotOpenLeavesTheGameRunning) {
    runningGame();
    const struct Case {
        bool refused;
        int32_t state;
    } cases[] = {{true, GAME_RUNNING}, {false, GAME_PAUSED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        GAME_STATE = GAME_RUNNING;
        menuPauseActive = false;
        jxtest::useTestScreens().refused[DIALOG_IN_GAME_MENU] = c.refused;
        pendingCommand = DIALOG_IN_GAME_MENU;
        theJx.tick();
        EXPECT_EQ(GAME_STATE, c.state);
        EXPECT_EQ(menuPauseActive, !c.refused);
        EXPECT_EQ(pendingCommand, 0);
    }
    theObjectDialog.closeAll();
}

TEST_F(gameRoot, ClosingTheWindow) {
    ASSERT_TRUE(winInitVideo());
    winEvent event;
    while (winPeekEvent(&event, true)) {
    }
    // From the menus the program quits.
    GAME_STATE = GAME_FRONTEND;
    onCloseMessage();
    ASSERT_TRUE(winPeekEvent(&event, true));
    EXPECT_EQ(event.type, winEventQuit);
    // In a single-player game the in-game menu is asked for.
    runningGame();
    onCloseMessage();
    EXPECT_EQ(pendingCommand, DIALOG_IN_GAME_MENU);
    EXPECT_FALSE(winPeekEvent(&event, true));
    // In a network game the local player resigns and leaves.
    pendingCommand = 0;
    networkGame = true;
    onCloseMessage();
    EXPECT_EQ(pendingCommand, 0);
    const std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][32], OM_RESIGN);
    EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), 0);
    EXPECT_EQ(sent[0][37], 1);
    networkGame = false;
}

TEST_F(gameRoot, TheSecondAnimationFrameStartsTheMusicAndTheIntro) {
    // The music plays into a stream of the sound system in manual mode.
    sndOptions options;
    options.manual = true;
    sndSetOptions(options);
    streamOutput::setThreadless(true);
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    // The staged menu song where the game looks for it.
    std::string song;
    ASSERT_TRUE(sys::mapPath("..\\sfx\\menu\\menu01.dsf", sys::PathUse::Read, song));
    std::filesystem::create_directories(std::filesystem::path(song).parent_path());
    std::filesystem::copy_file(std::string(JX_STAGE_DIR) + "/sfx/menu/menu01.dsf", song,
                               std::filesystem::copy_options::overwrite_existing);
    const struct {
        int32_t state;
        jxtest::IntroCamera intro;
        bool menuSong;
        bool introPlays;
    } cases[] = {
        {GAME_FRONTEND, jxtest::IntroCamera::None, true, false},
        {GAME_RUNNING, jxtest::IntroCamera::Waiting, false, true},
    };
    for (const auto& c : cases) {
        GAME_STATE = c.state;
        jxtest::setIntroCamera(c.intro);
        musicPlayer::closeSong();
        // The menus' update steps the animation time itself.
        oxCAnimator::setTime(0.0f, true);
        for (int i = c.state == GAME_FRONTEND ? 1 : 0; i < 2; ++i)
            oxCAnimator::setTime(0.1f * float(i + 1), false);
        jxtest::clearJournal();
        jxtest::holdKey(kScanLeftShift, true);
        theJx.update();
        EXPECT_EQ(musicPlayer::isSongOpen(), c.menuSong);
        if (c.menuSong)
            EXPECT_EQ(musicPlayer::getSong().getName(), "..\\sfx\\menu\\menu01.dsf");
        // The stream plays at the settings' music volume.
        uint32_t status = 0;
        int32_t volume = 1;
        ASSERT_TRUE(streamOutput::getBuffer()->getStatus(status));
        EXPECT_NE(status & sndStatusPlaying, 0u);
        ASSERT_TRUE(streamOutput::getBuffer()->getVolume(volume));
        const float music = theJx.settings ? theJx.settings->getMusicVolume() : 127.0f;
        EXPECT_EQ(volume, soundVolumeToAttenuation(music / 127.0f));
        ASSERT_NE(gamePointer, nullptr);
        EXPECT_EQ(gamePointer->getLayer(), fence::getTopLayer());
        if (c.introPlays)
            EXPECT_TRUE(isTrackingCamRunning());
        else
            EXPECT_FALSE(theJx.keyboard->isKeyDown(kScanLeftShift)); // flushed as play starts
    }
    musicPlayer::closeSong();
    theSoundSystem.shutdown();
    streamOutput::setThreadless(false);
}

// The level-loading sound and the menus' loop are one file: the second animation frame releases
// the sample the level start kept, and never the scape's own.
TEST_F(gameRoot, TheSecondAnimationFrameReleasesOnlyTheLoadingSoundTheLevelStartKept) {
    soundsBesideTheProgram();
    constexpr const char* kLoadingSound = "..\\sfx\\Generic\\wav\\l01a.wav";
    const std::vector<soundSample*>& loaded = theSoundSystem.getLoadedSamples();
    auto isLoaded = [&loaded](const soundSample* sample) {
        return std::count(loaded.begin(), loaded.end(), sample) == 1;
    };
    // The loaded copies of the file that are not the scape's loop.
    auto loadingSounds = [&loaded] {
        std::vector<soundSample*> out;
        for (soundSample* sample : loaded)
            if (sample != theAmbientScape.getCurrentLoop() &&
                sys::sameNameIgnoringCase(sample->getName(), kLoadingSound))
                out.push_back(sample);
        return out;
    };
    auto secondAnimationFrame = [] {
        oxCAnimator::setTime(0.0f, true);
        oxCAnimator::setTime(0.1f, false);
        theJx.update();
        ASSERT_EQ(oxCAnimator::getFrameCount(), 2);
    };
    GAME_STATE = GAME_FRONTEND;
    // The menus without a level start: only the scape has the file, and keeps it.
    secondAnimationFrame();
    const soundSample* loop = theAmbientScape.getCurrentLoop();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(sys::sameNameIgnoringCase(loop->getName(), kLoadingSound));
    EXPECT_TRUE(isLoaded(loop));
    EXPECT_TRUE(loadingSounds().empty());
    // A level start loops its own copy while the level loads.
    gameType = 1;
    jxtest::addLevel("lvl\\demo02.qlv").maxPlayers = 2;
    cJxGamePlayers::startLevel(0);
    const std::vector<soundSample*> kept = loadingSounds();
    ASSERT_EQ(kept.size(), 1u);
    uint32_t status = 0;
    ASSERT_TRUE(kept[0]->getBuffer() && kept[0]->getBuffer()->getStatus(status));
    EXPECT_TRUE(status & sndStatusLooping);
    GAME_STATE = GAME_FRONTEND;
    secondAnimationFrame();
    EXPECT_FALSE(isLoaded(kept[0]));
    EXPECT_TRUE(loadingSounds().empty());
    // Asked again, nothing is left to release.
    cJxGamePlayers::releaseLoadingSound();
    theJx.endGame();
    resetSfxChannels();
}

// Escape in a network game on its way to the front end asks for command 46: the game ends as a
// leave keeping the session (the networking system stays up for the next game), and 46 never
// reaches the dialogs.
TEST_F(gameRoot, EscapeOnTheWayOutOfANetworkGameLeavesKeepingTheSession) {
    runningGame();
    ASSERT_TRUE(theJx.startLobbyGame());
    ASSERT_TRUE(networkSystem().isInitialized());
    ASSERT_TRUE(gameInProgress);
    GAME_STATE = GAME_TO_FRONTEND;
    pendingFrontEndDialog = 0;
    ASSERT_NE(theJx.keyboard, nullptr);
    theJx.keyboard->escape();
    EXPECT_EQ(pendingCommand, LEAVE_KEEP_SESSION);
    theJx.tick();
    EXPECT_FALSE(gameInProgress);
    EXPECT_EQ(pendingCommand, 0);
    EXPECT_EQ(leaveRequest, 0);
    EXPECT_EQ(theObjectDialog.menus[LEAVE_KEEP_SESSION], nullptr);
    EXPECT_TRUE(networkSystem().isInitialized()) << "the session stays for the next game";
    networkSystem().destroy();
    networkGame = false;
}

} // namespace
