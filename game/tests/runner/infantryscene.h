// The runner's infantry scene (--infantry): in the skirmish level, alone, on the local player's
// land, the local player's laser and psycho robots fight the enemy's tough and sniper robots,
// four engineers take one of the enemy's guns, a spy infects another, and a construction robot
// closes a ring of three wall posts and builds its towers, the walls laid between them. Every
// unit's state, health and owner is noted every frame (two runs must record the same); a run in
// which a side is never hurt, the gun is never taken, no virus is left or the ring is not
// closed and walled fails. The picture of the ring robot's placement preview at the pointer (the
// chain's strips, the next tower's model and name) is compared with its golden image.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace infantryScene {

// The running frames the scene needs: the three towers of the ring are welded one after
// another (a Wall Tower's material cost at the manufacturing rate each).
constexpr int32_t kFrames = 490;
// The Wall Tower is of the second tech level.
constexpr int32_t kTechLevel = 4;

// Its start: asked for through the runner's table of scenes.
extern sceneKit::Start start;
// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();
// Before the level is left: the scene's units go; what it saw is kept for fault.
void end();
// Empty when every step was seen, else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace infantryScene
