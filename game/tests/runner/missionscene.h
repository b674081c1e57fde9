// The runner's mission scene (--mission): the shipped mission, the level list's first
// single-player level, started as a campaign level and played alone until its events have won it.
// The event-system host must be made in the first running frame over the level's players, its event
// system must read the level at its first update, and the game's end must delete it; the briefing's
// objectives and messages must be the game's. Every step is noted in the record, so that two
// runs are compared on them too.
#pragma once

#include "scenekit.h"

#include <cstdint>
#include <string>

namespace missionScene {

// The running frames the scene plays: past the mission's win, before its end countdown leaves
// the game for the end statistics.
constexpr int32_t kFrames = 190;

// The --mission option: the mission plays in place of the skirmish level.
extern sceneKit::Start start;

// Makes the mission level the one to start, as the campaign does: its index in the level list,
// or -1 when the list has none.
int32_t chooseLevel();

// One pass of the running level.
void play();

// Before the level is left.
void end();

// Empty when every step was seen and the picture of the mission's start (its first log lines,
// its goal across the screen, its countdown) matches its golden image, and each of those texts
// its own close golden image, else the first fault.
std::string fault(const char* pictureCopy);

} // namespace missionScene
