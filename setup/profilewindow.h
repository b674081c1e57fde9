// profileWindow: the window the profile run draws in: a top-level window at (0, 0) of
// 640 x 480 pixels captioned "jx : Profile" (shown full screen, as the render driver's device
// is, unless JX_WINDOWED is set). Pumping it hands an Escape key-down to profileAbort; it is
// pumped once every frame of the run, so that a person can stop the run.
#pragma once

#include "winevent.h"
#include "winwindow.h"

#include <vector>

// Set when Escape was pressed in the profile window (or the process was asked to end); cleared
// before each run.
extern bool profileAbort;

class profileWindow {
  public:
    profileWindow() = default;
    // Destroys the window if it is still there.
    ~profileWindow();
    profileWindow(const profileWindow&) = delete;
    profileWindow& operator=(const profileWindow&) = delete;

    bool create();
    // Brings it to the front.
    void show();
    void destroyWindow();
    winHandle getHandle() const { return window; }

    // Takes the window's pending events: an Escape key-down sets profileAbort and goes no
    // further; nothing else is answered while the run holds the program. Posted messages and
    // quit requests are posted again when the window is destroyed.
    void pumpMessages();

  private:
    winHandle window = nullptr;
    std::vector<winEvent> held;
};
