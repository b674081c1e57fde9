// The runner's unit scene (--units): in the skirmish level, alone, tanks of the local player and
// of an enemy (the real turreted classes) fight on the local player's land, and a construction
// robot ordered through the order messages (the build choice, then the build move) walks to its
// site, places a Radar and welds it up, paid from the credits. Every unit's state, health
// and turret are noted every frame (two runs must record the same); a run in which a side never
// hits, no turret turns or the building is never finished fails. The picture of the fight and the
// weld is compared with its golden image.
#pragma once

#include "scenekit.h"

#include <string>

#include <cstdint>

namespace unitScene {

// The running frames the scene needs: the Radar it builds takes its material cost at the
// manufacturing rate, nearly 300 frames of welding.
constexpr int32_t kFrames = 340;

// The --units option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();

// Before the level is left: the scene's units go; what it saw is kept for fault.
void end();

// Empty when every step was seen and the picture matches its golden image (written as a PNG
// file to pictureCopy when given), else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace unitScene
