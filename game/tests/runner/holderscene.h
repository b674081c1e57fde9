// The runner's holder scene (--holder): in the skirmish level, alone, three robots of the local
// player are sent by the board command into a test holder of theirs; they walk to its door and
// are taken in. The holder's unload command then lets them out, one every 16 frames; each walks
// from the door back onto the map and stands there. Every step is noted in the record; a run
// that misses one fails.
#pragma once

#include "scenekit.h"

#include <string>

namespace holderScene {

// The --holder option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the scene is made at its start frame, then played once per
// frame.
void play();

// Before the level is left: the robots and the holder go; what the scene saw is kept for fault.
void end();

// Empty when every step was seen in order, else the first one missing (the scene takes no
// picture).
std::string fault(const char* pictureCopy);

} // namespace holderScene
