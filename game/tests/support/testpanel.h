// The command panel under a point: an entry rectangle of the panel's menu that covers it, as an
// open panel lays one out.
#pragma once

class userInterface;

namespace jxtest {

// A command panel on the game root while the watch lives (the root's own one back after).
class panelWatch {
  public:
    panelWatch();
    ~panelWatch();
    panelWatch(const panelWatch&) = delete;
    panelWatch& operator=(const panelWatch&) = delete;
    // Whether a rebuild of the panel's entries was asked for since the last call; the request is
    // taken.
    bool takeRebuild();

  private:
    userInterface* panel;
    userInterface* saved;
};

// A 48 x 48 entry of the panel's menu centred on the point (interface units).
void coverWithPanel(userInterface& panel, float x, float y);
// The panel's menu as if open for the handle, with one entry under (320, 240).
void markPanelOpen(userInterface& panel, int handle);
// The panel's menu is open: active, with an object and items, and no close requested.
bool isPanelOpen(const userInterface& panel);

} // namespace jxtest
