// The event pump on SDL2: system events become winEvents in one queue, listeners see them as
// they are collected, and messages posted from any thread join the same queue.
#include "winevent.h"
#include "winwindowimpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// Collects SDL events, turns them into winEvents and holds them in one queue until winPeekEvent or
// winWaitEvent takes them. Each event passes through deliver: native listeners get it raw,
// translate converts it and updates the window's state, listeners see the result unless it was
// posted, and then it is queued. The post and push functions only put events into SDL's queue, so
// they travel the same road and take effect at the next pump. Queue, listener lists and hook have
// no lock, so pumping, reading and registering belong on one thread.
struct Listener {
    int32_t id;
    winListener fn;
    void* user;
};

// Kept apart from Listener because its callback gets the SDL event itself, before translation and
// even when translation drops it.
struct NativeListener {
    int32_t id;
    winNativeListener fn;
    void* user;
};

std::deque<winEvent> queue;
std::vector<Listener> listeners;
std::vector<NativeListener> nativeListeners;
// Both listener lists draw from this counter, so an id belongs to one of them only. It starts at 1
// because 0 is the answer for a refused listener.
int32_t nextListenerId = 1;
winPumpHook pumpHook = nullptr;
void* pumpHookUser = nullptr;
// True while the hook runs, so that a pump made from inside it still collects events but does not
// call it again.
bool inPumpHook = false;
bool quitSignalTold = false;

// A quit signal becomes the close request the system's quit event makes, once.
void noticeQuitSignal() {
    // Called from the pump and the wait, not from a signal handler: pushing an SDL event takes
    // locks, which a handler must not do.
    if (quitSignalTold || winQuitSignal() == 0)
        return;
    quitSignalTold = true;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// PC keyboard scan codes (set 1; extended keys with 0x80 added) by USB HID usage.
uint32_t scanCodeOf(uint32_t hid) {
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Usages 40 (Return) to 101 (Application).
    static const uint8_t main[62] = {
        0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28,
        0x29, 0x33, 0x34, 0x35, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42,
        0x43, 0x44, 0x57, 0x58, 0xB7, 0x46, 0xC5, 0xD2, 0xC7, 0xC9, 0xD3, 0xCF, 0xD1,
        0xCD, 0xCB, 0xD0, 0xC8, 0x45, 0xB5, 0x37, 0x4A, 0x4E, 0x9C, 0x4F, 0x50, 0x51,
        0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53, 0x56, 0xDD};
    // Usages 224 to 231: left Ctrl, Shift, Alt, GUI, right Ctrl, Shift, Alt, GUI.
    static const uint8_t modifiers[8] = {0x1D, 0x2A, 0x38, 0xDB, 0x9D, 0x36, 0xB8, 0xDC};
    // The tables start at the first usage of their range, so A, usage 4, reads letters[0] and
    // gives 0x1E.
    if (hid >= 4 && hid <= 29)
        return letters[hid - 4];
    if (hid >= 30 && hid <= 38)
        return 0x02 + (hid - 30); // 1..9
    if (hid == 39)
        return 0x0B; // 0
    // The up arrow, usage 82, reads main[42] and gives 0xC8. Usages 49 and 50 share 0x2B, so a
    // scan code cannot always be turned back into one usage.
    if (hid >= 40 && hid <= 101)
        return main[hid - 40];
    if (hid == 103)
        return 0x8D; // keypad =
    if (hid >= 224 && hid <= 231)
        return modifiers[hid - 224];
    // 0 means no scan code. Usages below 4, the gaps between the ranges and everything above 231
    // end here.
    return 0;
}

// Keeps left and right keys apart and drops SDL's other bits, such as Caps Lock and Num Lock.
uint32_t modifiersOf(uint16_t mod) {
    uint32_t m = 0;
    if (mod & KMOD_LSHIFT)
        m |= winModLeftShift;
    if (mod & KMOD_RSHIFT)
        m |= winModRightShift;
    if (mod & KMOD_LCTRL)
        m |= winModLeftCtrl;
    if (mod & KMOD_RCTRL)
        m |= winModRightCtrl;
    if (mod & KMOD_LALT)
        m |= winModLeftAlt;
    if (mod & KMOD_RALT)
        m |= winModRightAlt;
    return m;
}

int32_t buttonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return winButtonLeft;
    case SDL_BUTTON_RIGHT:
        return winButtonRight;
    case SDL_BUTTON_MIDDLE:
        return winButtonMiddle;
    case SDL_BUTTON_X1:
        return winButtonX1;
    // Any button beyond the four named ones counts as the second extra button, so a mouse with
    // more buttons still reports something.
    default:
        return winButtonX2;
    }
}

// The pointer in frame pixels, kept inside the clip rectangle even where the system cannot
// confine the real pointer.
void placePointer(winWindow* w, int32_t wx, int32_t wy, winEvent* ev) {
    int32_t x = wx, y = wy;
    winWindowToFrame(w, &x, &y, true);
    if (w->clipped) {
        // The right edge is exclusive, so a clip from 1 to 319 allows 1 to 318. The max keeps the
        // upper bound from falling below the lower one, which std::clamp does not allow: an empty
        // clip at 10 pins the pointer to 10.
        x = std::clamp(x, w->clip.left, std::max(w->clip.left, w->clip.right - 1));
        y = std::clamp(y, w->clip.top, std::max(w->clip.top, w->clip.bottom - 1));
    }
    // The pushed position follows the collected pointer, so a button pushed later goes down where
    // the last collected mouse event left it.
    w->cursorX = w->pushedX = x;
    w->cursorY = w->pushedY = y;
    ev->x = x;
    ev->y = y;
}

// Turns one SDL event into ours; false for those the program does not hear about.
bool translate(const SDL_Event& e, winEvent* ev, bool* posted) {
    *ev = winEvent{};
    *posted = false;
    // The time of collecting, not SDL's own time stamp; events that waited in SDL's queue carry
    // the later moment.
    ev->timeMs = winTicks();
    if (e.type == SDL_QUIT) {
        ev->type = winEventClose;
        ev->window = winGetMainWindow();
        return true;
    }
    // Type 0 means that no event type could be had for messages, so it must never match an event.
    if (e.type != 0 && e.type == winMessageEventType()) {
        *posted = true;
        ev->type = winEventMessage;
        ev->window = winFindBySdlId(e.user.windowID);
        ev->message = uint32_t(e.user.code);
        ev->a = reinterpret_cast<uintptr_t>(e.user.data1);
        ev->b = reinterpret_cast<intptr_t>(e.user.data2);
        return true;
    }
    if (e.type != 0 && e.type == winQuitEventType()) {
        *posted = true;
        ev->type = winEventQuit;
        // The exit code goes through an unsigned field: a code of -1 arrives as 0xFFFFFFFF.
        ev->message = uint32_t(e.user.code);
        return true;
    }
    switch (e.type) {
    case SDL_WINDOWEVENT: {
        winWindow* w = winFindBySdlId(e.window.windowID);
        if (!w)
            return false;
        ev->window = w;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            ev->type = winEventClose;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The window's flag changes here, at collecting, so winIsActive can already be ahead
            // of the event the program is about to read.
            w->active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            ev->type = winEventActivate;
            ev->active = w->active;
            if (w->active && w->clipped)
                winApplyCursorClip(w);
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            w->minimised = true;
            ev->type = winEventMinimise;
            ev->minimised = true;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            // SDL also reports a restore when a maximised window returns to its size. Only one
            // that ends a minimise is passed on.
            if (!w->minimised)
                return false;
            w->minimised = false;
            ev->type = winEventMinimise;
            ev->minimised = false;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The clip is held in frame pixels, so its place in the window moves with the window's
            // size and has to be worked out again. The program hears nothing of the change.
            winApplyCursorClip(w);
            return false;
        default:
            return false;
        }
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        ev->type = e.type == SDL_KEYDOWN ? winEventKeyDown : winEventKeyUp;
        // Unlike mouse events, keys are passed on even when no window is found for their id.
        ev->window = winFindBySdlId(e.key.windowID);
        ev->hidCode = uint32_t(e.key.keysym.scancode);
        ev->scanCode = scanCodeOf(ev->hidCode);
        ev->repeat = e.key.repeat != 0;
        ev->modifiers = modifiersOf(e.key.keysym.mod);
        return true;
    case SDL_TEXTINPUT:
        ev->type = winEventText;
        ev->window = winFindBySdlId(e.text.windowID);
        // Text that does not fit is cut, and the closing zero is always written.
        std::snprintf(ev->text, sizeof ev->text, "%s", e.text.text);
        return true;
    case SDL_MOUSEMOTION: {
        winWindow* w = winFindBySdlId(e.motion.windowID);
        // A motion that names no known window goes to the main one; it is dropped only if there is
        // none. Buttons and the wheel do the same.
        if (!w)
            w = winGetMainWindow();
        if (!w)
            return false;
        ev->type = winEventMouseMove;
        ev->window = w;
        // Relative motion stays in window units and is not scaled to the frame, unlike the
        // position set below.
        ev->dx = e.motion.xrel;
        ev->dy = e.motion.yrel;
        // SDL's mouse events carry no modifiers, so the keyboard state at collecting time is used.
        ev->modifiers = modifiersOf(SDL_GetModState());
        placePointer(w, e.motion.x, e.motion.y, ev);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        winWindow* w = winFindBySdlId(e.button.windowID);
        if (!w)
            w = winGetMainWindow();
        if (!w)
            return false;
        ev->type = e.type == SDL_MOUSEBUTTONDOWN ? winEventMouseDown : winEventMouseUp;
        ev->window = w;
        ev->button = buttonOf(e.button.button);
        ev->modifiers = modifiersOf(SDL_GetModState());
        placePointer(w, e.button.x, e.button.y, ev);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        winWindow* w = winFindBySdlId(e.wheel.windowID);
        if (!w)
            w = winGetMainWindow();
        if (!w)
            return false;
        ev->type = winEventMouseWheel;
        ev->window = w;
        // A flipped wheel reports the opposite sign, so it is turned back: -2 with the flipped
        // flag becomes 2.
        ev->wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // The wheel does not move the pointer; it is reported at the last position stored for the
        // window.
        ev->x = w->cursorX;
        ev->y = w->cursorY;
        ev->modifiers = modifiersOf(SDL_GetModState());
        return true;
    }
    default:
        return false;
    }
}

void deliver(const SDL_Event& e) {
    if (!nativeListeners.empty()) {
        // Iterating over a copy lets a callback add or remove listeners. One removed during the
        // pass is still called for this event.
        const std::vector<NativeListener> current = nativeListeners;
        for (const NativeListener& l : current)
            l.fn(&e, l.user);
    }
    winEvent ev;
    bool posted;
    // Dropped events are not without effect: native listeners have seen them, and translate may
    // have reapplied the cursor clip.
    if (!translate(e, &ev, &posted))
        return;
    if (!posted) {
        const std::vector<Listener> current = listeners; // a listener may remove itself
        for (const Listener& l : current)
            l.fn(ev, l.user);
    }
    // Queued after the listeners have run, so one that looks into the queue does not find this
    // event there yet.
    queue.push_back(ev);
}

bool popFront(winEvent* event) {
    if (queue.empty())
        return false;
    // A null event discards the front entry without copying it.
    if (event)
        *event = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

uint32_t winScanCodeOfHid(uint32_t hidCode) {
    return scanCodeOf(hidCode);
}

// Queued events hold the window's pointer, so they must go when the window does. Events still in
// SDL's queue are not touched; they name the window by id and are looked up only when collected.
void winForgetWindowEvents(winWindow* window) {
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const winEvent& e) { return e.window == window; }),
                queue.end());
}

void winForgetQuitSignal() {
    // If winQuitSignal still gives a signal after this, the next pump reports it again, so the
    // recorded signal has to be cleared as well.
    quitSignalTold = false;
}

void winPumpEvents() {
    if (!winInitVideo())
        return;
    // Comes before the polling loop, so a close request made here is collected by this same pump.
    // The same holds for whatever the hook pushes.
    noticeQuitSignal();
    // The hook may pump itself (a step that runs a loop of its own) without running again.
    if (pumpHook && !inPumpHook) {
        inPumpHook = true;
        pumpHook(pumpHookUser);
        inPumpHook = false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        deliver(e);
}

bool winPeekEvent(winEvent* event, bool remove) {
    winPumpEvents();
    if (queue.empty())
        return false;
    // Without remove the event stays in front, and the next call gives the same one again.
    if (!remove) {
        if (event)
            *event = queue.front();
        return true;
    }
    return popFront(event);
}

// A negative timeout waits without limit, and 0 only looks once. The hook runs in the pump at the
// start but not while waiting, since the loop collects events itself.
bool winWaitEvent(winEvent* event, int32_t timeoutMs) {
    winPumpEvents();
    if (popFront(event))
        return true;
    // The pump returns silently when video cannot start, so this is checked again here; otherwise
    // an unlimited wait would have nothing to wait on.
    if (!winInitVideo())
        return false;
    const uint32_t start = SDL_GetTicks();
    // The wait wakes now and then: a quit signal does not wake the system's wait.
    constexpr int kSignalCheckMs = 100;
    for (;;) {
        noticeQuitSignal();
        int slice = kSignalCheckMs;
        if (timeoutMs >= 0) {
            // Unsigned subtraction gives the right span even when the tick counter wraps around
            // between the two readings.
            const uint32_t spent = SDL_GetTicks() - start;
            if (spent >= uint32_t(timeoutMs))
                return false;
            // A timeout of 250 ms with no events is waited out in slices of about 100, 100 and 50.
            slice = std::min(slice, int(uint32_t(timeoutMs) - spent));
        }
        SDL_Event e;
        // The event may be one that translate drops. The queue is then still empty, and the loop
        // goes on with the time that is left.
        if (SDL_WaitEventTimeout(&e, slice))
            deliver(e);
        if (popFront(event))
            return true;
    }
}

// May be called from any thread, because SDL_PushEvent does its own locking and nothing of this
// module's queue is touched. The two values travel as pointers but are never followed.
bool winPostMessage(winHandle window, uint32_t message, uintptr_t a, intptr_t b) {
    const uint32_t type = winMessageEventType();
    if (type == 0)
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    // Id 0 stands for no window. The handle is read without a check that it is live, so it has to
    // be valid at the time of posting.
    e.user.windowID = window ? window->id : 0;
    e.user.code = int32_t(message);
    e.user.data1 = reinterpret_cast<void*>(a);
    e.user.data2 = reinterpret_cast<void*>(b);
    return SDL_PushEvent(&e) == 1;
}

bool winPostQuit(int32_t code) {
    const uint32_t type = winQuitEventType();
    if (type == 0)
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.user.code = code;
    return SDL_PushEvent(&e) == 1;
}

int32_t winAddListener(winListener listener, void* user) {
    if (!listener)
        return 0;
    // Each registration gets a new id, so the same function added twice is called twice and each
    // entry is removed by its own id.
    const int32_t id = nextListenerId++;
    listeners.push_back({id, listener, user});
    return id;
}

int32_t winAddNativeListener(winNativeListener listener, void* user) {
    if (!listener)
        return 0;
    const int32_t id = nextListenerId++;
    nativeListeners.push_back({id, listener, user});
    return id;
}

void winRemoveNativeListener(int32_t id) {
    // An id that is not in this list removes nothing, and a plain listener's id cannot match by
    // chance because the counter is shared.
    nativeListeners.erase(std::remove_if(nativeListeners.begin(), nativeListeners.end(),
                                         [id](const NativeListener& l) { return l.id == id; }),
                          nativeListeners.end());
}

void winSetPumpHook(winPumpHook hook, void* user) {
    pumpHook = hook;
    // Clearing the hook drops its data too, so no pointer to an ended caller stays behind.
    pumpHookUser = hook ? user : nullptr;
}

bool winPushKey(winHandle window, uint32_t hidCode, bool down) {
    // Usage 0 is no key, and SDL's tables end before SDL_NUM_SCANCODES, so both ends are refused
    // before the cast.
    if (!winInitVideo() || !winIsLive(window) || hidCode == 0 || hidCode >= SDL_NUM_SCANCODES)
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window->id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(hidCode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(hidCode));
    // Pushing an event does not change SDL's keyboard state, so a pushed Ctrl does not show in the
    // modifiers of keys pushed after it.
    e.key.keysym.mod = uint16_t(SDL_GetModState());
    return SDL_PushEvent(&e) == 1;
}

namespace {

uint8_t sdlButtonOf(int32_t button) {
    switch (button) {
    case winButtonLeft:
        return SDL_BUTTON_LEFT;
    case winButtonRight:
        return SDL_BUTTON_RIGHT;
    case winButtonMiddle:
        return SDL_BUTTON_MIDDLE;
    case winButtonX1:
        return SDL_BUTTON_X1;
    // The reverse of buttonOf. The caller has already checked the range, so only the second extra
    // button gets here.
    default:
        return SDL_BUTTON_X2;
    }
}

bool pushWindowEvent(winHandle window, uint8_t event) {
    if (!winInitVideo() || !winIsLive(window))
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->id;
    e.window.event = event;
    return SDL_PushEvent(&e) == 1;
}

// The frame pixel of the pointer in the window's coordinates, as the system reports it.
void windowPointOf(winHandle window, int32_t x, int32_t y, int32_t* wx, int32_t* wy) {
    *wx = x;
    *wy = y;
    // The conversion rewrites its arguments in place, which is why the frame position is copied
    // into the outputs first.
    winFrameToWindow(window, wx, wy);
}

} // namespace

bool winPushMouseMove(winHandle window, int32_t x, int32_t y) {
    if (!winInitVideo() || !winIsLive(window))
        return false;
    int32_t wx = 0, wy = 0, fromX = 0, fromY = 0;
    windowPointOf(window, x, y, &wx, &wy);
    // The old position must be converted before the next lines overwrite it. In an unscaled
    // window, a move from 10 to 300 gives a relative motion of 290.
    windowPointOf(window, window->pushedX, window->pushedY, &fromX, &fromY);
    // Stored at once, so a button pushed before the next pump finds it. A target of 700 in a frame
    // 640 wide is stored as 639, while the event keeps the unclamped point for placePointer to
    // pull in.
    window->pushedX = std::clamp(x, 0, std::max(0, window->frameWidth - 1));
    window->pushedY = std::clamp(y, 0, std::max(0, window->frameHeight - 1));
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window->id;
    e.motion.x = wx;
    e.motion.y = wy;
    e.motion.xrel = wx - fromX;
    e.motion.yrel = wy - fromY;
    return SDL_PushEvent(&e) == 1;
}

bool winPushMouseButton(winHandle window, int32_t button, bool down) {
    // The comparison relies on the button constants being consecutive from left to the second
    // extra one.
    if (!winInitVideo() || !winIsLive(window) || button < winButtonLeft || button > winButtonX2)
        return false;
    int32_t wx = 0, wy = 0;
    // Taken from the pushed position and not from cursorX and cursorY, which still lag behind
    // until a pushed move has been collected.
    windowPointOf(window, window->pushedX, window->pushedY, &wx, &wy);
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window->id;
    e.button.button = sdlButtonOf(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = wx;
    e.button.y = wy;
    return SDL_PushEvent(&e) == 1;
}

bool winPushMouseWheel(winHandle window, int32_t notches) {
    if (!winInitVideo() || !winIsLive(window))
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window->id;
    e.wheel.y = notches;
    // The normal direction keeps translate from changing the sign, so notches arrives as it was
    // given.
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return SDL_PushEvent(&e) == 1;
}

bool winPushFocus(winHandle window, bool active) {
    // True only says that the event was queued; the window's active flag changes when a pump
    // collects it.
    return pushWindowEvent(window,
                           active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

bool winPushMinimise(winHandle window, bool minimised) {
    // Taking back a minimise that was never reported queues a restore which translate then drops,
    // so the program hears nothing.
    return pushWindowEvent(window,
                           minimised ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void winRemoveListener(int32_t id) {
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const Listener& l) { return l.id == id; }),
                    listeners.end());
}
