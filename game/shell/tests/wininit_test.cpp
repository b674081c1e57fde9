// The start-up module: the main window's message table (close, activation, the F9 run-flag
// keys, the callback lists), the message loop that ticks only while the program is active, the
// message boxes and the input context.
#include "inpcontext.h"
#include "oxrendercontext.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/timers.h"
#include "shell/wininit.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "winevent.h"
#include "winmessagebox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using messageTable = jxtest::FrontEndTest;

// Takes every waiting event off the queue, so that a test which posts its own messages does not
// meet older ones.
void drainEvents() {
    winEvent event;
    while (winPeekEvent(&event, true)) {
    }
}

// The clock is re-based as the program becomes active, not at the next frame's clock step: that
// frame's update runs first, and its timers would read no time gone.
TEST_F(messageTable, ActivationRaisesTheRunFlagAndRebasesTheClockAndDeactivationLowersIt) {
    // Starts with the flag down, so that finding it up later can only come from the activation.
    renderContext->clearEngineFlag();
    gameClock.init();
    gameClock.skipAhead(4000);
    tiCCountdownTimer countdown;
    // Started at 4000 for 1000; the clock then moves on by 264, which gives time 4264, elapsed 264
    // and remaining 736. The activation must leave all three as they are.
    countdown.start(1000);
    gameClock.skipAhead(264);
    const int32_t frames = gameClock.getFrameCount();
    winEvent activate;
    activate.type = winEventActivate;
    activate.active = true;
    theWininit.dispatch(activate);
    EXPECT_TRUE(renderContext->isEngineFlagSet());
    // Nothing is left for the next clock step to re-base: the dispatch has already done it.
    EXPECT_FALSE(gameClock.isRebasePending());
    EXPECT_EQ(gameClock.getTime(), 4264);
    // Re-basing is not a frame, so the count stays.
    EXPECT_EQ(gameClock.getFrameCount(), frames);
    EXPECT_EQ(countdown.getElapsed(), 264);
    EXPECT_EQ(countdown.getRemaining(), 736);
    EXPECT_TRUE(theWininit.active);
    activate.active = false;
    theWininit.dispatch(activate);
    EXPECT_FALSE(renderContext->isEngineFlagSet());
    EXPECT_FALSE(theWininit.active);
    // The clock is global; the skipped time must not leak into the next test.
    gameClock.init();
}

TEST_F(messageTable, F9WithRightCtrlRaisesTheRunFlagAndWithRightAltLowersIt) {
    const struct {
        uint32_t scanCode;
        uint32_t modifiers;
        bool before;
        bool after;
    } cases[] = {
        {kRunFlagKey, winModRightCtrl, false, true},
        {kRunFlagKey, winModRightAlt, true, false},
        // The left keys and other keys leave it alone.
        {kRunFlagKey, winModLeftCtrl, false, false},
        {kRunFlagKey, winModLeftAlt, true, true},
        {0x42, winModRightAlt, true, true},
    };
    // The flag lives in the shared render context, so each case sets its own starting state first.
    for (const auto& c : cases) {
        if (c.before)
            renderContext->setEngineFlag();
        else
            renderContext->clearEngineFlag();
        winEvent key;
        key.type = winEventKeyDown;
        key.scanCode = c.scanCode;
        key.modifiers = c.modifiers;
        theWininit.dispatch(key);
        EXPECT_EQ(renderContext->isEngineFlagSet(), c.after) << c.scanCode << " " << c.modifiers;
    }
}

TEST_F(messageTable, CallbackListsRunNewestFirstAndForgetRemovedNodes) {
    // Static, so that the callback below can reach it without capturing anything. It outlives the
    // test, hence the clear before use.
    static std::vector<std::string> calls;
    calls.clear();
    auto note = [](void* user, const winEvent&) {
        calls.push_back(static_cast<const char*>(user));
    };
    // The nodes live on this test's stack and are linked by address, so all of them have to be
    // removed again before the test returns.
    wininitCallback first{note, const_cast<char*>("first")};
    wininitCallback second{note, const_cast<char*>("second")};
    wininitCallback third{note, const_cast<char*>("third")};
    theWininit.addCallback(WININIT_MOUSE_MOVE, &first);
    theWininit.addCallback(WININIT_MOUSE_MOVE, &second);
    theWininit.addCallback(WININIT_MOUSE_MOVE, &third);
    winEvent move;
    move.type = winEventMouseMove;
    theWininit.dispatch(move);
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "second", "first"}));
    calls.clear();
    // Takes the middle node out, which checks that its neighbours are joined up: third must still
    // lead to first.
    theWininit.removeCallback(WININIT_MOUSE_MOVE, &second);
    // A node of no list is ignored.
    wininitCallback stray{note, const_cast<char*>("stray")};
    theWininit.removeCallback(WININIT_MOUSE_MOVE, &stray);
    theWininit.dispatch(move);
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "first"}));
    theWininit.removeCallback(WININIT_MOUSE_MOVE, &third);
    theWininit.removeCallback(WININIT_MOUSE_MOVE, &first);
    calls.clear();
    theWininit.dispatch(move);
    EXPECT_TRUE(calls.empty());
}

TEST_F(messageTable, TheLoopTicksOnlyWhileTheProgramIsActive) {
    ASSERT_TRUE(winInitVideo());
    drainEvents();
    static std::atomic<int> ticks{0};
    const struct {
        bool active;
        bool minimised;
        bool ticks;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    // Only the last case, active and not minimised, may tick; a minimised program does not, even
    // while it is marked active.
    for (const auto& c : cases) {
        ticks = 0;
        theWininit.active = c.active;
        theWininit.minimised = c.minimised;
        // The loop runs until it meets a quit, so another thread posts one after 150 ms. Its code,
        // 7, comes back as the loop's result.
        std::thread quitter([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            winPostQuit(7);
        });
        EXPECT_EQ(theWininit.messageLoop([] { ++ticks; }), 7);
        quitter.join();
        // Checks just whether any tick came, as their number depends on the speed of the machine.
        EXPECT_EQ(ticks > 0, c.ticks) << c.active << c.minimised;
    }
    // Both flags belong to the global object and are put back for the tests that follow.
    theWininit.active = theWininit.minimised = false;
}

TEST_F(messageTable, ALoopOfItsOwnTakesTheWaitingMessagesAndLeavesAQuitForTheMessageLoop) {
    ASSERT_TRUE(winInitVideo());
    drainEvents();
    // In a running game a close message sets pendingCommand instead of quitting, so the command
    // serves here as a sign that the message was handled.
    GAME_STATE = GAME_RUNNING;
    pendingCommand = 0;
    ASSERT_TRUE(winPostMessage(nullptr, kCloseMessage, 0, 0));
    // False means that the queue was worked off without meeting a quit.
    EXPECT_FALSE(theWininit.takeWaitingMessages());
    EXPECT_EQ(pendingCommand, DIALOG_IN_GAME_MENU);
    // A quit stops the taking, the messages behind it left waiting, and is posted again.
    pendingCommand = 0;
    ASSERT_TRUE(winPostQuit(5));
    ASSERT_TRUE(winPostMessage(nullptr, kCloseMessage, 0, 0));
    EXPECT_TRUE(theWininit.takeWaitingMessages());
    EXPECT_EQ(pendingCommand, 0);
    // The quit was posted again behind the waiting close, so the loop handles the close first and
    // then returns the quit's code, 5.
    EXPECT_EQ(theWininit.messageLoop(nullptr), 5);
    EXPECT_EQ(pendingCommand, DIALOG_IN_GAME_MENU);
}

TEST_F(messageTable, ACloseMessageQuitsFromTheMenusAndAsksForTheMenuInAGame) {
    ASSERT_TRUE(winInitVideo());
    drainEvents();
    GAME_STATE = GAME_FRONTEND;
    ASSERT_TRUE(winPostMessage(nullptr, kCloseMessage, 0, 0));
    // In the menus the close becomes a quit with code 0, which ends the loop.
    EXPECT_EQ(theWininit.messageLoop(nullptr), 0);
    GAME_STATE = GAME_RUNNING;
    winEvent close;
    close.type = winEventClose;
    theWininit.dispatch(close);
    EXPECT_EQ(pendingCommand, DIALOG_IN_GAME_MENU);
    winEvent event;
    // The queue is empty, so closing in a game has asked for the menu without posting a quit as
    // well.
    EXPECT_FALSE(winPeekEvent(&event, true));
}

TEST_F(messageTable, ErrorReportsAreCutToEightyCharactersAndShownWhenAsked) {
    winTestResetBoxes();
    const std::string longText(100, 'x');
    // The null part is skipped and the others are joined: 4 characters of "one " and 100 of x are
    // cut to 80, which leaves 76 of the x.
    theWininit.report_error("Caption", false, "one ", nullptr, longText.c_str());
    EXPECT_EQ(std::strlen(theWininit.getLastReport()), 80u);
    EXPECT_EQ(std::string(theWininit.getLastReport()).substr(0, 5), "one x");
    // The second argument decides on the box; with false the text is just kept for getLastReport.
    EXPECT_EQ(winTestBoxCount(), 0);
    theWininit.report_error("Caption", true, "a", "b", "c");
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "abc");
    EXPECT_STREQ(winTestLastBoxCaption(), "Caption");
    theWininit.report_system_error("System", false, 2);
    EXPECT_STREQ(theWininit.getLastReport(), std::strerror(2));
    // Zero, a negative number and one far beyond the known errors all fall back to the same fixed
    // text.
    for (int32_t code : {0, -5, 999999}) {
        theWininit.report_system_error("System", false, code);
        EXPECT_STREQ(theWininit.getLastReport(), "Unknown error") << code;
    }
    // The name given here becomes the caption of the question box below.
    theWininit.initialise("Program", "c:\\jx.log", "c:\\jx.dmp");
    // The answer has to be queued before the question, because askYesNo returns with it.
    winTestQueueBoxAnswer(winAnswerYes);
    EXPECT_TRUE(theWininit.askYesNo("Sure?"));
    EXPECT_STREQ(winTestLastBoxCaption(), "Program");
    winTestQueueBoxAnswer(winAnswerNo);
    EXPECT_FALSE(theWininit.askYesNo("Sure?"));
    winTestResetBoxes();
}

TEST_F(messageTable, ADialogIsCentredOverTheMainWindow) {
    ASSERT_EQ(mainWindow, nullptr);
    mainWindow = winCreate("jx", 640, 480);
    ASSERT_NE(mainWindow, nullptr);
    // Half the difference in size is added to the main window's corner: 100 + (640 - 300) / 2 =
    // 270 and 50 + (480 - 200) / 2 = 190. For 641 the half of -1 is rounded to 0, so the left edge
    // stays at 100. For 800 x 600 it is 100 - 80 = 20 and 50 - 60 = -10.
    const struct {
        int32_t width, height;
        winRect expected; // with the main window at (100, 50), 640 x 480
    } cases[] = {
        {300, 200, {270, 190, 570, 390}},
        {641, 481, {100, 50, 741, 531}}, // one pixel more: the odd pixel goes right and down
        {800, 600, {20, -10, 820, 590}}, // larger than the main window: still centred
    };
    winMoveWindow(mainWindow, 100, 50);
    // Kept for the last check, that centring the main window on itself does not move it. The
    // expected rectangles hold for exactly this size, so it is asserted first.
    const winRect main = winGetWindowRect(mainWindow);
    ASSERT_EQ(main.width(), 640);
    ASSERT_EQ(main.height(), 480);
    for (const auto& c : cases) {
        winHandle dialog = winCreateDialogWindow("tuning", c.width, c.height);
        ASSERT_NE(dialog, nullptr);
        centre_window(dialog);
        EXPECT_EQ(winGetWindowRect(dialog), c.expected) << c.width << " x " << c.height;
        winDestroy(dialog);
    }
    // Nothing to centre: no window, or the main window itself.
    centre_window(nullptr);
    centre_window(mainWindow);
    EXPECT_EQ(winGetWindowRect(mainWindow), main);
    winDestroy(mainWindow);
    // The global must not keep a destroyed window; this test itself begins by requiring it to be
    // null.
    mainWindow = nullptr;
}

TEST_F(messageTable, TheInputContextIsMadeOnceAndReleased) {
    // False means success here, as the pointer and the stored result confirm.
    EXPECT_FALSE(createDirectInput());
    ASSERT_NE(directInput, nullptr);
    EXPECT_EQ(inpContextVersion(directInput), kInputVersion);
    EXPECT_EQ(directInputResult, inpOk);
    // Made again, the old one is released first.
    EXPECT_FALSE(createDirectInput());
    // Releasing also sets the global pointer to null, so no released context stays reachable
    // through it.
    releaseDirectInput();
    EXPECT_EQ(directInput, nullptr);
}

} // namespace
