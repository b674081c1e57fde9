// Tests of the window stand-in under SDL's offscreen driver: the frame shown in a window, the
// event pump's translation of system events, posted messages, listeners, the cursor, message
// boxes and the quit signals; and, on a virtual X display without a window manager, the size
// of a window that X did not make full screen.
#include "testprocess.h"
#include "winevent.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace {

// Feeds events in at one end, as raw SDL events or through the layer's own push and post calls,
// and checks what winPeekEvent and winWaitEvent hand out at the other, along with the state kept
// for the window. The fixture gives its tests a fresh 640x480 window and a drained queue, so the
// first event read is one the test caused. Pushed events wait in SDL's queue until something
// pumps, and flags such as active or minimised change only then, so checks on them follow a read.
// Tests that need no window, or a display of their own, stand outside the fixture.
class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(winInitVideo()) << winLastError();
        // The title ends in a byte that is not valid UTF-8 on its own, and creating the window has
        // to succeed all the same.
        window = winCreate("test window \x80", 640, 480);
        ASSERT_NE(window, nullptr) << winLastError();
        // Creating a window can raise events of its own. Left in the queue, they would be read
        // before the ones a test pushes.
        drain();
    }
    void TearDown() override {
        drain();
        winDestroy(window);
    }
    static void drain() {
        // Each peek pumps before it looks, so the loop empties SDL's queue as well as the
        // program's and ends when both have nothing left.
        winEvent e;
        while (winPeekEvent(&e, true)) {
        }
    }
    uint32_t sdlId() const {
        // SDL events name their window by this number, and the pump finds the window again from
        // it. An event with another id would be dropped or given to another window.
        return SDL_GetWindowID(static_cast<SDL_Window*>(winGetNativeWindow(window)));
    }
    // Builds the SDL event by hand instead of calling winPushKey, so the modifiers are exactly
    // those passed in and not SDL's current keyboard state.
    void pushKey(SDL_Scancode code, bool down, uint16_t mod = 0) const {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = sdlId();
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        // SDL_PushEvent answers 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on failure. A failed ASSERT leaves only this helper; the calling test
        // runs on.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Only queues the notice: SDL's own window is neither minimised nor unfocused by it. What
    // winIsActive and winIsMinimised say afterwards comes from the pump's translation alone.
    void pushWindowEvent(uint8_t what) const {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = sdlId();
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void pushMotion(int x, int y) const {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = sdlId();
        e.motion.x = x;
        e.motion.y = y;
        // The relative motion is fixed and has nothing to do with x and y, so a test can tell that
        // it is passed through and not worked out from positions.
        e.motion.xrel = 3;
        e.motion.yrel = -2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Null until SetUp has made the window. gtest calls TearDown even after a SetUp that failed,
    // so TearDown can meet it null.
    winHandle window = nullptr;
};

TEST_F(WindowTest, HeadlessWindowIsTheMainWindowAndShowsItsFrameWhole) {
    EXPECT_TRUE(winIsHeadless());
    EXPECT_EQ(winGetMode(window), winModeHeadless);
    EXPECT_EQ(winGetMainWindow(), window);
    EXPECT_TRUE(winIsActive(window));
    // Until a frame size is set the screen is the desktop.
    int32_t w, h, dw, dh;
    winGetScreenSize(&w, &h);
    winGetDesktopSize(&dw, &dh);
    EXPECT_EQ(w, dw);
    EXPECT_EQ(h, dh);
    winGetDrawableSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(winGetFrameRect(window), (winRect{0, 0, 640, 480}));
}

TEST_F(WindowTest, FrameOfAnotherAspectIsCentredWithBars) {
    // The scale is the smaller of 640/320 = 2 and 480/100 = 4.8. The picture is 640x200, and the
    // 280 rows left over split into bars of 140, so it spans rows 140 to 340.
    winSetFrameSize(window, 320, 100); // wider than the window: bars above and below
    EXPECT_EQ(winGetFrameRect(window), (winRect{0, 140, 640, 340}));
    // Here the height limits the scale: 480/240 = 2, so the picture is 200 wide and starts at (640
    // - 200) / 2 = 220. Right and bottom edges are exclusive.
    winSetFrameSize(window, 100, 240); // taller: bars left and right
    EXPECT_EQ(winGetFrameRect(window), (winRect{220, 0, 420, 480}));
    int32_t sw, sh;
    winGetScreenSize(&sw, &sh); // the game's screen is its frame
    EXPECT_EQ(sw, 100);
    EXPECT_EQ(sh, 240);

    int32_t x = 220 + 199, y = 479; // last pixel of the frame
    // Takes off the bar, then the scale: (419 - 220) / 2 = 99 and 479 / 2 = 239, both rounded
    // down.
    winWindowToFrame(window, &x, &y, false);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 239);
    x = 10; // in the left bar
    y = 5;
    // With the last argument true, a point outside the picture is pulled to its nearest edge: x =
    // 10 lies left of 220 and becomes 0, while y = 5 is inside and halves to 2.
    winWindowToFrame(window, &x, &y, true);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2);
    // Going to the window and back must give the same pixel, at both edges of the 100 pixel wide
    // frame as well as in the middle.
    for (int32_t fx : {0, 1, 50, 99}) {
        int32_t px = fx, py = 17;
        winFrameToWindow(window, &px, &py);
        winWindowToFrame(window, &px, &py, false);
        EXPECT_EQ(px, fx);
        EXPECT_EQ(py, 17);
    }
}

// A fitted headless window takes each frame size set and shows the frame unscaled, the pointer
// still in frame pixels; a window made before the switch, or after it went off, keeps its size.
TEST_F(WindowTest, FittedHeadlessWindowTakesItsFramesSize) {
    // The switch counts at the moment a window is created, so it is on for the first window only.
    // Turning it off again also keeps it from reaching windows made by later tests in the same
    // process.
    winFitHeadlessWindows(true);
    winHandle fitted = winCreate("fitted", 960, 720);
    winFitHeadlessWindows(false);
    ASSERT_NE(fitted, nullptr) << winLastError();
    winHandle kept = winCreate("kept", 960, 720);
    ASSERT_NE(kept, nullptr) << winLastError();
    // The second size differs in aspect from the first, so the fitted window has to change shape
    // again and cannot merely scale, which would bring bars.
    for (auto [fw, fh] : {std::pair{640, 480}, {320, 100}}) {
        SCOPED_TRACE(std::to_string(fw) + "x" + std::to_string(fh));
        winSetFrameSize(fitted, fw, fh);
        winSetFrameSize(kept, fw, fh);
        int32_t w = 0, h = 0;
        winGetDrawableSize(fitted, &w, &h);
        EXPECT_EQ(w, fw);
        EXPECT_EQ(h, fh);
        EXPECT_EQ(winGetFrameRect(fitted), (winRect{0, 0, fw, fh}));
        winGetDrawableSize(kept, &w, &h);
        EXPECT_EQ(w, 960);
        EXPECT_EQ(h, 720);
        // With no scaling and no bars the mapping is the identity: for 640x480 the point (639,
        // 240) stays (639, 240).
        int32_t x = fw - 1, y = fh / 2;
        winFrameToWindow(fitted, &x, &y);
        EXPECT_EQ(x, fw - 1);
        EXPECT_EQ(y, fh / 2);
    }
    // Empties the queue while both windows still exist, so no event read here refers to a
    // destroyed one.
    drain();
    winDestroy(kept);
    winDestroy(fitted);
}

TEST_F(WindowTest, KeysCarryTheirPcScanCodes) {
    struct Case {
        SDL_Scancode key;
        uint32_t scan;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_0, 0x0B},        {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F12, 0x58},    {SDL_SCANCODE_RCTRL, 0x9D},    {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_SPACE, 0x39}};
    for (const Case& c : cases) {
        // The modifier is set on the event itself, and only the right Ctrl bit may come out. Left
        // and right keys are reported apart.
        pushKey(c.key, true, KMOD_RCTRL);
        winEvent e;
        ASSERT_TRUE(winPeekEvent(&e, true));
        EXPECT_EQ(e.type, winEventKeyDown);
        EXPECT_EQ(e.window, window);
        // SDL numbers its scancodes by USB HID usage, so the code passes unchanged into hidCode
        // while scanCode comes from the tables.
        EXPECT_EQ(e.hidCode, uint32_t(c.key));
        EXPECT_EQ(e.scanCode, c.scan) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(e.modifiers, uint32_t(winModRightCtrl));
    }
    pushKey(SDL_SCANCODE_A, false);
    winEvent e;
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventKeyUp);
    // Usage 0 is no key, and 0 is also the answer for a usage without a scan code.
    EXPECT_EQ(winScanCodeOfHid(0), 0u);
}

TEST_F(WindowTest, FocusMinimiseAndCloseBecomeEvents) {
    // The two flags are the window's state after the event, not only the event's own fields. The
    // rows therefore build on each other and cannot be reordered: the minimise row expects active
    // to be false still, because focus was lost in the row before.
    struct Case {
        uint8_t sdl;
        winEventType type;
        bool active, minimised;
    } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, winEventActivate, false, false},
                 {SDL_WINDOWEVENT_MINIMIZED, winEventMinimise, false, true},
                 {SDL_WINDOWEVENT_RESTORED, winEventMinimise, false, false},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, winEventActivate, true, false},
                 {SDL_WINDOWEVENT_CLOSE, winEventClose, true, false}};
    for (const Case& c : cases) {
        pushWindowEvent(c.sdl);
        winEvent e;
        ASSERT_TRUE(winWaitEvent(&e, 1000));
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.window, window);
        // The event's own flag is compared only for the type that sets it; the window's state is
        // checked after every row.
        if (c.type == winEventActivate) {
            EXPECT_EQ(e.active, c.active);
        }
        if (c.type == winEventMinimise) {
            EXPECT_EQ(e.minimised, c.minimised);
        }
        EXPECT_EQ(winIsActive(window), c.active);
        EXPECT_EQ(winIsMinimised(window), c.minimised);
    }
    // A restore that follows no minimise (a maximised window coming back) says nothing.
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    winEvent e;
    EXPECT_FALSE(winPeekEvent(&e, false));
}

TEST_F(WindowTest, PointerIsReportedInFramePixelsAndKeptInsideTheClip) {
    winSetFrameSize(window, 320, 240); // scaled by two
    // At a scale of two, (101, 61) falls in frame pixel (50, 30). The relative motion is not
    // scaled and arrives as the 3 and -2 that were pushed.
    pushMotion(101, 61);
    winEvent e;
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMouseMove);
    EXPECT_EQ(e.x, 50);
    EXPECT_EQ(e.y, 30);
    EXPECT_EQ(e.dx, 3);
    EXPECT_EQ(e.dy, -2);

    // Right and bottom are exclusive, so the pointer may reach x = 318 and y = 238 but no further.
    const winRect clip{1, 1, 319, 239};
    winClipCursor(window, &clip);
    winRect got;
    ASSERT_TRUE(winGetCursorClip(window, &got));
    EXPECT_EQ(got, clip);
    // Row 639 lies below the 480 high window. It is first pulled to the frame's last row, 239, and
    // then to the clip's last row, 238; x goes from 0 to the clip's left edge, 1.
    pushMotion(0, 639);
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.y, 238);
    int32_t x, y;
    winGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 238);
    // Positions set by the program obey the clip too: 400 becomes 318, and 100 is inside and
    // stays.
    winSetCursorPos(window, 400, 100);
    winGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 318);
    EXPECT_EQ(y, 100);
    winClipCursor(window, nullptr);
    EXPECT_FALSE(winGetCursorClip(window, nullptr));
}

TEST_F(WindowTest, MessagesPostedFromAnotherThreadArriveInOrder) {
    // One thread posts everything and is joined before the first read, so the expected order is
    // simply the order of its calls. The quit comes last because it was posted last.
    std::thread poster([this] {
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(winPostMessage(window, 0x83FF, i, -intptr_t(i)));
        EXPECT_TRUE(winPostQuit(7));
    });
    poster.join();
    winEvent e;
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(winWaitEvent(&e, 1000));
        EXPECT_EQ(e.type, winEventMessage);
        EXPECT_EQ(e.window, window);
        EXPECT_EQ(e.message, 0x83FFu);
        EXPECT_EQ(e.a, uintptr_t(i));
        // The value travels through a pointer field of the SDL event, so negative numbers check
        // that the sign survives the casts.
        EXPECT_EQ(e.b, -intptr_t(i));
    }
    ASSERT_TRUE(winWaitEvent(&e, 1000));
    EXPECT_EQ(e.type, winEventQuit);
    EXPECT_EQ(e.message, 7u);
}

TEST_F(WindowTest, ListenersSeeSystemEventsButNotPostedOnes) {
    struct Seen {
        int keys = 0, messages = 0;
    } seen;
    // The callback is a plain function pointer and cannot capture, so the counters reach it
    // through the user pointer. They live on this stack, which is why the listener must be removed
    // before the test ends.
    const int32_t id = winAddListener(
        [](const winEvent& e, void* user) {
            auto* s = static_cast<Seen*>(user);
            if (e.type == winEventKeyDown)
                ++s->keys;
            if (e.type == winEventMessage)
                ++s->messages;
        },
        &seen);
    ASSERT_GT(id, 0);
    pushKey(SDL_SCANCODE_B, true);
    winPostMessage(window, 1, 0, 0);
    winPumpEvents();
    EXPECT_EQ(seen.keys, 1);
    // The message is queued by the same pump, but posted events skip these listeners.
    EXPECT_EQ(seen.messages, 0);
    winRemoveListener(id);
    pushKey(SDL_SCANCODE_B, true);
    winPumpEvents();
    EXPECT_EQ(seen.keys, 1);
}

TEST_F(WindowTest, WaitingOnAnEmptyQueueTimesOut) {
    winEvent e;
    const uint32_t start = SDL_GetTicks();
    EXPECT_FALSE(winWaitEvent(&e, 30));
    // The wait counts its 30 ms from a moment after start was taken, so the bound of 25 has room
    // to spare.
    EXPECT_GE(SDL_GetTicks() - start, 25u);
}

TEST_F(WindowTest, DestroyedWindowLeavesNoEventsBehind) {
    winHandle other = winCreate("other", 100, 100);
    ASSERT_NE(other, nullptr);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(winGetNativeWindow(other)));
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    // Pumping first moves the close event out of SDL's queue and into the program's, where it
    // already holds the window's handle. Destroying the window then has to take it out of there.
    winPumpEvents();
    winDestroy(other);
    winEvent got;
    EXPECT_FALSE(winPeekEvent(&got, true));
    EXPECT_EQ(winGetMainWindow(), window);
}

TEST(MessageBox, HeadlessBoxAnswersItsFirstButtonAndIsRecorded) {
    // Count, last text and queued answers are shared by the whole process, so boxes shown by
    // earlier tests must be cleared before counting.
    winTestResetBoxes();
    EXPECT_EQ(winMessageBox(nullptr, "No DirectX compatible display found", "Error", winBoxOk,
                            winIconError),
              winAnswerOk);
    EXPECT_EQ(winMessageBox(nullptr, "Quit?", "Jx", winBoxYesNo, winIconQuestion), winAnswerYes);
    EXPECT_EQ(winTestBoxCount(), 2);
    EXPECT_STREQ(winTestLastBoxText(), "Quit?");
    EXPECT_STREQ(winTestLastBoxCaption(), "Jx");
    // A queued answer serves one box. The next one falls back to its first button, so the last
    // call gets Yes again.
    winTestQueueBoxAnswer(winAnswerNo);
    EXPECT_EQ(winMessageBox(nullptr, "Again?", "Jx", winBoxYesNo, winIconQuestion), winAnswerNo);
    EXPECT_EQ(winMessageBox(nullptr, "Again?", "Jx", winBoxYesNoCancel, winIconQuestion),
              winAnswerYes);
}

TEST_F(WindowTest, AQuitSignalBecomesOneCloseRequestAndBoxesTakeTheirCloseAnswer) {
    // A signal left over from an earlier test would make the checks below pass or fail for the
    // wrong reason.
    ASSERT_EQ(winQuitSignal(), 0);
    // raise returns only after the signal handler has run, so the recorded number can be read on
    // the next line.
    std::raise(SIGTERM);
    EXPECT_EQ(winQuitSignal(), SIGTERM);
    winEvent e;
    ASSERT_TRUE(winWaitEvent(&e, -1)) << "a wait without limit wakes for it";
    EXPECT_EQ(e.type, winEventClose);
    EXPECT_EQ(e.window, window);
    // The signal is still recorded at this point, yet further pumps must not turn it into another
    // close.
    EXPECT_FALSE(winPeekEvent(&e, true)) << "once";
    winTestResetBoxes();
    // While the signal stands, boxes stop answering with their first button: Yes/No gives No, and
    // OK/Cancel gives Cancel.
    EXPECT_EQ(winMessageBox(nullptr, "Save first?", "Jx", winBoxYesNo, winIconQuestion),
              winAnswerNo);
    EXPECT_EQ(winMessageBox(nullptr, "Leave?", "Jx", winBoxOkCancel, winIconQuestion),
              winAnswerCancel);
    EXPECT_EQ(winTestBoxCount(), 2);
    // The recorded signal outlives this window, so without clearing it later tests in this process
    // would meet closing boxes.
    winTestClearQuitSignal();
    EXPECT_EQ(winQuitSignal(), 0);
}

// What X does, on a display of the test's own. Video must start on it, so the test needs a
// process of its own, as CTest runs every test.
TEST(RealDisplay, AFullScreenWindowThatXKeepsAtItsSizeShowsItsFrameInThatSize) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "video already runs in this process";
    // Declared before the window and video are set up, so the display goes away only after both
    // are shut down at the end of the test.
    jxtest::VirtualDisplay x;
    std::string error;
    ASSERT_TRUE(x.start(1280, 1024, error)) << error;
    // SDL picks its driver and display when video starts, so the environment has to be ready
    // before winInitVideo.
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("JX_WINDOWED");
    ASSERT_TRUE(winInitVideo()) << winLastError();
    winHandle window = winCreate("full screen", 640, 480);
    ASSERT_NE(window, nullptr) << winLastError();
    EXPECT_EQ(winGetMode(window), winModeFullscreen);
    // Events from the X server arrive with a delay. Pumping for about 200 ms lets the sizes settle
    // before they are read.
    for (int i = 0; i < 20; ++i) {
        winPumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // No window manager makes it full screen: SDL believes it covers the screen, X keeps it at
    // its first size, and the frame fills that.
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(winGetNativeWindow(window)), &sdlWidth, &sdlHeight);
    EXPECT_EQ(sdlWidth, 1280) << "SDL's belief, which the window stand-in does not share";
    int32_t width = 0, height = 0;
    winGetDrawableSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(winGetFrameRect(window), (winRect{0, 0, 640, 480}));
    // The centre of a 640x480 window maps to itself. Were the size taken as SDL's 1280x1024, the
    // scale would be two and x would come out as 160.
    int32_t x0 = 320, y0 = 240;
    winWindowToFrame(window, &x0, &y0, true);
    EXPECT_EQ(x0, 320) << "pointer positions 1:1";
    winDestroy(window);
    winShutdownVideo();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

TEST(Screen, ScreenSaverSwitchesAndCursorVisibilityIsKept) {
    ASSERT_TRUE(winInitVideo());
    // The setting is put back afterwards, because it belongs to the process and not to a window.
    const bool was = winIsScreenSaverEnabled();
    winSetScreenSaverEnabled(false);
    EXPECT_FALSE(winIsScreenSaverEnabled());
    winSetScreenSaverEnabled(true);
    EXPECT_TRUE(winIsScreenSaverEnabled());
    winSetScreenSaverEnabled(was);
    winShowCursor(false);
    EXPECT_FALSE(winIsCursorShown());
    winShowCursor(true);
    EXPECT_TRUE(winIsCursorShown());
    const winRect area = winGetWorkArea();
    EXPECT_GT(area.width(), 0);
    EXPECT_GT(area.height(), 0);
}

} // namespace

TEST_F(WindowTest, DialogWindowIsNeverFullScreenAndTheLatestWindow) {
    winHandle dialog = winCreateDialogWindow("dialog", 300, 200);
    ASSERT_NE(dialog, nullptr) << winLastError();
    auto* sdl = static_cast<SDL_Window*>(winGetNativeWindow(dialog));
    // SDL's desktop full screen flag includes the plain full screen bit, so this mask catches both
    // kinds.
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_RESIZABLE), 0u);
    int32_t w = 0, h = 0;
    winGetFrameSize(dialog, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // The main window stays the first one while the latest moves to the dialog, and falls back to
    // the fixture's window once the dialog is destroyed.
    EXPECT_EQ(winGetMainWindow(), window);
    EXPECT_EQ(winGetLatestWindow(), dialog);
    winDestroy(dialog);
    EXPECT_EQ(winGetLatestWindow(), window);
}

TEST_F(WindowTest, AMovedWindowKeepsItsSize) {
    winHandle dialog = winCreateDialogWindow("dialog", 300, 200);
    ASSERT_NE(dialog, nullptr) << winLastError();
    winMoveWindow(dialog, 70, 45);
    const winRect moved = winGetWindowRect(dialog);
    // The right and bottom edges follow from the kept size: 70 + 300 = 370 and 45 + 200 = 245.
    EXPECT_EQ(moved, (winRect{70, 45, 370, 245}));
    winDestroy(dialog);
    EXPECT_EQ(winGetWindowRect(dialog), winRect{});
    winMoveWindow(dialog, 1, 1); // a window that is gone: nothing happens
}

TEST_F(WindowTest, NativeListenersSeeEachSystemEvent) {
    struct Seen {
        int keys = 0;
        uint32_t window = 0;
    } seen;
    const int32_t id = winAddNativeListener(
        [](const void* native, void* user) {
            // The pointer is to the SDL event being delivered, a local of the pump, so the
            // listener copies what it needs and does not keep the address.
            const auto* e = static_cast<const SDL_Event*>(native);
            auto* s = static_cast<Seen*>(user);
            if (e->type == SDL_KEYDOWN) {
                ++s->keys;
                s->window = e->key.windowID;
            }
        },
        &seen);
    ASSERT_GT(id, 0);
    pushKey(SDL_SCANCODE_C, true);
    winPumpEvents();
    EXPECT_EQ(seen.keys, 1);
    EXPECT_EQ(seen.window, sdlId());
    winRemoveNativeListener(id);
    pushKey(SDL_SCANCODE_C, true);
    winPumpEvents();
    EXPECT_EQ(seen.keys, 1);
}

TEST_F(WindowTest, PumpHookRunsOncePerPumpAndCanPushKeys) {
    struct Hook {
        int runs = 0;
        winHandle target = nullptr;
    } hook;
    hook.target = window;
    winSetPumpHook(
        [](void* user) {
            auto* h = static_cast<Hook*>(user);
            ++h->runs;
            winPumpEvents(); // a nested pump does not run the hook again
            // Keys are pushed on the first run only. The hook runs before SDL's queue is read, so
            // the same pump collects both of them.
            if (h->runs == 1) {
                winPushKey(h->target, SDL_SCANCODE_ESCAPE, true);
                winPushKey(h->target, SDL_SCANCODE_ESCAPE, false);
            }
        },
        &hook);
    winEvent e;
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(hook.runs, 1);
    EXPECT_EQ(e.type, winEventKeyDown);
    EXPECT_EQ(e.window, window);
    EXPECT_EQ(e.scanCode, 0x01u);
    // This peek pumps again before taking the key up that was already queued, which is why the
    // count is now 2.
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventKeyUp);
    EXPECT_EQ(hook.runs, 2);
    // The hook's data is a local of this test, and TearDown pumps, so the hook has to be gone
    // before the test returns.
    winSetPumpHook(nullptr, nullptr);
    winPumpEvents();
    EXPECT_EQ(hook.runs, 2);
    EXPECT_FALSE(winPushKey(nullptr, SDL_SCANCODE_ESCAPE, true));
}

TEST_F(WindowTest, PushedMouseEventsComeAsTheMouseWouldMakeThem) {
    drain();
    winSetCursorPos(window, 10, 20);
    // All four events are pushed before any is read, so the button has to take its place from the
    // pushed move and not from the last collected pointer.
    ASSERT_TRUE(winPushMouseMove(window, 300, 200));
    ASSERT_TRUE(winPushMouseButton(window, winButtonRight, true));
    ASSERT_TRUE(winPushMouseWheel(window, 2));
    ASSERT_TRUE(winPushMouseButton(window, winButtonRight, false));
    winEvent e;
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMouseMove);
    EXPECT_EQ(e.x, 300);
    EXPECT_EQ(e.y, 200);
    // Only the direction is checked: from the left part of the window to x = 300 the motion must
    // be positive.
    EXPECT_GT(e.dx, 0);
    // The button goes down where the pushed move left the pointer.
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMouseDown);
    EXPECT_EQ(e.button, winButtonRight);
    EXPECT_EQ(e.x, 300);
    EXPECT_EQ(e.y, 200);
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMouseWheel);
    EXPECT_EQ(e.wheel, 2);
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMouseUp);
    int32_t x = 0, y = 0;
    winGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    EXPECT_FALSE(winPushMouseMove(nullptr, 1, 1));
    // A button number outside the known range is refused and not mapped to some other button.
    EXPECT_FALSE(winPushMouseButton(window, 9, true));
}

TEST_F(WindowTest, PushedFocusAndMinimisingChangeTheWindowsFlags) {
    drain();
    ASSERT_TRUE(winPushFocus(window, false));
    ASSERT_TRUE(winPushMinimise(window, true));
    winEvent e;
    // The first peek collects both pushed events, so both flags have changed by now. The queue
    // still hands the events out one at a time, in push order.
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventActivate);
    EXPECT_FALSE(e.active);
    EXPECT_FALSE(winIsActive(window));
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMinimise);
    EXPECT_TRUE(e.minimised);
    EXPECT_TRUE(winIsMinimised(window));
    winPushMinimise(window, false);
    winPushFocus(window, true);
    // The pushes alone change nothing. Draining collects them, and that sets the flags back.
    drain();
    EXPECT_FALSE(winIsMinimised(window));
    EXPECT_TRUE(winIsActive(window));
}
