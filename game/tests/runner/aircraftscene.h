// The runner's aircraft scene (--aircraft): in the skirmish level, alone, on the local player's
// land, an attack helicopter takes off from beside the player's Air Hanger, fights an enemy robot,
// flies back to rearm and lands; a transport helicopter takes two robots aboard, flies them to a
// drop point, lands and lets them out; a fighter flies a strike at an enemy robot and leaves at
// its path's end. Every aircraft's state, health, height and cargo is noted every frame (two runs
// must record the same); a run that misses a step fails. The picture of the attack helicopter at
// its cruise height is compared with its golden image.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace aircraftScene {

// The running frames the scene needs: the attack helicopter's fight and its flight back to the
// hangar, the transport's trip.
constexpr int32_t kFrames = 700;

// Its start: asked for through the runner's table of scenes.
extern sceneKit::Start start;
// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();
// Before the level is left: the scene's units go; what it saw is kept for fault.
void end();
// Empty when every step was seen, else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace aircraftScene
