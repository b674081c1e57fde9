// The runner's land-unit scene (--land): in the skirmish level, alone, an apc takes two robots
// aboard, swims across the level's lake (afloat on its slider in the water) and lets them out on
// the far bank; a disrupter fires at an enemy tank, its ground wave lifting a ridge of terrain,
// and a shock vehicle fires at enemy robots. Every unit's state, health and place is noted every
// frame, and the world checksums are compared with the scene's recorded regression; a run in
// which a step is not seen fails. The picture of the wave's ridge, once it stands clear of the
// tank, is compared with its golden image.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace landScene {

// The running frames the scene needs: the apc's crossing is the longest part.
constexpr int32_t kFrames = 330;

// Its start: asked for through the runner's table of scenes.
extern sceneKit::Start start;
// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();
// Before the level is left: the scene's units go; what it saw is kept for fault.
void end();
// Empty when every step was seen and the picture matches its golden image (written as a PNG
// file to pictureCopy when given), else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace landScene
