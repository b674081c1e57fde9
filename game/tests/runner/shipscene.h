// The runner's ship scene (--ships): in the skirmish level, alone, on the level's own water, two
// fleets fight: the local player's battlecruiser and missile ship against an enemy destroyer,
// gunboat and cruiser. Every ship's state, health and place is noted every frame (two runs must
// record the same); a run in which a ship leaves the water height or its slider, a side never
// hurts the other, or the missile ship never fires fails. The picture of the fleets on their
// sliders is compared with its golden image.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace shipScene {

// The running frames the scene needs: the fleets close, fire and hit.
constexpr int32_t kFrames = 260;

// Its start: asked for through the runner's table of scenes.
extern sceneKit::Start start;
// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();
// Before the level is left: the scene's ships go; what it saw is kept for fault.
void end();
// Empty when every step was seen and the picture matches its golden image (written as a PNG
// file to pictureCopy when given), else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace shipScene
