// The keyboard handler over the real keyboard device: characters by language and modifier, typed
// keys that a dialog takes running no command, Backspace's repeat, held arrows, the paused
// camera keys, Escape and P by time and game kind, the control groups and the selection swap,
// the mouse camera's right click, and which scan codes reach a slot.
#include "ai/resourcemanager.h"
#include "ingame/aidebug.h"
#include "ingame/ingamemessage.h"
#include "ingame/kbx.h"
#include "ingame/keys.h"
#include "ingame/mousep.h"
#include "ingame/userinterface.h"
#include "oxcamera.h"
#include "oxscene.h"
#include "players/multorder.h"
#include "players/territory.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/answeringbox.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/playerstores.h"
#include "tests/support/sentorders.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpointer.h"
#include "tests/support/testscreens.h"
#include "world/fogofwar.h"
#include "world/selectunit.h"
#include "world/tests/combattestworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using combattest::kTank;
using combattest::unit;

// A dialog of the test: it hears every typed character and takes them while `take` is set.
constexpr int32_t kTypingDialog = 30;

class keyboardCommands : public combattest::world {
  protected:
    void SetUp() override {
        combattest::world::SetUp();
        ASSERT_TRUE(jxtest::startKeyboard());
        theJx.keyboard = &keyboard;
        theJx.panel = &panel;
        GAME_STATE = GAME_RUNNING;
        jxtest::useTestScreens();
        jxtest::setGameClock(10000, 66);
        playStartTime = 0;
        cMousep::buildingRotation = 0;
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        commandObj::deselectAll();
        commandObj::pendingSelectionList.count = 0;
        hoverHandle = 0;
        theJx.keyboard = nullptr;
        theJx.panel = nullptr;
        engine.cameraList = nullptr;
        engine.scene = nullptr;
        networkGame = false;
        combattest::world::TearDown();
    }

    // A tick's keyboard step after the pushed keys reached the device.
    void poll() {
        jxtest::pumpPointerEvents();
        keyboard.poll();
    }
    void press(int32_t scan) {
        jxtest::pushKey(scan, true);
        jxtest::pushKey(scan, false);
        poll();
    }
    // Opens the typing dialog; what it hears goes to `heard`.
    void openTypingDialog(bool take) {
        ASSERT_TRUE(theObjectDialog.openDialog(kTypingDialog, 0, 21, false));
        jxtest::testScreen* screen = jxtest::screenOf(kTypingDialog);
        ASSERT_NE(screen, nullptr);
        screen->onCommand = [this, take](jxtest::testScreen&, int32_t message, jxComponant*,
                                         int32_t key, int32_t) {
            if (message == jxcMenu::kCharacter)
                heard.push_back(key);
            return take && message == jxcMenu::kCharacter ? jxcMenu::kClose : jxcMenu::kNothing;
        };
    }
    camera& addCamera() {
        engine.scene = &scene;
        auto* node = new oxCCamera();
        node->setRotation(oxCVector3d(30, 0, 0), OX_TRANSFORM_SET);
        scene.addChild(node);
        scene.selectCamera(node);
        cameras.addCamera(new camera(node, 0));
        engine.cameraList = &cameras;
        return *cameras.getCamera();
    }
    static void select(std::initializer_list<commandObj*> objects) {
        commandObj::deselectAll();
        for (commandObj* o : objects)
            o->add_select(-1);
    }
    static std::vector<int32_t> selected() {
        std::vector<int32_t> out;
        for (int i = 0; i < commandObj::selectionList.count; ++i)
            out.push_back(int32_t(commandObj::selectionList[i]));
        return out;
    }

    // The local player's objects of the type made at the point.
    static int64_t madeAt(int32_t type, const objpos& at) {
        int64_t n = 0;
        for (game_object* o : jxtest::playersObjects())
            n += o->objType == type && o->owner == getLocalPlayer() && o->position.x == at.x &&
                 o->position.z == at.z;
        return n;
    }

    keysRelease keyboard;
    userInterface panel;
    std::vector<int32_t> heard;
    oxCScene scene;
    cam_list cameras;
};

TEST(keyLayouts, EachLanguageGivesItsOwnBytesByModifier) {
    const struct Case {
        int32_t scan, language;
        bool shift, alt;
        int32_t wanted;
    } cases[] = {
        {30, 0, false, false, 'a'},  {30, 0, true, false, 'A'},   {30, 0, false, true, 'a'},
        {4, 0, true, false, 0xA3},   {8, 0, true, false, 0},      {13, 0, true, false, '+'},
        {16, 1, false, false, 'a'},  {3, 1, false, false, 0xE9},  {2, 1, false, false, 0},
        {39, 1, false, false, 'm'},  {3, 1, true, false, '2'},    {21, 2, false, false, 'z'},
        {26, 2, false, false, 0xFC}, {12, 2, false, false, 0xDF}, {39, 2, true, false, 0xD6},
        {44, 2, false, false, 'y'},  {39, 3, false, false, 0xF1}, {39, 4, false, false, 0xF2},
        {16, 5, false, true, 'Q'},   {16, 5, false, false, 'q'},  {30, 9, false, false, 'a'},
        {1, 4, true, true, 0x1B},    {14, 2, false, false, 8},    {57, 1, true, false, ' '},
        {71, 3, false, true, '7'},   {83, 5, true, false, '.'},   {55, 0, false, false, '*'},
        {200, 0, false, false, 0},   {256, 0, false, false, 0},   {-1, 0, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys::characterOf(c.scan, c.language, c.shift, c.alt), c.wanted)
            << "scan " << c.scan << " language " << c.language << " shift " << c.shift << " alt "
            << c.alt;
    // Shift comes before Alt.
    EXPECT_EQ(keys::characterOf(30, 0, true, true), 'A');
}

TEST_F(keyboardCommands, ATypedKeyGoesToTheDialogsFirstAndATakenOneRunsNoCommand) {
    const struct Case {
        const char* what;
        int32_t state;
        bool dialog, take;
        int32_t rotation;
        std::vector<int32_t> heard;
    } cases[] = {
        {"no dialog", GAME_RUNNING, false, false, 90, {}},
        {"a dialog that only listens", GAME_RUNNING, true, false, 90, {'.', -'.'}},
        {"a dialog that takes it", GAME_RUNNING, true, true, 0, {'.'}},
        {"paused", GAME_PAUSED, false, false, 0, {}},
        {"front end", GAME_FRONTEND, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GAME_STATE = c.state;
        cMousep::buildingRotation = 0;
        heard.clear();
        if (c.dialog)
            openTypingDialog(c.take);
        press(52); // the full stop
        EXPECT_EQ(cMousep::buildingRotation, c.rotation);
        EXPECT_EQ(heard, c.heard);
        theObjectDialog.closeAll();
    }
    // The comma turns the other way.
    GAME_STATE = GAME_RUNNING;
    cMousep::buildingRotation = 0;
    press(51);
    EXPECT_EQ(cMousep::buildingRotation, 270);
}

TEST_F(keyboardCommands, BackspaceTypesAtOnceThenEvery151MsAndNothingElseMeanwhile) {
    GAME_STATE = GAME_FRONTEND;
    jxtest::setClock(interfaceClock, 1000, 16);
    jxtest::pushKey(kScanBackspace, true);
    struct Step {
        int64_t at;
        int backspaces; // heard so far
    } steps[] = {{1000, 1}, {1100, 1}, {1150, 1}, {1151, 2}, {1200, 2}, {1302, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        jxtest::setClock(interfaceClock, s.at, 16);
        if (!theObjectDialog.menus[kTypingDialog])
            openTypingDialog(true);
        // A letter typed while Backspace is held is not handled.
        jxtest::pushKey(30, true);
        poll();
        int backspaces = 0;
        for (int32_t k : heard) {
            EXPECT_EQ(k, 8);
            backspaces += k == 8;
        }
        EXPECT_EQ(backspaces, s.backspaces);
        jxtest::pushKey(30, false);
    }
}

TEST_F(keyboardCommands, HeldArrowsPanTogetherAndOnlyThePageKeysActWhilePaused) {
    camera& c = addCamera();
    c.setLookAt(100, 0, 100);
    // Where a tick's keys put the look-at point from the look-at node (which follows it only
    // in the camera's own update); zero when they left it.
    auto moved = [&c](std::initializer_list<int32_t> held) {
        const oxCVector3d before = c.getLookAtPoint();
        for (int32_t k : held)
            jxtest::pushKey(k, true);
        jxtest::pumpPointerEvents();
        theJx.keyboard->poll();
        for (int32_t k : held)
            jxtest::pushKey(k, false);
        jxtest::pumpPointerEvents();
        theJx.keyboard->poll();
        const oxCVector3d after = c.getLookAtPoint();
        if (after == before)
            return oxCVector3d();
        const oxCVector3d node = c.getLookAtNodePosition();
        return oxCVector3d(after.x - node.x, 0, after.z - node.z);
    };
    const oxCVector3d up = moved({kScanUp});
    const oxCVector3d left = moved({kScanLeft});
    ASSERT_GT(std::hypot(up.x, up.z), 0.1f);
    ASSERT_GT(std::hypot(left.x, left.z), 0.1f);
    // Each of the two slots moves by both arrows: diagonally.
    const oxCVector3d both = moved({kScanUp, kScanLeft});
    EXPECT_NEAR(both.x, up.x + left.x, 0.01f);
    EXPECT_NEAR(both.z, up.z + left.z, 0.01f);

    GAME_STATE = GAME_PAUSED;
    const oxCVector3d paused = moved({kScanUp});
    EXPECT_EQ(paused.x, 0.0f);
    EXPECT_EQ(paused.z, 0.0f);
    const float distance = c.getOrbitDistance();
    moved({kScanPageDown});
    EXPECT_NE(c.getOrbitDistance(), distance);
}

TEST_F(keyboardCommands, CtrlAndADigitStoreAGroupTheDigitAloneRecallsIt) {
    unit* a = make(red, kTank, objpos(10, 0, 10));
    unit* b = make(red, kTank, objpos(20, 0, 20));
    select({a});
    jxtest::pushKey(kScanLeftCtrl, true);
    press(4); // 3
    jxtest::pushKey(kScanLeftCtrl, false);
    poll();
    EXPECT_EQ(commandObj::controlGroups[3].count, 1);
    commandObj::currentGroup = -1;
    select({b});
    press(4);
    EXPECT_EQ(selected(), std::vector<int32_t>{a->handleRecord.handle});
    // Space puts the selection aside with what the recall let go, and brings all of it back.
    press(kScanSpace);
    EXPECT_TRUE(selected().empty());
    press(kScanSpace);
    std::vector<int32_t> back = selected();
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (std::vector<int32_t>{a->handleRecord.handle, b->handleRecord.handle}));
}

TEST_F(keyboardCommands, EscapeAndPWaitThreeSecondsAndNeitherPausesANetworkGame) {
    jxtest::useAnsweringBox();
    const struct Case {
        int64_t sinceStart;
        bool network;
        int32_t command;
        bool pauseBox;
    } cases[] = {
        {2000, false, 0, false},
        {3001, false, DIALOG_IN_GAME_MENU, true},
        {10000, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceStart);
        networkGame = c.network;
        jxtest::setGameClock(50000, 66);
        playStartTime = 50000 - c.sinceStart;
        pendingCommand = 0;
        // A network game's Escape asks whether to leave it: answered Cancel here.
        jxtest::queueAnswers({ingameMessage::kButtonA});
        press(kScanEscape);
        EXPECT_EQ(jxtest::answersLeft(), !c.network);
        EXPECT_EQ(pendingCommand, c.command);
        press(kScanP);
        EXPECT_EQ(theObjectDialog.menus[DIALOG_PAUSE] != nullptr, c.pauseBox);
        theObjectDialog.closeAll();
    }
    pendingCommand = 0;
}

// Escape in a running network game asks "Quit to the main menu?" while the game runs on:
// Cancel leaves all as it was; OK resigns the local player with the leave flag, the order the
// window's close request sends, whose carrying out takes the machine out of the session.
TEST_F(keyboardCommands, EscapeInANetworkGameAsksAndOkResignsTheLocalPlayerToLeave) {
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    jxtest::useAnsweringBox();
    networkGame = true;
    const player* local = getLocalPlayer();
    ASSERT_NE(local, nullptr);
    const struct Case {
        int16_t button;
        bool resigns;
    } cases[] = {{ingameMessage::kButtonA, false}, {ingameMessage::kButtonB, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        jxtest::takeSentOrders();
        jxtest::queueAnswers({c.button});
        press(kScanEscape);
        EXPECT_FALSE(jxtest::answersLeft());
        EXPECT_EQ(jxtest::questionsAsked(), std::vector<std::string>{"Quit to the main menu?"});
        EXPECT_EQ(theObjectDialog.menus[ingameMessage::kDialogId], nullptr);
        const std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
        ASSERT_EQ(sent.size(), c.resigns ? 1u : 0u);
        if (c.resigns) {
            EXPECT_EQ(sent[0][32], OM_RESIGN);
            EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), local->getColourIndex());
            EXPECT_EQ(sent[0][37], 1);
        }
        // Nothing else is asked for: no menu, and the game goes on until the order is carried out.
        EXPECT_EQ(pendingCommand, 0);
        EXPECT_EQ(GAME_STATE, GAME_RUNNING);
    }
}

TEST_F(keyboardCommands, ARightClickOpensThePanelOnAnOwnUnitAndSwapsTheSelectionOnTheGround) {
    addCamera();
    unit* own = make(red, kTank, objpos(10, 0, 10));
    unit* other = make(red, kTank, objpos(30, 0, 10));
    select({other});
    // Over an own unit: the panel opens for it and it becomes the selection.
    hoverHandle = own->handleRecord.handle;
    keyboard.mouseCamera(0, 0, 0, false, true, false);
    keyboard.mouseCamera(0, 0, 0, false, false, false);
    ASSERT_TRUE(panel.isItemActive(0));
    EXPECT_EQ(panel.menu()->object, own->handleRecord.handle);
    EXPECT_EQ(selected(), std::vector<int32_t>{own->handleRecord.handle});
    // Over the ground: the selection is put aside.
    hoverHandle = 0;
    keyboard.mouseCamera(0, 0, 0, false, true, false);
    keyboard.mouseCamera(0, 0, 0, false, false, false);
    EXPECT_TRUE(selected().empty());
    EXPECT_GE(commandObj::pendingSelectionList.find(uint32_t(own->handleRecord.handle)), 0);
}

TEST_F(keyboardCommands, BothButtonsWithAltZoomByThePointersRise) {
    camera& c = addCamera();
    jxtest::holdKey(kScanLeftAlt, true);
    cMousep::pointerY = 200;
    keyboard.mouseCamera(0, 0, 0, false, false, false);
    keyboard.mouseCamera(0, 0, 0, true, true, false);
    const float start = c.getOrbitDistance();
    cMousep::pointerY = 190; // up
    keyboard.mouseCamera(0, -10, 0, true, true, false);
    EXPECT_EQ(c.getOrbitDistance(), start + 5.0f);
    cMousep::pointerY = 200; // down
    keyboard.mouseCamera(0, 10, 0, true, true, false);
    EXPECT_EQ(c.getOrbitDistance(), start);
    keyboard.mouseCamera(0, 0, 0, false, false, false);
    EXPECT_EQ(keyboard.bothButtons, 0);
}

// The development keys: each changes what it names with JX_DEVELOPER=1 in a single-player game,
// and nothing without the switch or in a network game (a key on one machine must not change one
// machine's world).
TEST_F(keyboardCommands, TheDevelopmentKeysActOnlyWithTheSwitchInASinglePlayerGame) {
    jxtest::testPointer pointer;
    addCamera();
    fogOfWar fog(512);
    theFogOfWar = &fog;
    auto* manager = new aiResourceManager(blue);
    blue->setResourceManager(manager);
    unit& tank = *make(red, kTank, objpos(40, 0, 40));
    const int32_t computerPage = manager->getDebugPage();
    const struct Case {
        const char* what;
        int32_t scan;
        // The state the key changes, read before and after.
        std::function<int64_t()> read;
        int64_t change;
    } cases[] = {
        {"A: the debug page", 30,
         [&] { return int64_t(aiDebugPageMode) * 10 + manager->getDebugPage(); },
         10 + (computerPage + 1) % aiResourceManager::kDebugPages - computerPage},
        {"C: the clock", 46, [] { return gameClock.getTime(); }, keysRelease::kClockAdvance},
        {"U: the fog", 22, [&] { return int64_t(fog.enabled); }, -1},
        {"M: the attribute map", 50, [] { return int64_t(attributeOverlaySwitch); }, 1},
        {"keypad minus: no territories shown", 74, [] { return int64_t(showTerritories); }, -1},
        {"L: the camera follows", 38,
         [&] { return int64_t(cameras.getCamera()->getFollowedUnit() == &tank); }, 1},
        {"Enter: the typing mode", 28, [&] { return int64_t(keyboard.typingMode); }, 1},
        {"B: an object made at the pointer", 48,
         [&] { return madeAt(keysRelease::kDeveloperTypeB, pointer.pickedPoint); }, 1},
        {"N: an object made at the pointer", 49,
         [&] { return madeAt(keysRelease::kDeveloperTypeN, pointer.pickedPoint); }, 1},
        {"S: the quick save asked for the tick's end", 31, [] { return int64_t(quickSaveRequest); },
         1},
    };
    pointer.pickedPoint = objpos(72, 0, 56);
    for (const bool network : {false, true})
        for (const bool developer : {false, true}) {
            developer ? setenv("JX_DEVELOPER", "1", 1) : unsetenv("JX_DEVELOPER");
            networkGame = network;
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << (developer ? ", switch on" : "")
                                                << (network ? ", network game" : ""));
                showTerritories = 1;
                attributeOverlaySwitch = false;
                fog.enabled = true;
                aiDebugPageMode = 0;
                keyboard.typingMode = 0;
                quickSaveRequest = false;
                hoverHandle = tank.handleRecord.handle;
                cameras.getCamera()->clearLookAt();
                const int64_t before = c.read();
                press(c.scan);
                EXPECT_EQ(c.read() - before, developer && !network ? c.change : 0);
            }
        }
    unsetenv("JX_DEVELOPER");
    networkGame = false;
    showTerritories = 0;
    attributeOverlaySwitch = false;
    keyboard.typingMode = 0;
    cameras.getCamera()->clearLookAt();
    theFogOfWar = nullptr;
    blue->setResourceManager(nullptr);
    delete manager;
    // The test's units go, then what the keys made (no live-object list owns it) while the
    // pointer is still there.
    units.clear();
    jxtest::deleteUnlistedObjects();
}

// The typing mode lets only Escape, P, comma, full stop, Space and Enter run their commands.
// Enter opens the chat box in a running network game, for every player; in a single-player
// game it does not (there it is the development typing mode, off without the switch).
TEST_F(keyboardCommands, EnterOpensTheChatBoxOnlyInANetworkGame) {
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network);
        networkGame = network;
        press(kScanEnter);
        EXPECT_EQ(theObjectDialog.menus[22] != nullptr, network);
        EXPECT_EQ(keyboard.typingMode, 0);
        theObjectDialog.closeAll();
    }
}

// H queues the help's shell command in a running single-player game only.
TEST_F(keyboardCommands, HAsksForTheHelpOnlyInASinglePlayerGame) {
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network);
        networkGame = network;
        pendingCommand = 0;
        press(35); // H
        EXPECT_EQ(pendingCommand, network ? 0 : 37);
    }
    pendingCommand = 0;
}

// T opens the sound tuning dialog with the development switch in a single-player game only.
TEST_F(keyboardCommands, TOpensTheSoundTuningOnlyWithTheSwitchInASinglePlayerGame) {
    const struct {
        bool developer, network, opens;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.developer) + " " + std::to_string(c.network));
        if (c.developer)
            setenv("JX_DEVELOPER", "1", 1);
        else
            unsetenv("JX_DEVELOPER");
        networkGame = c.network;
        press(20); // T
        EXPECT_EQ(theObjectDialog.menus[55] != nullptr, c.opens);
        theObjectDialog.closeAll();
    }
    unsetenv("JX_DEVELOPER");
}

TEST_F(keyboardCommands, TheTypingModePassesOnlyItsFewKeysToTheCommands) {
    setenv("JX_DEVELOPER", "1", 1);
    unit& tank = *make(red, kTank, objpos(40, 0, 40));
    select({&tank});
    press(kScanEnter);
    ASSERT_EQ(keyboard.typingMode, 1);
    // Ctrl+3 would store a group and Space swap the selection: only Space gets through.
    commandObj::controlGroups[3].count = 0;
    jxtest::pushKey(kScanLeftCtrl, true);
    press(4);
    jxtest::pushKey(kScanLeftCtrl, false);
    poll();
    EXPECT_EQ(commandObj::controlGroups[3].count, 0);
    EXPECT_EQ(selected(), std::vector<int32_t>{tank.handleRecord.handle});
    press(kScanSpace);
    EXPECT_TRUE(selected().empty());
    press(kScanEnter);
    EXPECT_EQ(keyboard.typingMode, 0);
    unsetenv("JX_DEVELOPER");
}

// J marks the territory under the pointer and joins it with the next one J is pressed over; K
// splits the joined one again; keypad star lays the grid out anew.
TEST_F(keyboardCommands, TheTerritoryKeysJoinSplitAndResetTheTable) {
    setenv("JX_DEVELOPER", "1", 1);
    jxtest::testPointer pointer;
    territory::deleteAll();
    territory::layoutGrid(oxCBox2d(0, 0, 64, 64), 2, 2);
    ASSERT_EQ(numTerritories, 4);
    const auto pointAt = [&pointer](int index) {
        const territory* t = territories[index];
        pointer.pickedPoint =
            objpos((t->getMinX() + t->getMaxX()) / 2, 0, (t->getMinZ() + t->getMaxZ()) / 2);
    };
    pointAt(0);
    press(36); // J
    EXPECT_NE(territories[1]->currentFlag, territories[0]->currentFlag);
    pointAt(1);
    press(36);
    EXPECT_EQ(territories[1]->currentFlag, territories[0]->currentFlag);
    EXPECT_NE(territories[2]->currentFlag, territories[0]->currentFlag);
    press(37); // K
    EXPECT_NE(territories[1]->currentFlag, territories[0]->currentFlag);
    const int32_t columns = territoryGridColumns, rows = territoryGridRows;
    territoryGridColumns = 3;
    territoryGridRows = 1;
    press(55); // keypad star
    EXPECT_EQ(numTerritories, 3);
    territoryGridColumns = columns;
    territoryGridRows = rows;
    territory::deleteAll();
    unsetenv("JX_DEVELOPER");
}

TEST(keySlots, TheScanCodesOfTheCommandKeysReachASlotAndNoOtherDoes) {
    keysRelease keyboard;
    GAME_STATE = GAME_FRONTEND; // the bindings act in no slot here
    const int32_t bound[] = {1,  2,  11, 15, 16, 25, 28, 30, 31, 38, 41, 44, 50,  51,
                             52, 55, 57, 59, 68, 71, 74, 78, 81, 83, 87, 88, 181, 199};
    const int32_t unbound[] = {0,  12, 13, 14, 26, 27, 29, 39, 40,  42,  43,  53,  54,
                               56, 58, 69, 70, 82, 84, 86, 89, 156, 183, 200, 208, 255};
    for (int32_t scan : bound)
        EXPECT_TRUE(keyboard.runCommand(scan)) << scan;
    for (int32_t scan : unbound)
        EXPECT_FALSE(keyboard.runCommand(scan)) << scan;
}

} // namespace
