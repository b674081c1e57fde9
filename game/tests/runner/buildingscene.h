// The runner's building scene (--building): in the skirmish level, alone, a building of the local
// player goes up under its construction effect (the wire-frame copy running ahead of the real
// model), is finished, is hit by an enemy tank's shots, calls the local player's tanks around it
// for help, which answer, and falls to a ruin. Every step is noted in the record; a run that
// misses one fails. The picture of the wire-frame construction is compared with its golden image.
#pragma once

#include "scenekit.h"

#include <string>

namespace buildingScene {

// The --building option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();

// Before the level is left: the scene's objects go and the values it lent come back; what it
// saw is kept for fault.
void end();

// Empty when every step was seen in order and the construction picture matches its golden image
// (written as a PNG file to pictureCopy when given), else what went wrong.
std::string fault(const char* pictureCopy);

} // namespace buildingScene
