// The main menu opened by the dialog manager on the front end with the game's own texts, and
// driven by pointer frames and typed keys: its widgets and records, each button's release (the
// menu closed with its animation, the next screen opened with its flags, the front end's
// globals), the network start that fails, a game started from a lobby program, the right button
// and the keys that change nothing, and the quit question both ways. The screens behind the menu
// are test screens made through the manager's factory hook.
#include "gui/mainmenu.h"
#include "gui/multmenu.h"
#include "ingame/ingamemessage.h"
#include "ingame/keys.h"

#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "netsystem.h"
#include "shell/c3dengine.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/testkeys.h"
#include "tests/support/testscreens.h"

#include "nplobby.h"
#include "oxscript.h"
#include "sysdebug.h"
#include "testutil.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kLeft = 1, kRight = 2;
constexpr int32_t kMain = mainMenu::kDialogId;

std::string& debugText() {
    static std::string text;
    return text;
}

// Whether the main menu was closing (its frame playing shut) when the next screen was made.
bool closingWhenNextMade = false;
jxcMenu* recordingFactory(int32_t id) {
    if (id != kMain) {
        jxcMenu* m = theObjectDialog.menus[kMain];
        closingWhenNextMade = m && m->closing;
    }
    return jxtest::makeTestScreen(id);
}

void drainWindowEvents() {
    for (winEvent drained; winPeekEvent(&drained, true);) {
    }
}

class mainMenuTest : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        debugText().clear();
        sys::setDebugOutputSink([](const char* text) { debugText() += text; });
        GAME_STATE = GAME_FRONTEND;
        // Every screen but the main menu itself is a test screen.
        jxtest::useTestScreens().real.insert(kMain);
        for (int32_t id = 0; id < objectDialog::kDialogs; ++id)
            jxtest::registerTestDialog(id, recordingFactory);
        closingWhenNextMade = false;
        openMenu();
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        sys::setDebugOutputSink(nullptr);
        networkSystem().destroy();
        networkGame = false;
        FrontEndTest::TearDown();
    }
    // The main menu alone on the screen, opened as the front end opens it.
    void openMenu() {
        theObjectDialog.closeAll();
        ASSERT_TRUE(theObjectDialog.openDialog(kMain, 0, 0x15, false));
        menu = dynamic_cast<mainMenu*>(theObjectDialog.menus[kMain]);
        ASSERT_NE(menu, nullptr);
        jxtest::clearJournal();
        debugText().clear();
    }
    jxComponant* widget(uint16_t id) const { return menu->findComponant(int16_t(id)); }
    // A press and a release of the buttons over the middle of the widget, a frame each.
    static void click(const jxComponant& c, int32_t buttons = kLeft) {
        const objpos middle(c.layout->position.x + c.layout->size.x / 2, 0,
                            c.layout->position.z + c.layout->size.z / 2);
        theObjectDialog.processInput(middle, 0, buttons);
        theObjectDialog.processInput(middle, buttons, 0);
    }
    // The dialogs open, in id order.
    static std::vector<int32_t> openDialogs() {
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < objectDialog::kDialogs; ++id)
            if (theObjectDialog.menus[id])
                ids.push_back(id);
        return ids;
    }
    // The main menu still open, active, and nothing else.
    static void expectMenuStays() {
        EXPECT_EQ(openDialogs(), std::vector<int32_t>{kMain});
        EXPECT_TRUE(theObjectDialog.isActive(kMain));
    }

    mainMenu* menu = nullptr;
};

bool at(const jxComponant& c, float x, float y, float w, float h) {
    const dInfo& l = *c.layout;
    return l.position.x == x && l.position.z == y && l.size.x == w && l.size.z == h;
}

TEST_F(mainMenuTest, TheScreenHoldsItsTitleTheEightButtonsAndTheVersionInTheSmallFrame) {
    struct Row {
        uint16_t id;
        float y;
        JXSTRING_TYPE caption;
    } rows[] = {
        {mainMenu::kCampaignButton, 100, 265},   {mainMenu::kNetworkButton, 144, 266},
        {mainMenu::kSkirmishButton, 188, 292},   {mainMenu::kProfilesButton, 232, 576},
        {mainMenu::kHighScoresButton, 276, 309}, {mainMenu::kOptionsButton, 320, 268},
        {mainMenu::kQuitButton, 364, 264},
    };
    // In table order: the title, the buttons from the top, the version (the frame's own widget
    // aside).
    std::vector<uint16_t> order;
    for (int i = 0; i < jxcMenu::kMaxComponants; ++i)
        if (jxComponant* c = menu->componants.get(i); c && c != menu->frameWidget)
            order.push_back(uint16_t(c->layout->componantId));
    std::vector<uint16_t> expected{mainMenu::kTitle};
    for (const Row& r : rows)
        expected.push_back(r.id);
    expected.push_back(mainMenu::kLoadGameButton);
    expected.push_back(mainMenu::kVersion);
    EXPECT_EQ(order, expected);

    std::set<std::string> captions;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        auto* b = dynamic_cast<jxcPlasmaButton*>(widget(r.id));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(at(*b, 256, r.y, 128, 24));
        EXPECT_EQ(b->getText(), getString(r.caption));
        EXPECT_STRNE(b->getText(), "");
        captions.insert(b->getText());
        // No caption makes Enter, Escape or an Alt key press a button.
        EXPECT_EQ(b->hotKey, 0);
        // Gold normally and lit white in the front end (the lit style's colour is set apart).
        EXPECT_EQ(b->captionStyle->fontId, labelStyleGold.font);
        EXPECT_EQ(b->litStyle->fontId, labelStyleYellow.font);
    }
    auto* load = dynamic_cast<jxcPlasmaButton*>(widget(mainMenu::kLoadGameButton));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(at(*load, 392, 100, 96, 24));
    EXPECT_EQ(load->getText(), getString(735));
    captions.insert(load->getText());
    EXPECT_EQ(captions.size(), 8u);

    auto* title = dynamic_cast<jxcTextBloo*>(widget(mainMenu::kTitle));
    auto* version = dynamic_cast<jxcTextBloo*>(widget(mainMenu::kVersion));
    ASSERT_TRUE(title && version);
    EXPECT_EQ(title->text, getString(270));
    EXPECT_STRNE(title->text, "");
    EXPECT_EQ(title->style->fontId, FONT16);
    // Centred on the 640 wide record (glyphs 8 wide), the box shrunk to the text.
    const float width = 8.0f * float(std::string(title->text).size());
    EXPECT_TRUE(at(*title, 320.0f - width / 2.0f, 20, width, 16));
    EXPECT_STREQ(version->text, "v1.11");
    EXPECT_EQ(version->style->fontId, FONT12);
    EXPECT_TRUE(at(*version, 40, 460, 5 * 8, 12));
    // Neither text takes the pointer.
    EXPECT_FALSE(title->state & jxComponant::kActive);
    EXPECT_FALSE(version->state & jxComponant::kActive);

    EXPECT_TRUE(menu->frameAnimated);
    EXPECT_TRUE(menu->smallFrame);
    EXPECT_EQ(menu->backgroundBitmap, 0);
    EXPECT_EQ(menu->backgroundRed, 8);
    EXPECT_EQ(menu->backgroundGreen, 8);
    EXPECT_EQ(menu->backgroundBlue, 8);
}

TEST_F(mainMenuTest, EachLeftReleaseClosesTheMenuWithItsAnimationAndOpensItsScreen) {
    struct Case {
        uint16_t id;
        int32_t dialog, flags;
        int32_t gameKind, returnDialog, terrain;
    } cases[] = {
        {mainMenu::kCampaignButton, 18, 0x15, 1, 99, 3},
        {mainMenu::kNetworkButton, 5, 0x15, 2, 99, 3},
        {mainMenu::kSkirmishButton, 45, 0x15, 0, 16, 0},
        {mainMenu::kProfilesButton, 30, 0x15, 7, 99, 3},
        {mainMenu::kLoadGameButton, 27, 0x15, 1, 99, 3},
        {mainMenu::kHighScoresButton, 29, 0x5, 7, 99, 3},
        {mainMenu::kOptionsButton, 39, 0x5, 7, 99, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        openMenu();
        gameType = 7;
        returnDialogId = 99;
        levelTerrainType = 3;
        replaySwitch = true;
        closingWhenNextMade = false;
        click(*widget(c.id));
        EXPECT_EQ(openDialogs(), std::vector<int32_t>{c.dialog});
        EXPECT_TRUE(closingWhenNextMade) << "the menu's frame was closing first";
        EXPECT_TRUE(theObjectDialog.isActive(c.dialog));
        // Drawn at once on layer 9 only with the flag 0x10.
        EXPECT_EQ(jxtest::journalOf("testScreen::draw " + std::to_string(c.dialog) + " 9").empty(),
                  !(c.flags & 0x10));
        EXPECT_EQ(gameType, c.gameKind);
        EXPECT_EQ(returnDialogId, c.returnDialog);
        EXPECT_EQ(levelTerrainType, c.terrain);
        EXPECT_FALSE(replaySwitch);
        EXPECT_EQ(debugText(), "LEFT\nLEFT\n") << "the press and the release";
        EXPECT_EQ(networkGame, c.id == mainMenu::kNetworkButton);
        networkSystem().destroy();
        networkGame = false;
    }
}

TEST_F(mainMenuTest, APressGivesTheButtonThePointersFocusAndTheReleaseTakesItBack) {
    jxComponant& campaign = *widget(mainMenu::kCampaignButton);
    jxComponant& network = *widget(mainMenu::kNetworkButton);
    theObjectDialog.processInput(objpos(300, 0, 112), 0, kLeft);
    EXPECT_TRUE(campaign.pointerFocus);
    // Let go elsewhere: no command, the menu stays.
    theObjectDialog.processInput(objpos(5, 0, 5), kLeft, 0);
    expectMenuStays();
    // A failed network start keeps the menu; its button loses the focus.
    jxtest::loopbackNetwork loopback;
    ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "Still open"));
    click(network);
    EXPECT_FALSE(network.pointerFocus);
}

TEST_F(mainMenuTest, ANetworkStartThatFailsLeavesTheMenuOpenAndOpensNothing) {
    // A session still open: the networking system cannot be created again.
    jxtest::loopbackNetwork loopback;
    ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "Still open"));
    click(*widget(mainMenu::kNetworkButton));
    expectMenuStays();
    EXPECT_FALSE(menu->closing);
    EXPECT_EQ(gameType, 1);
    EXPECT_EQ(returnDialogId, 16);
    EXPECT_FALSE(networkGame);
}

TEST_F(mainMenuTest, AGameStartedFromALobbyProgramGoesToTheSetUpLobbyAndBackToTheMenu) {
    jxtest::loopbackNetwork loopback;
    npConnectionSettings lobby;
    lobby.role = npLobbyHost;
    npSetName(lobby.playerName, "Anna");
    npSetName(lobby.address, "127.0.0.1");
    npSetName(lobby.map, "level03");
    npSetName(lobby.desc.name, "Lobby game");
    lobby.desc.instance = npNewGuid();
    lobby.desc.application = netApplicationGuid;
    lobby.desc.maxPlayers = 4;
    const std::filesystem::path file = dir / "lobby.txt";
    oxtest::writeBytes(file, npWriteLobbySettings(lobby));
    setenv("JX_LOBBY_SETTINGS", file.c_str(), 1);
    ASSERT_EQ(networkSystem().checkLobbyLaunch(), npOk);
    ASSERT_TRUE(netCSystem::isLobbyLaunch());
    returnDialogId = 99;

    click(*widget(mainMenu::kNetworkButton));
    EXPECT_EQ(openDialogs(), std::vector<int32_t>{45});
    EXPECT_TRUE(closingWhenNextMade);
    EXPECT_FALSE(jxtest::journalOf("testScreen::draw 45 9").empty());
    EXPECT_EQ(returnDialogId, 16);
    EXPECT_EQ(gameType, 2);
    EXPECT_TRUE(networkGame);
    // The lobby's host role was read before the system started afresh: this machine hosts.
    EXPECT_TRUE(networkSystem().amIHost());
    EXPECT_TRUE(multIsHost);

    networkSystem().destroy();
    unsetenv("JX_LOBBY_SETTINGS");
    // Without the settings the program counts as not lobbied again.
    networkSystem().checkLobbyLaunch();
    EXPECT_FALSE(netCSystem::isLobbyLaunch());
}

TEST_F(mainMenuTest, ALobbyJoinThatFindsNoHostLeavesTheNetworkDownForTheNextPress) {
    jxtest::loopbackNetwork loopback;
    npConnectionSettings lobby;
    lobby.role = npLobbyJoin;
    npSetName(lobby.playerName, "Ben");
    npSetName(lobby.address, "127.0.0.1");
    lobby.desc.instance = npNewGuid();
    lobby.desc.application = netApplicationGuid;
    const std::filesystem::path file = dir / "lobby.txt";
    oxtest::writeBytes(file, npWriteLobbySettings(lobby));
    setenv("JX_LOBBY_SETTINGS", file.c_str(), 1);
    ASSERT_EQ(networkSystem().checkLobbyLaunch(), npOk);
    // Pressed twice: each time the menu stays and the system is down again (a second start
    // over a running one would leave its receive thread behind).
    for (int press = 0; press < 2; ++press) {
        click(*widget(mainMenu::kNetworkButton));
        expectMenuStays();
        EXPECT_FALSE(networkGame) << press;
        EXPECT_FALSE(networkSystem().isInitialized()) << press;
    }
    unsetenv("JX_LOBBY_SETTINGS");
    networkSystem().checkLobbyLaunch();
}

TEST_F(mainMenuTest, ARightButtonOrAKeyGetsOnlyTheDefaultHandling) {
    struct Case {
        const char* what;
        int32_t buttons; // a click with them, or 0 for the key
        uint16_t id;
        int32_t key;
        const char* debug;
        bool hidden; // the default handling hid the menu
    } cases[] = {
        {"right click on a button", kRight, mainMenu::kCampaignButton, 0, "RIGHT\nRIGHT\n", false},
        {"right click on the quit button", kRight, mainMenu::kQuitButton, 0, "RIGHT\nRIGHT\n",
         false},
        {"left click on the version", kLeft, mainMenu::kVersion, 0, "", false},
        {"Enter", 0, 0, 13, "", false},
        {"Escape", 0, 0, 27, "", false},
        {"Escape let go", 0, 0, -27, "", false},
        {"Alt and the first letter of a caption", 0, 0, 'c', "", false},
        // A componant of the toolkit's own id 1 hides its dialog by default.
        {"right click on a hiding componant", kRight, 1, 0, "RIGHT\nRIGHT\n", true},
    };
    jxtest::holdKey(kScanLeftAlt, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMenu();
        menu->add(new jxcPlasmaButton(dInfo(20, 20, 40, 20, 1, 1, 0), "x", labelStyleGold,
                                      labelStyleYellow));
        replaySwitch = true;
        if (c.buttons)
            click(*widget(c.id), c.buttons);
        else
            EXPECT_FALSE(theObjectDialog.typeChar(c.key));
        EXPECT_EQ(openDialogs(), std::vector<int32_t>{kMain});
        EXPECT_EQ(theObjectDialog.isActive(kMain), !c.hidden);
        EXPECT_FALSE(menu->closing);
        EXPECT_EQ(theObjectDialog.menus[ingameMessage::kDialogId], nullptr);
        EXPECT_EQ(debugText(), c.debug);
        // The flag is cleared whenever the menu got a command (the version takes no pointer).
        EXPECT_EQ(replaySwitch, c.id == mainMenu::kVersion);
        EXPECT_EQ(gameType, 1);
        EXPECT_EQ(returnDialogId, 16);
    }
}

// The quit question is the real message box; its captions (texts 58 and 59) take Enter and
// Escape, read by the ticks that run while it waits. Each case on a fresh front end.
struct quitCase {
    const char* what;
    int32_t scanCode; // 0: the program is asked to quit while the box waits
    int32_t answer;
    bool menuStays;
    // The closing pictures the splash screens load.
    std::vector<std::string> pictures;
};

// Each answer in a test program of its own (a suite each): a second box answered by the keyboard
// in one program has not been seen to get its keys (see the closing note of the message box).
class quitQuestion : public mainMenuTest {
  protected:
    void answer(const quitCase& c);
};

void quitQuestion::answer(const quitCase& c) {
    ASSERT_TRUE(winInitVideo());
    drainWindowEvents();
    theJx.createParts();
    ASSERT_TRUE(jxtest::startKeyboard());
    jxtest::useTestScreens().real.insert(ingameMessage::kDialogId);
    openMenu();
    context()->log().clear();
    if (c.scanCode) {
        // Shift is held on the keyboard itself, which the ticks read.
        jxtest::pushKey(kScanLeftShift, true);
        jxtest::pushKey(c.scanCode, true);
        jxtest::pushKey(c.scanCode, false);
    } else {
        winPostQuit(0);
    }
    click(*widget(mainMenu::kQuitButton));
    EXPECT_EQ(ingameMessage::getAnswer(), c.answer);
    // The first answer flushes the keyboard: the held Shift is let go.
    if (c.answer == 0)
        EXPECT_FALSE(theJx.keyboard->isKeyDown(kScanLeftShift));
    // The box showed the question while it waited (not with a quit request, which ends the wait
    // before a frame).
    bool asked = false;
    for (const oxtest::Call* print : context()->log().all("print"))
        asked = asked || print->args.find(getString(303)) != std::string::npos;
    EXPECT_EQ(asked, c.scanCode != 0);
    std::vector<std::string> pictures;
    for (const oxtest::Call* load : context()->log().all("load"))
        pictures.push_back(load->args.substr(0, load->args.find(',')));
    EXPECT_EQ(pictures, c.pictures);
    if (c.menuStays)
        expectMenuStays();
    else
        EXPECT_TRUE(openDialogs().empty());
    // The window is asked to close by the first answer; the quit request is posted again for the
    // outer loop; the second answer posts nothing.
    std::vector<std::pair<int32_t, uint32_t>> posted;
    for (winEvent event; winPeekEvent(&event, true);)
        if (event.type == winEventMessage || event.type == winEventQuit)
            posted.emplace_back(int32_t(event.type),
                                event.type == winEventQuit ? 0 : event.message);
    std::vector<std::pair<int32_t, uint32_t>> expected;
    if (c.answer == 0)
        expected.emplace_back(int32_t(winEventMessage), kCloseMessage);
    if (c.answer == -1)
        expected.emplace_back(int32_t(winEventQuit), 0);
    EXPECT_EQ(posted, expected);
    EXPECT_STRNE(getString(303), "");
}

class quitByEnter : public quitQuestion {};
class quitByEscape : public quitQuestion {};
class quitRequested : public quitQuestion {};

TEST_F(quitByEnter, TheFirstAnswerClosesTheWindow) {
    answer({"Enter", kScanEnter, 0, false, {"splashshots.tga", "splashusp.tga"}});
}

TEST_F(quitByEscape, TheSecondAnswerBringsTheMenuBack) {
    answer({"Escape", kScanEscape, 2, true, {}});
}

TEST_F(quitRequested, AQuitRequestEndsTheQuestionUnansweredAndIsPostedAgain) {
    answer({"QuitRequest", 0, -1, true, {}});
}

// The staged game root with the front end's screen and its 3-D frames, so that closing the menu
// plays its frame shut through the game's own ticks.
class mainMenuFrames : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        C3dEngine::setFrontEndSearchPaths();
        jxcMenu::loadMenuFrames();
        GAME_STATE = GAME_FRONTEND;
        jxtest::useTestScreens().real.insert(kMain);
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        forgetMenuFrames();
        oxCScript::unloadSymbols();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        oxtest::GameRootTest::TearDown();
    }
};

TEST_F(mainMenuFrames, AMenuClosedByATickOfItsClosingAnimationIsNotTouchedAgain) {
    ASSERT_TRUE(theObjectDialog.openDialog(kMain, 0, 0x15, false));
    auto* menu = dynamic_cast<mainMenu*>(theObjectDialog.menus[kMain]);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menuFrameAnimator, nullptr) << "the frame is loaded";
    ASSERT_TRUE(menu->skipFrameAnimation());
    ASSERT_TRUE(menu->isFrameAnimationDone());
    // A small screen beside it closes the main menu in the first tick that its closing runs.
    jxtest::useTestScreens().layouts[2] = dInfo(620, 0, 10, 10, 4, 1, 0);
    ASSERT_TRUE(theObjectDialog.openDialog(2, 0, 0x5, false));
    int ticks = 0;
    jxtest::screenOf(2)->onBeginFrame = [&ticks](jxtest::testScreen&) {
        jxcMenu* m = theObjectDialog.menus[kMain];
        if (m && m->closing) {
            ++ticks;
            theObjectDialog.commandDialog(kMain, 0x20);
        }
    };
    const objpos middle(300, 0, 112);
    theObjectDialog.processInput(middle, 0, kLeft);
    theObjectDialog.processInput(middle, kLeft, 0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(theObjectDialog.menus[kMain], nullptr);
    EXPECT_NE(jxtest::screenOf(18), nullptr) << "the level selection still opens";
    EXPECT_EQ(gameType, 1);
}

} // namespace
