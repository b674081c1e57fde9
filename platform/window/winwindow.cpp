// The program window stand-in on SDL2: video start, windows with OpenGL, the frame shown in
// them, the screen, the pointer and the screen saver.
#include "winwindow.h"
#include "winwindowimpl.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Keeps a list of live SDL windows and converts between three spaces: the program's frame, SDL's
// window coordinates and drawable pixels. Creating a window starts video on demand, picks a mode
// and appends to the list; winIsLive looks handles up there, so functions that check with it
// answer a destroyed handle with a default or do nothing. Pointer position and clip are stored in
// frame pixels and converted for SDL through winGetFrameRect, which centres the frame with its
// aspect kept. winShutdownVideo destroys the windows before it unloads OpenGL and stops SDL.
bool videoStarted = false;
bool glLoaded = false;
// Read by the posting functions on other threads.
std::atomic<uint32_t> messageType{0};
std::atomic<uint32_t> quitType{0};
uint32_t startTicks = 0;
bool cursorShown = true;
bool fitHeadless = false;        // winFitHeadlessWindows
std::vector<winWindow*> windows; // in order of creation; the first is the main window
char lastError[512] = "";

// Unset, empty and exactly "0" count as off; other values, even "no", count as on.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// A signal handler may interrupt the program anywhere, so it does no more than store the number in
// a type the language lets it write; loops ask for it through winQuitSignal.
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void onQuitSignal(int signal) {
    caughtSignal = signal;
}

// SIGINT and SIGTERM are the program's to answer: it ends its loops and cleans up. SDL's own
// handlers only queue a quit event that a loop of SDL's (a message box) never reads. A signal
// the starter ignores stays ignored; the handler is used once, so a second signal ends the
// process at once.
void catchQuitSignals() {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        // The first sigaction call passes no new action and just reads the current one, which
        // shows whether the starter set the signal to be ignored.
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

bool headlessDriver() {
    // SDL names no driver before video has started, which would read as not headless; callers run
    // winInitVideo first.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The size of the window as X has it, where SDL may believe another: a window asked to be full
// screen on a display without a window manager keeps its first size.
bool x11WindowSize(const winWindow* w, int* width, int* height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    SDL_SysWMinfo info;
    // SDL reads the version from the caller to know the layout of the struct, so it must be set
    // before SDL_GetWindowWMInfo.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w->sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int pw = 0, ph = 0, border = 0, depth = 0;
    // This asks the X server itself, not SDL's record. On failure *width and *height stay
    // untouched and windowSizes falls back to SDL.
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &pw, &ph, &border,
                      &depth))
        return false;
    *width = int(pw);
    *height = int(ph);
    return true;
}

// The window's size in window coordinates (those of mouse events) and in drawable pixels.
void windowSizes(const winWindow* w, int* ww, int* wh, int* dw, int* dh) {
    if (x11WindowSize(w, ww, wh)) {
        *dw = *ww; // X does not scale windows
        *dh = *wh;
        return;
    }
    SDL_GetWindowSize(w->sdl, ww, wh);
    SDL_GL_GetDrawableSize(w->sdl, dw, dh);
}

// Window coordinates to drawable pixels differ on screens that scale windows.
void drawableScale(const winWindow* w, double* sx, double* sy) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    // A size of 0 on either side gives scale 1, so callers can divide by it. An 800 wide window
    // with 1600 drawable pixels gives 2.0.
    windowSizes(w, &ww, &wh, &dw, &dh);
    *sx = (ww > 0 && dw > 0) ? double(dw) / ww : 1.0;
    *sy = (wh > 0 && dh > 0) ? double(dh) / wh : 1.0;
}

void drawableSize(const winWindow* w, int* dw, int* dh) {
    int ww = 0, wh = 0;
    windowSizes(w, &ww, &wh, dw, dh);
}

} // namespace

void winSetError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut. The message stays until the next error replaces it; a
    // later success does not clear it.
    std::vsnprintf(lastError, sizeof lastError, format, args);
    va_end(args);
}

const char* winLastError() {
    return lastError;
}

int winQuitSignal() {
    return int(caughtSignal);
}

void winTestClearQuitSignal() {
    caughtSignal = 0;
    winForgetQuitSignal();
}

// This and winQuitEventType are 0 while video is stopped, and also when SDL had no event numbers
// left to register.
uint32_t winMessageEventType() {
    return messageType;
}
uint32_t winQuitEventType() {
    return quitType;
}
uint32_t winTicks() {
    // Unsigned subtraction keeps the difference right even when SDL's 32-bit counter wraps past
    // zero.
    return videoStarted ? SDL_GetTicks() - startTicks : 0;
}

void winUtf8FromCp1252(const char* text, char* out, size_t outSize) {
    // 0x80..0x9F differ from Latin-1; the five unused codes become '?'.
    static const uint16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (outSize == 0)
        return;
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p;
         ++p) {
        uint32_t c = *p;
        // 0x80 becomes high[0], 0x20AC; 0x81 finds a 0 in the table and becomes '?'. Codes from
        // 0xA0 up equal their Unicode numbers and pass unchanged.
        if (c >= 0x80 && c < 0xA0)
            c = high[c - 0x80] ? high[c - 0x80] : '?';
        char buf[3];
        size_t len;
        if (c < 0x80) {
            buf[0] = char(c);
            len = 1;
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: 0xE9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
            buf[0] = char(0xC0 | (c >> 6));
            buf[1] = char(0x80 | (c & 0x3F));
            len = 2;
        } else {
            // Three bytes carry 4 + 6 + 6 bits: 0x20AC gives E2, 82, AC.
            buf[0] = char(0xE0 | (c >> 12));
            buf[1] = char(0x80 | ((c >> 6) & 0x3F));
            buf[2] = char(0x80 | (c & 0x3F));
            len = 3;
        }
        // The comparison with >= leaves room for the terminator. A character that does not fit is
        // dropped whole, so cut text is still valid UTF-8.
        if (n + len >= outSize)
            break;
        std::memcpy(out + n, buf, len);
        n += len;
    }
    out[n] = '\0';
}

bool winInitVideo() {
    // Repeated calls cost nothing, which lets other functions here call this first instead of
    // demanding a start from the program.
    if (videoStarted)
        return true;
    // A full-screen window that loses the focus stays as it is (the game pauses itself), and
    // closing the last window is a close request like any other, not a quit.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The hints must be set before SDL_InitSubSystem, since SDL decides there whether to install
    // its own signal handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The flag outlives winShutdownVideo: a second start does not install the handlers again.
    static bool signalsCaught = false;
    if (!signalsCaught) {
        catchQuitSignals();
        signalsCaught = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        winSetError("SDL video cannot start: %s", SDL_GetError());
        return false;
    }
    // Held until winShutdownVideo: without it the OpenGL library would be unloaded with the
    // last window and loaded again with the next.
    glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // A missing OpenGL library does not fail the start: video runs on and the reason is left in
    // winLastError.
    if (!glLoaded)
        winSetError("OpenGL library not loaded: %s", SDL_GetError());
    // SDL hands out two consecutive numbers, or uint32_t(-1) when too few are left; then both
    // types stay 0 and video still starts.
    const uint32_t first = SDL_RegisterEvents(2);
    if (first != uint32_t(-1)) {
        messageType = first;
        quitType = first + 1;
    }
    startTicks = SDL_GetTicks();
    videoStarted = true;
    return true;
}

void winShutdownVideo() {
    if (!videoStarted)
        return;
    // winDestroy takes the window off the list, which is what ends this loop. The windows use
    // OpenGL and SDL, so they go before both.
    while (!windows.empty())
        winDestroy(windows.back());
    if (glLoaded)
        SDL_GL_UnloadLibrary();
    glLoaded = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
    messageType = 0;
    quitType = 0;
}

bool winIsHeadless() {
    // Asking starts video as a side effect; a failed start counts as headless.
    if (!winInitVideo())
        return true;
    return headlessDriver();
}

winWindow* winFindBySdlId(uint32_t id) {
    for (winWindow* w : windows)
        if (w->id == id)
            return w;
    return nullptr;
}

bool winIsLive(winHandle window) {
    // The handle is compared with the list and not dereferenced, so a handle whose window is
    // already deleted may be passed.
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

namespace {

// Makes a window of the mode; the size is the client size of a shown window and the frame size.
winHandle createWindow(const char* title, int32_t width, int32_t height, winMode mode,
                       bool resizable) {
    int32_t w = width, h = height;
    if (mode == winModeWindowed) {
        // A window larger than the desktop's free area shrinks, keeping its aspect.
        const winRect area = winGetWorkArea();
        if (area.width() > 0 && area.height() > 0 && (w > area.width() || h > area.height())) {
            // The smaller ratio makes both sides fit: 1600x1200 in an area of 1000x600 gives
            // min(0.625, 0.5) = 0.5, so 800x600. The max keeps very flat windows at least one
            // pixel high.
            const double s = std::min(double(area.width()) / w, double(area.height()) / h);
            w = std::max(1, int32_t(w * s));
            h = std::max(1, int32_t(h * s));
        }
    }
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (mode == winModeFullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (mode == winModeWindowed && resizable)
        flags |= SDL_WINDOW_RESIZABLE;

    char utf8[512];
    winUtf8FromCp1252(title, utf8, sizeof utf8);
    SDL_Window* sdl =
        SDL_CreateWindow(utf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!sdl) {
        winSetError("window cannot be made: %s", SDL_GetError());
        return nullptr;
    }
    auto* window = new winWindow;
    window->sdl = sdl;
    window->id = SDL_GetWindowID(sdl);
    window->mode = mode;
    // The frame keeps the size asked for even when the window was shrunk; winGetFrameRect scales
    // between them.
    window->frameWidth = width;
    window->frameHeight = height;
    // The setting is read once, here, so winFitHeadlessWindows must be called before the window is
    // made.
    window->fitsFrame = mode == winModeHeadless && fitHeadless;
    // A headless window counts as active from the start; others begin with the focus SDL reports
    // at this moment.
    window->active =
        mode == winModeHeadless || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
    window->cursorX = window->pushedX = width / 2;
    window->cursorY = window->pushedY = height / 2;
    windows.push_back(window);
    return window;
}

bool validSize(int32_t width, int32_t height) {
    if (width > 0 && height > 0)
        return true;
    winSetError("window size %dx%d is not valid", int(width), int(height));
    return false;
}

} // namespace

winHandle winCreate(const char* title, int32_t width, int32_t height) {
    if (!winInitVideo() || !validSize(width, height))
        return nullptr;
    // A headless driver decides first, whatever JX_WINDOWED says; without either the window is
    // full screen.
    winMode mode = winModeFullscreen;
    if (headlessDriver())
        mode = winModeHeadless;
    else if (envSet("JX_WINDOWED"))
        mode = winModeWindowed;
    return createWindow(title, width, height, mode, true);
}

winHandle winCreateDialogWindow(const char* title, int32_t width, int32_t height) {
    if (!winInitVideo() || !validSize(width, height))
        return nullptr;
    // Dialogs never take the whole screen and are not resizable.
    return createWindow(title, width, height, headlessDriver() ? winModeHeadless : winModeWindowed,
                        false);
}

void winDestroy(winHandle window) {
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return;
    // Off the list first, so the handle is no longer live while the rest is taken down. The delete
    // comes last because the steps before it still use the window.
    windows.erase(it);
    winForgetWindowEvents(window);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

winHandle winGetMainWindow() {
    // When the oldest window is destroyed, the next oldest becomes the main one.
    return windows.empty() ? nullptr : windows.front();
}

bool winIsWindow(winHandle window) {
    return winIsLive(window);
}

winHandle winGetLatestWindow() {
    return windows.empty() ? nullptr : windows.back();
}

void* winGetNativeWindow(winHandle window) {
    return winIsLive(window) ? window->sdl : nullptr;
}

winMode winGetMode(winHandle window) {
    return winIsLive(window) ? window->mode : winModeHeadless;
}

void winSetTitle(winHandle window, const char* title) {
    if (!winIsLive(window))
        return;
    char utf8[512];
    winUtf8FromCp1252(title, utf8, sizeof utf8);
    SDL_SetWindowTitle(window->sdl, utf8);
}

void winSetIcon(winHandle window, int32_t width, int32_t height, const uint32_t* argb) {
    if (!winIsLive(window) || !argb || width <= 0 || height <= 0)
        return;
    // The surface borrows the caller's pixels, rows packed at width * 4 bytes. SDL_SetWindowIcon
    // takes its own copy, and freeing the surface leaves the caller's array alone.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(window->sdl, icon);
    SDL_FreeSurface(icon);
}

void winRaise(winHandle window) {
    if (!winIsLive(window))
        return;
    SDL_RaiseWindow(window->sdl);
    if (window->mode == winModeHeadless)
        window->active = true;
}

bool winIsActive(winHandle window) {
    return winIsLive(window) && window->active;
}

bool winIsMinimised(winHandle window) {
    return winIsLive(window) && window->minimised;
}

void winGetDrawableSize(winHandle window, int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (winIsLive(window))
        drawableSize(window, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void winSetFrameSize(winHandle window, int32_t width, int32_t height) {
    if (!winIsLive(window) || width <= 0 || height <= 0)
        return;
    window->frameWidth = width;
    window->frameHeight = height;
    // From now on winGetScreenSize reports this frame, if the window is the main one, instead of
    // the desktop.
    window->frameSet = true;
    if (window->fitsFrame)
        SDL_SetWindowSize(window->sdl, width, height);
    window->cursorX = std::clamp(window->cursorX, 0, width - 1);
    window->cursorY = std::clamp(window->cursorY, 0, height - 1);
    // The clip is kept in frame pixels, so a new frame size moves its rectangle in the window.
    winApplyCursorClip(window);
}

void winGetFrameSize(winHandle window, int32_t* width, int32_t* height) {
    const bool live = winIsLive(window);
    if (width)
        *width = live ? window->frameWidth : 0;
    if (height)
        *height = live ? window->frameHeight : 0;
}

winRect winGetWindowRect(winHandle window) {
    winRect r;
    if (!winIsLive(window))
        return r;
    int x = 0, y = 0, w = 0, h = 0;
    // Position and size are SDL's own, in window coordinates; winGetDrawableSize may differ on
    // scaled screens.
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    r.left = x;
    r.top = y;
    r.right = x + w;
    r.bottom = y + h;
    return r;
}

void winMoveWindow(winHandle window, int32_t left, int32_t top) {
    if (winIsLive(window))
        SDL_SetWindowPosition(window->sdl, left, top);
}

void winFitHeadlessWindows(bool on) {
    fitHeadless = on;
}

winRect winGetFrameRect(winHandle window) {
    winRect r;
    if (!winIsLive(window))
        return r;
    int dw = 0, dh = 0;
    drawableSize(window, &dw, &dh);
    // 64 bits keep the products below from overflowing.
    const int64_t fw = window->frameWidth, fh = window->frameHeight;
    if (dw <= 0 || dh <= 0 || fw <= 0 || fh <= 0)
        return r;
    int64_t w, h;
    // Compares dw/dh with fw/fh without division. A 640x480 frame in 1920x1080 has 921600 >
    // 691200, so the height limits: h = 1080, w = 1440, and the frame spans 240 to 1680 with bars
    // at the sides.
    if (int64_t(dw) * fh <= int64_t(dh) * fw) { // the width limits
        w = dw;
        h = std::max<int64_t>(1, int64_t(dw) * fh / fw);
    } else {
        h = dh;
        w = std::max<int64_t>(1, int64_t(dh) * fw / fh);
    }
    r.left = int32_t((dw - w) / 2);
    r.top = int32_t((dh - h) / 2);
    r.right = r.left + int32_t(w);
    r.bottom = r.top + int32_t(h);
    return r;
}

void winWindowToFrame(winHandle window, int32_t* x, int32_t* y, bool clamp) {
    if (!winIsLive(window) || !x || !y)
        return;
    double sx, sy;
    drawableScale(window, &sx, &sy);
    const winRect r = winGetFrameRect(window);
    // Without a visible frame rectangle there is nothing to divide by, and *x and *y keep the
    // window coordinates.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double px = *x * sx - r.left, py = *y * sy - r.top;
    // floor, not a plain cast, keeps points in the left bar outside the frame: with the frame at
    // 240 and 1440 wide for 640 pixels, x = 239 gives -0.44 and so -1, where a cast would give 0.
    int32_t fx = int32_t(std::floor(px * window->frameWidth / r.width()));
    int32_t fy = int32_t(std::floor(py * window->frameHeight / r.height()));
    if (clamp) {
        fx = std::clamp(fx, 0, window->frameWidth - 1);
        fy = std::clamp(fy, 0, window->frameHeight - 1);
    }
    *x = fx;
    *y = fy;
}

void winFrameToWindow(winHandle window, int32_t* x, int32_t* y) {
    if (!winIsLive(window) || !x || !y || window->frameWidth <= 0 || window->frameHeight <= 0)
        return;
    double sx, sy;
    drawableScale(window, &sx, &sy);
    const winRect r = winGetFrameRect(window);
    // The centre of the frame pixel, so that the way back lands on the same pixel.
    const double px = r.left + (*x + 0.5) * r.width() / window->frameWidth;
    // In that 640x480 example frame x = 320 gives 240 + 320.5 * 2.25 = 961.1, so 961;
    // winWindowToFrame turns 961 into 320.4, so 320 again.
    const double py = r.top + (*y + 0.5) * r.height() / window->frameHeight;
    *x = int32_t(std::floor(px / sx));
    *y = int32_t(std::floor(py / sy));
}

void winGetDesktopSize(int32_t* width, int32_t* height) {
    // Reported when video cannot start or SDL does not know the desktop mode.
    int w = 640, h = 480;
    SDL_DisplayMode mode;
    if (winInitVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w;
        h = mode.h;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void winGetScreenSize(int32_t* width, int32_t* height) {
    winHandle main = winGetMainWindow();
    if (main && main->frameSet) {
        winGetFrameSize(main, width, height);
        return;
    }
    winGetDesktopSize(width, height);
}

winRect winGetWorkArea() {
    winRect r;
    SDL_Rect bounds;
    if (winInitVideo() && SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
        r.left = bounds.x;
        r.top = bounds.y;
        r.right = bounds.x + bounds.w;
        r.bottom = bounds.y + bounds.h;
        return r;
    }
    // Without usable bounds the whole desktop counts as free.
    int32_t w, h;
    winGetDesktopSize(&w, &h);
    r.right = w;
    r.bottom = h;
    return r;
}

void winApplyCursorClip(winWindow* window) {
    if (!window->clipped) {
        SDL_SetWindowMouseRect(window->sdl, nullptr);
        return;
    }
    int32_t l = window->clip.left, t = window->clip.top;
    // right and bottom lie one past the clip, so the last pixel inside is converted and the + 1
    // below restores the size. The max keeps an empty clip at one point instead of a zero or
    // negative size.
    int32_t r = window->clip.right - 1, b = window->clip.bottom - 1;
    winFrameToWindow(window, &l, &t);
    winFrameToWindow(window, &r, &b);
    SDL_Rect rect{l, t, std::max(1, r - l + 1), std::max(1, b - t + 1)};
    // Drivers without pointer confinement (offscreen) refuse; the clip is still kept.
    SDL_SetWindowMouseRect(window->sdl, &rect);
}

void winClipCursor(winHandle window, const winRect* frameRect) {
    if (!winIsLive(window))
        return;
    if (frameRect) {
        // Works on a copy, so swapped edges are put in order without touching the caller's
        // rectangle.
        winRect r = *frameRect;
        if (r.right < r.left)
            std::swap(r.left, r.right);
        if (r.bottom < r.top)
            std::swap(r.top, r.bottom);
        window->clip = r;
        window->clipped = true;
    } else {
        window->clipped = false;
    }
    winApplyCursorClip(window);
}

bool winGetCursorClip(winHandle window, winRect* frameRect) {
    if (!winIsLive(window) || !window->clipped)
        return false;
    if (frameRect)
        *frameRect = window->clip;
    return true;
}

void winShowCursor(bool show) {
    // The wish is recorded even when video cannot start, so winIsCursorShown answers with the last
    // request, not with SDL's state.
    cursorShown = show;
    if (winInitVideo())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool winIsCursorShown() {
    return cursorShown;
}

void winGetCursorPos(winHandle window, int32_t* x, int32_t* y) {
    const bool live = winIsLive(window);
    if (x)
        *x = live ? window->cursorX : 0;
    if (y)
        *y = live ? window->cursorY : 0;
}

void winSetCursorPos(winHandle window, int32_t x, int32_t y) {
    if (!winIsLive(window))
        return;
    // std::clamp needs its upper bound not below the lower one; the inner max ensures that, here
    // and for an empty clip below.
    x = std::clamp(x, 0, std::max(0, window->frameWidth - 1));
    y = std::clamp(y, 0, std::max(0, window->frameHeight - 1));
    if (window->clipped) {
        x = std::clamp(x, window->clip.left, std::max(window->clip.left, window->clip.right - 1));
        y = std::clamp(y, window->clip.top, std::max(window->clip.top, window->clip.bottom - 1));
    }
    // The stored position changes at once, so winGetCursorPos is right without waiting for a mouse
    // event, and also when headless, where no pointer is warped.
    window->cursorX = window->pushedX = x;
    window->cursorY = window->pushedY = y;
    int32_t wx = x, wy = y;
    winFrameToWindow(window, &wx, &wy);
    if (window->mode != winModeHeadless)
        SDL_WarpMouseInWindow(window->sdl, wx, wy);
}

bool winIsScreenSaverEnabled() {
    // Also false when video cannot start.
    return winInitVideo() && SDL_IsScreenSaverEnabled();
}

void winSetScreenSaverEnabled(bool enabled) {
    if (!winInitVideo())
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
