// Control of the in-game interface's fakes: the minimap and its panel, the path markers, the AI
// debug page, the message log panel and the command panel. Calls go to the journal;
// the minimap keeps the last view corners it was given; the message log answers messageAnswer (0
// logged, -1 refused; its screen messages succeed on 0). It goes when "In-game IV: the in-game menu
// and pause, the in-game options screens, the message log, the leader camera, the unit panel, the
// AI debug page" lands.
#pragma once

#include "gui/dinfo.h"
#include "oxvector.h"
#include "world/objpos.h"

#include <functional>
#include <map>
#include <set>

#include <cstdint>

class game_object;

namespace fakes::ingame {

struct State {
    oxCVector3d viewCorners[8];
    bool viewCornersGiven = false;
    int messageAnswer = 0;
    // Whether the point lies on the command panel (userInterface::click, isOverPanel), whether its
    // pop-up menu item is active and closing.
    bool overPanel = false;
    bool panelItemActive = false;
    bool popupClosing = false;
    // The minimap's mapping of a point on its terrain image to the world (world = point x
    // worldPerPixel) and the panel's place; the terrain image's offset in the panel (none
    // without a panel).
    float minimapWorldPerPixel = 1.0f;
    float minimapScreenX = 490.0f, minimapScreenY = 330.0f;
    bool minimapPanel = true;
    float mapImageX = 20.0f, mapImageY = 20.0f;
    // The message box: the index of the button a question gets, and what runs while the box
    // waits for it (the ticks of the question), when set.
    int32_t askAnswer = 0;
    std::function<void()> whileAsking;
};

State& state();
void reset();

// The message log panel's layout as the dialog factory makes it: (0, 0), 246 x 88, flags 1.
inline dInfo messageLogLayout() {
    return dInfo(0, 0, 246, 88, 4, 1, 0);
}

} // namespace fakes::ingame
