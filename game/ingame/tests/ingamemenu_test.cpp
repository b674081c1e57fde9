// The in-game menu and the pause of the in-game menus: pausing once (a second pause touches
// nothing), resuming always into a running game with one frozen clock step, the menu's layout,
// the Escape rule, and its questions answered inside the ticks that run while they wait (the
// real message box, clicked by the test at its first frame).
#include "ingame/ingamemenu.h"
#include "ingame/ingameoptions.h"

#include "audio/soundsystem.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/userinterface.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/answeringbox.h"
#include "tests/support/frontend.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpanel.h"
#include "tests/support/testscreens.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Checks that opening the in-game menu pauses the game, and that each way out of it either resumes
// the game or leaves it paused for what follows. The menu is opened through the dialog system, and
// the tests then call its command() directly and read the returned code. The outcome shows in
// shared globals: the game state, the menu pause flag, the recorder's pause, the restart request
// and the pending front-end dialog. Restart and quit run whole frames inside command() while a
// question waits, so answers must be queued before the button is released.
constexpr int32_t kMenu = inGameMenu::kDialogId;
// Dialogs that must be inactive while a menu pauses the game and active again once it resumes.
constexpr int32_t kPanels[] = {47, 51, 52};

class inGameMenuTest : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        // Has to be set before open(), whose cast to inGameMenu gives null for a dialog of another
        // class.
        jxtest::useTestScreens().real.insert(kMenu);
        jxtest::useAnsweringBox();
        for (int32_t panel : kPanels)
            theObjectDialog.openDialog(panel, 0, DIALOG_ACTIVATE, false);
        // The pause test dereferences theJx.panel, so the parts must exist before a test body
        // runs.
        theJx.createParts();
        GAME_STATE = GAME_RUNNING;
    }
    // The request and the pending dialog are globals that outlive the fixture, so they are cleared
    // here to keep a quit or restart from reaching the next test.
    void TearDown() override {
        theObjectDialog.closeAll();
        theJx.deleteParts();
        pendingFrontEndDialog = 0;
        restartRequest = false;
        FrontEndTest::TearDown();
    }
    // Opening is itself what pauses the game, so callers can check expectPaused() straight
    // afterwards. Callers must check the result for null.
    inGameMenu* open() {
        EXPECT_TRUE(theObjectDialog.openDialog(kMenu, 0, 21, false));
        return dynamic_cast<inGameMenu*>(theObjectDialog.menus[kMenu]);
    }
    static int32_t release(inGameMenu& menu, uint16_t id) {
        jxComponant* button = menu.findComponant(int16_t(id));
        EXPECT_NE(button, nullptr) << id;
        // A gtest ASSERT cannot be used in a function that returns a value, so a missing button is
        // reported above and -1 returned, which matches no expected result.
        return button ? menu.command(jxcMenu::kRelease, button, 0, 1) : -1;
    }
    // A menu pause is four things together: the game state, the menu's own flag, the recorder's
    // pause and the inactive panels.
    static void expectPaused() {
        EXPECT_EQ(GAME_STATE, GAME_PAUSED);
        EXPECT_TRUE(menuPauseActive);
        EXPECT_TRUE(inputRecorder::isPaused());
        for (int32_t panel : kPanels)
            EXPECT_FALSE(theObjectDialog.isActive(panel)) << panel;
    }
    static void expectRunning() {
        EXPECT_EQ(GAME_STATE, GAME_RUNNING);
        EXPECT_FALSE(menuPauseActive);
        EXPECT_FALSE(inputRecorder::isPaused());
        for (int32_t panel : kPanels)
            EXPECT_TRUE(theObjectDialog.isActive(panel)) << panel;
    }
};

TEST_F(inGameMenuTest, PausingTwiceTouchesNothingAndResumingAlwaysEndsRunning) {
    jxtest::markPanelOpen(*theJx.panel, 1);
    pauseGameForMenu();
    expectPaused();
    EXPECT_TRUE(popupMenu::isClosing()) << "the command panel's pop-up closes";
    // Paused already (the pause box, say): the pop-up and the recorder are left alone.
    jxtest::markPanelOpen(*theJx.panel, 1);
    // The pop-up was marked open again just before. That it is not closing afterwards shows that
    // the second pause left it alone.
    pauseGameForMenu();
    EXPECT_FALSE(popupMenu::isClosing());

    // Resuming runs one step with the clock frozen, so the frame count must be the same before and
    // after.
    const int64_t frames = gameClock.getFrameCount();
    resumeGameFromMenu();
    expectRunning();
    EXPECT_EQ(gameClock.getFrameCount(), frames) << "the one step is frozen";

    // Nothing paused by a menu: the recorder's own pause stays, the state becomes running.
    inputRecorder::setPaused(true);
    // The menu's flag is already false after the resume above, so this sets up a pause that no
    // menu made. Resuming still makes the game run but must not lift the recorder's pause.
    GAME_STATE = GAME_PAUSED;
    resumeGameFromMenu();
    EXPECT_EQ(GAME_STATE, GAME_RUNNING);
    EXPECT_TRUE(inputRecorder::isPaused());
    inputRecorder::setPaused(false);
}

TEST_F(inGameMenuTest, TheMenuPausesAndHoldsItsTitleAndFourButtons) {
    inGameMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    expectPaused();
    const struct {
        int16_t id;
        float x, y, w, h;
        JXSTRING_TYPE text;
    } rows[] = {
        {int16_t(inGameMenu::kOptionsButton), 256, 197, 128, 24, 268},
        {int16_t(inGameMenu::kQuitButton), 256, 240, 128, 24, 586},
        {int16_t(inGameMenu::kRestartButton), 256, 283, 128, 24, 587},
        {int16_t(inGameMenu::kResumeButton), 256, 332, 128, 24, 588},
    };
    // The title is centred on its record (164, 136, 320, 28) as its text measures.
    auto* title = dynamic_cast<jxcText*>(menu->findComponant(inGameMenu::kTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->text, getString(227));
    const dInfo& t = *static_cast<jxComponant*>(title)->layout;
    // Only the centre is compared, because the title's width depends on its text: 164 + 320 / 2 =
    // 324 across and 136 + 28 / 2 = 150 down.
    EXPECT_FLOAT_EQ(t.position.x + t.size.x / 2, 164 + 160);
    EXPECT_FLOAT_EQ(t.position.z + t.size.z / 2, 136 + 14);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        jxComponant* c = menu->findComponant(r.id);
        ASSERT_NE(c, nullptr);
        const dInfo& l = *c->layout;
        EXPECT_EQ(l.position.x, r.x);
        // The layout keeps the screen's vertical position and height in z, hence the comparison
        // with y and h.
        EXPECT_EQ(l.position.z, r.y);
        EXPECT_EQ(l.size.x, r.w);
        EXPECT_EQ(l.size.z, r.h);
        auto* text = dynamic_cast<jxcText*>(c);
        auto* button = dynamic_cast<jxcButton*>(c);
        // The caption sits in a different member depending on the component's class. Neither class
        // matching gives null and fails the assertion below.
        const char* shown = text ? text->text : button ? button->caption : nullptr;
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown, getString(r.text));
    }
}

TEST_F(inGameMenuTest, EscapeResumesFromTheSecondCommandOnAndResumeClosesTheMenu) {
    inGameMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    // The key is held as it would be just after opening the menu, so the first Escape command is
    // swallowed and only the second closes.
    jxtest::holdKey(kScanEscape, true);
    EXPECT_EQ(menu->command(jxcMenu::kCharacter, nullptr, 27, 0), jxcMenu::kNothing)
        << "the key that opened the menu does not close it";
    expectPaused();
    EXPECT_EQ(menu->command(jxcMenu::kCharacter, nullptr, 27, 0), jxcMenu::kClose);
    jxtest::holdKey(kScanEscape, false);
    expectRunning();

    // command() was called directly, so its kClose went to the test and not to the dialog system.
    // The old menu is closed by hand before a fresh one is opened.
    theObjectDialog.commandDialog(kMenu, DIALOG_CLOSE);
    menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(release(*menu, inGameMenu::kResumeButton), jxcMenu::kClose);
    expectRunning();
}

TEST_F(inGameMenuTest, OptionsOpenTheOptionsMenuWhileTheGameStaysPaused) {
    // Gives dialog 32, the options menu, a rectangle before the button opens it.
    jxtest::useTestScreens().layouts[32] = dInfo(160, 120, 320, 260, 4, 0, 0);
    inGameMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(release(*menu, inGameMenu::kOptionsButton), jxcMenu::kClose);
    EXPECT_NE(theObjectDialog.menus[32], nullptr);
    // This kClose differs from Resume's: the in-game menu gives way to the options and the pause
    // must hold.
    expectPaused();
}

// The questions of restart and quit, each answered by a button of the box in turn.
struct questionCase {
    const char* what;
    uint16_t button;
    // One click for each entry of questions, in the order they are asked.
    std::vector<int16_t> clicks;
    std::vector<JXSTRING_TYPE> questions;
    int32_t result;
    bool restart;
    int32_t pendingScreen;
    int32_t state;
    // Whether a close message for the window must be waiting afterwards, which only leaving to the
    // desktop posts.
    bool closePosted;
};

TEST_F(inGameMenuTest, RestartAndQuitAskAndActOnlyOnTheConfirmingAnswers) {
    // A refuses every question and B confirms the second one. In the first quit question B leads
    // to the desktop question, 528, and C to the menu question, 527. Restart asks only 340, which
    // B confirms.
    constexpr int16_t A = ingameMessage::kButtonA, B = ingameMessage::kButtonB,
                      C = ingameMessage::kButtonC;
    const questionCase cases[] = {
        {"restart refused",
         inGameMenu::kRestartButton,
         {A},
         {340},
         0,
         false,
         0,
         GAME_PAUSED,
         false},
        {"restart", inGameMenu::kRestartButton, {B}, {340}, 2, true, 0, GAME_PAUSED, false},
        {"quit refused", inGameMenu::kQuitButton, {A}, {526}, 0, false, 0, GAME_PAUSED, false},
        {"to the menu refused",
         inGameMenu::kQuitButton,
         {C, A},
         {526, 527},
         0,
         false,
         0,
         GAME_PAUSED,
         false},
        {"to the menu",
         inGameMenu::kQuitButton,
         {C, B},
         {526, 527},
         2,
         false,
         16,
         GAME_TO_FRONTEND,
         false},
        {"to the desktop refused",
         inGameMenu::kQuitButton,
         {B, A},
         {526, 528},
         0,
         false,
         0,
         GAME_PAUSED,
         false},
        {"to the desktop",
         inGameMenu::kQuitButton,
         {B, B},
         {526, 528},
         2,
         false,
         16,
         GAME_TO_FRONTEND,
         true},
    };
    for (const questionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each case rebuilds the starting state itself.
        theObjectDialog.closeAll();
        for (int32_t panel : kPanels)
            theObjectDialog.openDialog(panel, 0, DIALOG_ACTIVATE, false);
        // The case before leaves the pause on. If it stayed set, opening the menu would count as a
        // second pause and leave the panels and recorder untouched.
        menuPauseActive = false;
        inputRecorder::setPaused(false);
        GAME_STATE = GAME_RUNNING;
        restartRequest = false;
        pendingFrontEndDialog = 0;
        // Empties the queue so that a close message found at the end can only come from this case.
        for (winEvent drained; winPeekEvent(&drained, true);) {
        }
        inGameMenu* menu = open();
        ASSERT_NE(menu, nullptr);
        jxtest::queueAnswers(c.clicks);
        // Cleared after opening, so the last frame examined below was drawn during this release.
        context()->log().clear();

        EXPECT_EQ(release(*menu, c.button), c.result);
        // An answer left over would mean that a question was never asked.
        EXPECT_FALSE(jxtest::answersLeft());
        std::vector<std::string> expected;
        for (JXSTRING_TYPE q : c.questions)
            expected.emplace_back(getString(q));
        EXPECT_EQ(jxtest::questionsAsked(), expected);
        EXPECT_EQ(restartRequest, c.restart);
        EXPECT_EQ(pendingFrontEndDialog, c.pendingScreen);
        EXPECT_EQ(GAME_STATE, c.state);
        EXPECT_TRUE(menuPauseActive) << "the game is left paused; ending it ends the pause";
        // The last frame: the bare frame when the game is left (nothing of the interface
        // printed), else the question's.
        const std::vector<std::string> ops = context()->log().ops();
        const auto lastBegin = std::find(ops.rbegin(), ops.rend(), "beginFrame");
        ASSERT_NE(lastBegin, ops.rend());
        // The log is searched backwards, so the range from rbegin to lastBegin holds just what
        // followed the last beginFrame. With beginFrame, print, endFrame this is true; with
        // beginFrame, endFrame it is false.
        const bool printed = std::find(ops.rbegin(), lastBegin, "print") != lastBegin;
        EXPECT_EQ(ops.back(), "endFrame");
        const bool left = c.result == jxcMenu::kClose;
        EXPECT_EQ(printed, !left);
        if (!left) {
            // The same pointer shows that a refusal keeps the existing menu instead of building
            // another.
            EXPECT_EQ(theObjectDialog.menus[kMenu], menu);
            EXPECT_TRUE(theObjectDialog.isActive(kMenu)) << "active again after a refusal";
        }
        bool closePosted = false;
        // Reads the queue to its end even after a match, and the flag stays set once a close
        // message is seen.
        for (winEvent event; winPeekEvent(&event, true);)
            closePosted =
                closePosted || (event.type == winEventMessage && event.message == kCloseMessage);
        EXPECT_EQ(closePosted, c.closePosted);
    }
}

} // namespace
