// What the overlays queued this frame, read back from the overlay's shape table and the screen
// text queue: the tool tips shown.
#pragma once

#include <string>
#include <vector>

namespace jxtest {

struct shownToolTip {
    std::string text;
    // Where the text stands (the box is one unit further out on every side).
    int x = 0, y = 0;
};

// The texts of layer 1014 that stand in a tool-tip box (an outline one unit up and left of them),
// in the order queued.
std::vector<shownToolTip> shownToolTips();

// What the overlays drew since the last clearOverlayDraws, in this order: "bars" (shapes on the
// bar layer), "at once" (rectangles drawn at once through a recording render context: the short
// bar or the name box), "rings above water", "rings" (the ground rings), "rally beam".
std::vector<std::string> overlayDraws();
void clearOverlayDraws();

// The x a centred tool tip at x takes for the text, kept inside the 640-unit width.
int centredToolTipX(const char* text, int x);

} // namespace jxtest
