// The running mission's state as one line of text, for comparing two runs of a game frame by
// frame (the game program prints it beside the world checksum): the flags, counters and
// countdowns, the countdown clocks shown (with their styles), where each event's actions stand for
// each player (fired, the next action, the blocks they wait on, such as a wait or a hero's walk),
// the scripts' battalions (members, wanted units, arrivals, rally point) and whether the level's
// movie plays. Empty without a host.
#pragma once

#include <string>

std::string describeMissionState();
