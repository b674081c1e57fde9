// The profile window and its Escape key.
#include "profilewindow.h"

bool profileAbort = false;

namespace {

constexpr uint32_t kEscapeScanCode = 0x01;

} // namespace

profileWindow::~profileWindow() {
    destroyWindow();
}

bool profileWindow::create() {
    if (window)
        return true;
    window = winCreate("jx : Profile", 640, 480);
    return window != nullptr;
}

void profileWindow::show() {
    if (window)
        winRaise(window);
}

// The window goes first, so held messages meant for it fail the winIsWindow test and are dropped.
// Messages with no window are posted on, and a quit takes its code from the event's message field.
void profileWindow::destroyWindow() {
    if (window) {
        winDestroy(window);
        window = nullptr;
    }
    for (const winEvent& e : held) {
        if (e.type == winEventQuit)
            winPostQuit(int32_t(e.message));
        else if (!e.window || winIsWindow(e.window))
            winPostMessage(e.window, e.message, e.a, e.b);
    }
    held.clear();
}

void profileWindow::pumpMessages() {
    winPumpEvents();
    // The process is asked to end: the run stops as Escape stops it.
    if (winQuitSignal() != 0)
        profileAbort = true;
    winEvent e;
    while (winPeekEvent(&e, true)) {
        // Set aside and not posted back at once, since this loop would take them out again and not
        // end.
        if (e.type == winEventMessage || e.type == winEventQuit)
            held.push_back(e);
        else if (e.type == winEventKeyDown && e.window == window && e.scanCode == kEscapeScanCode)
            profileAbort = true;
    }
}
