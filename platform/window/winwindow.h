// The program window stand-in: SDL video, the windows made with OpenGL enabled, the frame a
// window shows, the screen, the mouse cursor and the screen saver.
//
// Presentation. The game draws a frame of a fixed size (its back buffer, 640 x 480 at start) and
// believes it owns the whole screen. A window shows that frame scaled to fit, keeping its aspect,
// centred, with black bars: on the desktop in full screen (the default), in an ordinary window
// when the environment sets JX_WINDOWED=1 (development), and in an invisible window under SDL's
// `offscreen` or `dummy` video drivers (headless, no X server). Mouse positions, cursor clipping
// and the screen size are all given in frame pixels, so the game never sees the real window size.
//
// All functions run on the main thread, except the posting functions of winevent.h.
#pragma once

#include <cstddef>
#include <cstdint>

// A window; handed around as an opaque handle.
struct winWindow;
using winHandle = winWindow*;

// A rectangle, right and bottom exclusive.
struct winRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const winRect&) const = default;
};

// How a window shows its frame.
enum winMode : int32_t {
    winModeFullscreen = 0, // desktop full screen, frame scaled
    winModeWindowed = 1,   // JX_WINDOWED=1: a window of the size asked for
    winModeHeadless = 2,   // offscreen or dummy video driver: nothing is shown
};

// Starts SDL's video (and events) on first use; later calls only answer. Also keeps the
// OpenGL library loaded until winShutdownVideo, so that windows and contexts can come and go
// cheaply. False when no video is to be had (winLastError says why).
bool winInitVideo();

// Ends SDL's video. Only for a program that has destroyed all its windows and wants SDL gone
// before it exits; nothing needs to call it.
void winShutdownVideo();

// Whether video runs on a driver that shows nothing (offscreen, dummy). Starts video.
bool winIsHeadless();

// Text of the last failure of this library.
const char* winLastError();

// The end of the process asked for by SIGINT or SIGTERM, caught from video start on (unless the
// process was started with the signal ignored): the signal's number, else 0. The pump turns it
// into a close request of the main window, modal loops end, message boxes take their close
// answer, and the program ends cleanly (exiting with 128 + the number). A second signal ends
// the process at once.
int winQuitSignal();
// Test hook: forgets a caught signal.
void winTestClearQuitSignal();

// Makes a window with OpenGL enabled, titled with the given text (Windows-1252), of the given
// client size when it is shown as a window. The first window made is the main window. Its frame
// size starts as the client size. Null on failure (winLastError says why).
winHandle winCreate(const char* title, int32_t width, int32_t height);

// Makes an ordinary window for a dialog, with OpenGL enabled: of the given client size, never
// full screen (the full-screen frame is the game's), not resizable; invisible like any other
// window under a headless video driver. Null on failure (winLastError says why).
winHandle winCreateDialogWindow(const char* title, int32_t width, int32_t height);

// Destroys the window; null does nothing.
void winDestroy(winHandle window);

// The main window (the first made and not destroyed), or null.
winHandle winGetMainWindow();

// The window made last and not yet destroyed (the one in front), or null.
winHandle winGetLatestWindow();

// Whether the handle is a window of this library that has not been destroyed.
bool winIsWindow(winHandle window);

// The SDL_Window behind a window, for the graphics stand-in that makes its OpenGL context on it.
void* winGetNativeWindow(winHandle window);

winMode winGetMode(winHandle window);

void winSetTitle(winHandle window, const char* title);

// The window's icon, from rows of 0xAARRGGBB pixels, top row first.
void winSetIcon(winHandle window, int32_t width, int32_t height, const uint32_t* argb);

// Windows-1252 text (as the game keeps it) as UTF-8, cut to fit outSize with its terminator.
void winUtf8FromCp1252(const char* text, char* out, size_t outSize);

// Brings the window to the front and gives it the keyboard focus.
void winRaise(winHandle window);

// Whether the window has the focus (always true for a headless window) or is minimised.
bool winIsActive(winHandle window);
bool winIsMinimised(winHandle window);

// The drawable size of the window in pixels (what OpenGL draws into): the window's real size,
// also where the system did not make a window full screen as asked (X without a window
// manager keeps the window's first size while SDL believes it covers the screen).
void winGetDrawableSize(winHandle window, int32_t* width, int32_t* height);

// The size of the frame the window shows; it starts as the client size, and the graphics
// stand-in sets it to its back-buffer size.
void winSetFrameSize(winHandle window, int32_t width, int32_t height);
void winGetFrameSize(winHandle window, int32_t* width, int32_t* height);

// With `on`, headless windows made from then on take their frame's size whenever it is set:
// nothing is shown, so presenting copies the frame pixel for pixel rather than scaling it to
// the size asked for. What is given in frame pixels (the pointer, the clip, the screen) stays
// as it was. Off at start: a headless window also stands in for a shown one.
void winFitHeadlessWindows(bool on);

// Where the frame lies in the drawable, in drawable pixels with the origin at the top left:
// the largest rectangle of the frame's aspect that fits, centred.
winRect winGetFrameRect(winHandle window);

// Where the window lies on the desktop and its size, in window coordinates; moving it keeps its
// size. An empty rectangle, or nothing done, for a window that is not live.
winRect winGetWindowRect(winHandle window);
void winMoveWindow(winHandle window, int32_t left, int32_t top);

// Converts a point between window coordinates (SDL's, as mouse events give them) and frame
// pixels. Points outside the frame are clamped to it when `clamp` is set.
void winWindowToFrame(winHandle window, int32_t* x, int32_t* y, bool clamp);
void winFrameToWindow(winHandle window, int32_t* x, int32_t* y);

// The primary screen's size as the game sees it: the main window's frame size once one was
// set (the game runs "full screen" at its back-buffer size, as if the display had changed
// mode), else the desktop size of the first display.
void winGetScreenSize(int32_t* width, int32_t* height);

// The desktop size of the first display and the part of it not taken by panels.
void winGetDesktopSize(int32_t* width, int32_t* height);
winRect winGetWorkArea();

// Confines the mouse pointer to a rectangle of frame pixels while the window has the focus;
// null releases it. winGetCursorClip answers the rectangle in force (false when none).
void winClipCursor(winHandle window, const winRect* frameRect);
bool winGetCursorClip(winHandle window, winRect* frameRect);

// Shows or hides the system's pointer over the window.
void winShowCursor(bool show);
bool winIsCursorShown();

// The pointer's position in frame pixels, as the last mouse event or winSetCursorPos left it.
void winGetCursorPos(winHandle window, int32_t* x, int32_t* y);
void winSetCursorPos(winHandle window, int32_t x, int32_t y);

// The screen saver: whether it may start, and switching it on and off.
bool winIsScreenSaverEnabled();
void winSetScreenSaverEnabled(bool enabled);
