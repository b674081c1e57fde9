// The main menu on the opened front end with the game's own texts: its widgets and records, each
// button's release (the menu closed with its animation, the next screen asked for with its open
// flags, the front end's globals), the network start that fails, the right button and the keys
// that change nothing, and the quit question both ways.
#include "gui/mainmenu.h"

#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "ingame/keys.h"
#include "netsystem.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/fakes/ingame/control.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/loopbacksession.h"

#include "nplobby.h"
#include "sysdebug.h"
#include "testutil.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "oxlockstep.h"

namespace {

const dInfo kScreen(0, 0, 640, 480, 4, 0, 0);
constexpr int32_t kLeft = 1, kRight = 2;

std::string& debugText() {
    static std::string text;
    return text;
}

class mainMenuTest : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        debugText().clear();
        sys::setDebugOutputSink([](const char* text) { debugText() += text; });
        openMenu();
        jxtest::clearJournal();
    }
    void TearDown() override {
        closeMenu();
        sys::setDebugOutputSink(nullptr);
        networkSystem().destroy();
        networkGame = false;
        FrontEndTest::TearDown();
    }
    void openMenu() {
        closeMenu();
        menu = std::make_unique<mainMenu>(kScreen);
        theObjectDialog.menus[mainMenu::kDialogId] = menu.get();
    }
    void closeMenu() {
        theObjectDialog.menus[mainMenu::kDialogId] = nullptr;
        menu.reset();
    }
    jxComponant* widget(uint16_t id) const { return menu->findComponant(int16_t(id)); }
    int32_t release(uint16_t id, int32_t buttons = kLeft) {
        return menu->command(jxcMenu::kRelease, widget(id), 0, buttons);
    }
    // The dialog manager's part of the journal.
    static std::vector<std::string> dialogCalls() { return jxtest::journalOf("objectDialog::"); }

    std::unique_ptr<mainMenu> menu;
};

bool at(const jxComponant& c, float x, float y, float w, float h) {
    const dInfo& l = *c.layout;
    return l.position.x == x && l.position.z == y && l.size.x == w && l.size.z == h;
}

TEST_F(mainMenuTest, TheScreenHoldsItsTitleTheSevenButtonsAndTheVersionInTheSmallFrame) {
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
    EXPECT_EQ(captions.size(), 7u);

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
        {mainMenu::kLoadGameEntry, 27, 0x15, 1, 99, 3},
        {mainMenu::kHighScoresButton, 29, 0x5, 7, 99, 3},
        {mainMenu::kOptionsButton, 39, 0x5, 7, 99, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        openMenu();
        // No widget of the screen carries the load-game entry's id; a test one does.
        if (c.id == mainMenu::kLoadGameEntry)
            menu->add(new jxcPlasmaButton(dInfo(0, 0, 10, 10, int16_t(c.id), 1, 0), "x",
                                          labelStyleGold, labelStyleYellow));
        jxComponant* button = widget(c.id);
        button->pointerFocus = true;
        gameType = 7;
        returnDialogId = 99;
        levelTerrainType = 3;
        replaySwitch = true;
        jxtest::clearJournal();
        debugText().clear();
        EXPECT_EQ(release(c.id), jxcMenu::kClose);
        EXPECT_EQ(dialogCalls(),
                  (std::vector<std::string>{"objectDialog::closeAnimated 16",
                                            "objectDialog::openDialog " + std::to_string(c.dialog) +
                                                ",0," + std::to_string(c.flags) + ",0"}));
        EXPECT_FALSE(button->pointerFocus);
        EXPECT_EQ(gameType, c.gameKind);
        EXPECT_EQ(returnDialogId, c.returnDialog);
        EXPECT_EQ(levelTerrainType, c.terrain);
        EXPECT_FALSE(replaySwitch);
        EXPECT_EQ(debugText(), "LEFT\n");
        EXPECT_EQ(networkGame, c.id == mainMenu::kNetworkButton);
        networkSystem().destroy();
        networkGame = false;
    }
}

TEST_F(mainMenuTest, ANetworkStartThatFailsLeavesTheMenuOpenAndOpensNothing) {
    // A session still open: the networking system cannot be created again.
    jxtest::loopbackNetwork loopback;
    ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "Still open"));
    jxComponant* button = widget(mainMenu::kNetworkButton);
    button->pointerFocus = true;
    EXPECT_EQ(release(mainMenu::kNetworkButton), jxcMenu::kNothing);
    EXPECT_TRUE(dialogCalls().empty());
    EXPECT_FALSE(button->pointerFocus);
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

    EXPECT_EQ(release(mainMenu::kNetworkButton), jxcMenu::kClose);
    EXPECT_EQ(dialogCalls(), (std::vector<std::string>{"objectDialog::closeAnimated 16",
                                                       "objectDialog::openDialog 45,0,21,0"}));
    EXPECT_EQ(returnDialogId, 16);
    EXPECT_EQ(gameType, 2);
    EXPECT_TRUE(networkGame);

    networkSystem().destroy();
    unsetenv("JX_LOBBY_SETTINGS");
    // Without the settings the program counts as not lobbied again.
    networkSystem().checkLobbyLaunch();
    EXPECT_FALSE(netCSystem::isLobbyLaunch());
}

TEST_F(mainMenuTest, ARightButtonOrAKeyGetsOnlyTheDefaultHandling) {
    // A componant of the toolkit's own id 1 (hide the dialog) shows the default handling.
    menu->add(
        new jxcPlasmaButton(dInfo(0, 0, 10, 10, 1, 1, 0), "x", labelStyleGold, labelStyleYellow));
    struct Case {
        const char* what;
        int32_t message;
        int32_t id; // -1 none
        int32_t key, buttons;
        int32_t result;
        const char* debug;
    } cases[] = {
        {"right release on a button", jxcMenu::kRelease, mainMenu::kCampaignButton, 0, kRight, 0,
         "RIGHT\n"},
        {"right press on the quit button", jxcMenu::kPress, mainMenu::kQuitButton, 0, kRight, 0,
         "RIGHT\n"},
        {"right release on the hiding componant", jxcMenu::kRelease, 1, 0, kRight, jxcMenu::kHide,
         "RIGHT\n"},
        {"both buttons released on the hiding componant", jxcMenu::kRelease, 1, 0, kLeft | kRight,
         jxcMenu::kHide, "LEFT\nRIGHT\n"},
        {"Enter", jxcMenu::kCharacter, -1, 13, 0, 0, ""},
        {"Escape", jxcMenu::kCharacter, -1, 27, 0, 0, ""},
        {"Escape released", jxcMenu::kCharacter, -1, -27, 0, 0, ""},
        {"a left press on a button", jxcMenu::kPress, mainMenu::kCampaignButton, 0, kLeft, 0,
         "LEFT\n"},
        {"a left release on the title", jxcMenu::kRelease, mainMenu::kTitle, 0, kLeft, 0, "LEFT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jxComponant* target = c.id < 0 ? nullptr : widget(uint16_t(c.id));
        jxtest::clearJournal();
        debugText().clear();
        replaySwitch = true;
        EXPECT_EQ(menu->command(c.message, target, c.key, c.buttons), c.result);
        EXPECT_TRUE(dialogCalls().empty());
        EXPECT_TRUE(jxtest::journalOf("ingameMessage").empty());
        EXPECT_EQ(debugText(), c.debug);
        EXPECT_FALSE(replaySwitch);
        EXPECT_EQ(gameType, 1);
        EXPECT_EQ(returnDialogId, 16);
    }
    // The left press gave the button the pointer's focus.
    EXPECT_TRUE(widget(mainMenu::kCampaignButton)->pointerFocus);
    EXPECT_FALSE(widget(mainMenu::kQuitButton)->pointerFocus);
}

TEST_F(mainMenuTest, TheQuitQuestionsSecondAnswerBringsTheMenuBackItsFirstClosesTheWindow) {
    ASSERT_TRUE(winInitVideo());
    for (winEvent drained; winPeekEvent(&drained, true);) {
    }
    struct Case {
        int32_t answer;
        int32_t result;
        std::vector<std::string> calls;
        bool closeRequested;
    } cases[] = {
        {1,
         jxcMenu::kNothing,
         {"objectDialog::commandDialog 16,2", "ingameMessage::ask",
          "objectDialog::commandDialog 16,1"},
         false},
        {2,
         jxcMenu::kNothing,
         {"objectDialog::commandDialog 16,2", "ingameMessage::ask",
          "objectDialog::commandDialog 16,1"},
         false},
        {0,
         jxcMenu::kClose,
         {"objectDialog::commandDialog 16,2", "ingameMessage::ask", "keys::flushInput false",
          "showSplashScreen 5,15000,250", "showSplashScreen 6,30000,250", "keys::flushInput false"},
         true},
    };
    theJx.createParts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fakes::ingame::state().askAnswer = c.answer;
        jxtest::clearJournal();
        EXPECT_EQ(release(mainMenu::kQuitButton), c.result);
        std::vector<std::string> calls;
        for (const std::string& entry : jxtest::journal())
            for (const char* name :
                 {"objectDialog::", "ingameMessage::ask", "keys::flushInput", "showSplashScreen"})
                if (entry.rfind(name, 0) == 0)
                    calls.push_back(entry.rfind("ingameMessage::ask", 0) == 0 ? name : entry);
        EXPECT_EQ(calls, c.calls);
        winEvent event;
        const bool posted = winPeekEvent(&event, true);
        EXPECT_EQ(posted, c.closeRequested);
        if (posted) {
            EXPECT_EQ(event.type, winEventMessage);
            EXPECT_EQ(event.message, kCloseMessage);
        }
    }
    const std::vector<std::string> asked = jxtest::journalOf("ingameMessage::ask");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::string("ingameMessage::ask Jx|") + getString(303) + "|" +
                                getString(58) + "|" + getString(59) + "|(none)");
    EXPECT_STRNE(getString(303), "");
}

} // namespace
