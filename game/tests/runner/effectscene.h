// The runner's effects scene (--effects): on the skirmish level, alone, beside the level's
// creatures south of the local player's land, a bunker of the local player is set alight and
// burns with its fire model at its fire node, selected so that its range rings circle it; two
// tanks beside it are killed and their death exploders fly; the creatures roam (and flee the
// blasts) with their bodies playing. A picture of the burning bunker, its rings and the blasts is
// compared with its golden image. Each player of the level has its own teleporter, garrisons,
// force generator, radar and comms tower. Every step is noted in the record.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace effectScene {

// The frames the level runs: the scene's steps and its picture are over a little before (the
// runner draws every frame, so each one costs).
constexpr int32_t kFrames = 40;
// The lobby's highest tech level: the level places every player's teleporter, garrisons, force
// generator and radar (those above the lobby's level are left out).
constexpr int32_t kTechLevel = 5;

// The --effects option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the scene is made at its start frame, then watched once per
// frame.
void play();

// Before the level is left: what the scene saw is kept for fault.
void end();

// Empty when every step was seen and the picture matches, else the first fault.
std::string fault(const char* pictureCopy);

} // namespace effectScene
