// The runner's base scene (--base): in the skirmish level, alone, on the game's own object
// factory, the local player's command centre is upgraded step by step from its first level to
// the seventh, each step showing its part of the model and from the fourth on mounting a gun; a
// selected tank of the player drives a route, which the game shows as a path of lights with a
// marker at its end; the pickup spawner, 120 s of game time after its first run, puts pickups at
// the territories' flags; the player's weather centre, charged, strikes enemy tanks with
// lightning, then with a bombardment of falling bodies, and charged again sends out its pulse
// over an enemy tank beside it. The game time between the charges is skipped (the clock jumps;
// no frame takes longer). The picture of the route (the selected tank, its destination marker) and
// that of the lightning (the view turned to its target when it is ordered, the picture a few
// frames into the storm) are compared with their golden images. Every step is noted in the
// record.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace baseScene {

// The running frames the scene needs: the strikes and the pulse come after the route's picture.
constexpr int32_t kFrames = 150;
// The lobby's easiest difficulty: only in such a game do pickups come by themselves.
constexpr int32_t kDifficulty = 0;

// Its start: asked for through the runner's table of scenes.
extern sceneKit::Start start;
// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();
// Before the level is left: the scene's units and its weather centre go; what it saw is kept
// for fault.
void end();
// Empty when every step was seen and the pictures of the route and of the lightning match their
// golden images (written as PNG files to pictureCopy and, for the lightning, to its name with
// "_lightning" before the extension, when given), else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace baseScene
