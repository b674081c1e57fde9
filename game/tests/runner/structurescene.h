// The runner's structures scene (--structures): on the skirmish level, alone, a tank of the
// south-eastern player crosses the river by the level's bridge; the wall line's gate stays shut
// for an enemy tank beside it and opens for its owner's; the level's anti-tank and heavy guns
// fire at an enemy tank and hurt it; the bridge is killed, collapses (the deck leaves the map) and
// is repaired as a construction robot repairs it, until it carries units again. A picture of the
// walls, the gate and the bridge is compared with its golden image. Every step is noted in the
// record.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace structureScene {

// The skirmish is set up at the lowest tech level that keeps all three of the level's guns (the
// heavy gun's is 4): a game with a set-up leaves out the level's objects above its level.
constexpr int32_t kTechLevel = 4;

// The --structures option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the scene is made at its start frame, then watched once per
// frame.
void play();

// Before the level is left: the scene's tanks go; what it saw is kept for fault.
void end();

// Empty when every step was seen in order and the picture matches, else the first fault.
std::string fault(const char* pictureCopy);

} // namespace structureScene
