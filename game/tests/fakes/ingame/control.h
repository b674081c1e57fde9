// Control of the in-game interface's fakes: the minimap and its panel, the path markers, the AI
// debug page and the message log panel. Calls go to the journal;
// the minimap keeps the last view corners it was given; the message log answers messageAnswer (0
// logged, -1 refused; its screen messages succeed on 0). It goes when "In-game IV: the in-game menu
// and pause, the in-game options screens, the message log, the leader camera, the unit panel, the
// AI debug page" lands.
#pragma once

#include "gui/dinfo.h"
#include "oxvector.h"
#include "world/objpos.h"

#include <map>
#include <set>
#include <vector>

#include <cstdint>

class game_object;

namespace fakes::ingame {

struct State {
    oxCVector3d viewCorners[8];
    bool viewCornersGiven = false;
    int messageAnswer = 0;
    // The minimap's mapping of a point on its terrain image to the world (world = point x
    // worldPerPixel) and the panel's place; the terrain image's offset in the panel (none
    // without a panel).
    float minimapWorldPerPixel = 1.0f;
    float minimapScreenX = 490.0f, minimapScreenY = 330.0f;
    bool minimapPanel = true;
    float mapImageX = 20.0f, mapImageY = 20.0f;
};

State& state();
void reset();

// The message log panel's layout as the dialog factory makes it: (0, 0), 246 x 88, flags 1.
inline dInfo messageLogLayout() {
    return dInfo(0, 0, 246, 88, 4, 1, 0);
}

} // namespace fakes::ingame
