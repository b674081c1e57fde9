// The runner's factory scene (--factory): in the skirmish level, alone, a test factory of the
// local player is given a rally point; the pointer right-clicks it, which opens its command
// panel, and clicks a unit's entry there; the order is carried out, the unit is made at one of
// the factory's doors, released by the factory and walks from it to the rally point, where it
// stands. Every step is noted in the record; a run that misses one fails. A picture of the open
// panel (the entry hovered with its count and tool tip), and one of the factory selected with its
// rally beam running to the rally point, are compared with their golden images.
#pragma once

#include "scenekit.h"

#include <string>

namespace factoryScene {

// The --factory option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the scene is made at its start frame, then watched once per
// frame.
void play();

// Before the level is left: the factory goes and the values the scene lent come back; what it
// saw is kept for fault.
void end();

// Empty when every step was seen in order and the pictures of the panel and of the selected
// factory's rally beam match, else the first fault.
std::string fault(const char* pictureCopy);

} // namespace factoryScene
