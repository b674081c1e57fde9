// Control of the in-game interface's fakes: the minimap and its panel, and the AI debug page.
// Calls go to the journal; the minimap keeps the last view corners it was given. It goes when
// "In-game IV: the in-game menu and pause, the in-game options screens, the message log, the
// leader camera, the unit panel, the AI debug page" lands.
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

} // namespace fakes::ingame
