// What the players ask of their objects as a whole: the object numbers of an owner at game
// start and the objects of a player who resigns.
#pragma once

#include <cstdint>

class player;

// The first object number of an owner's objects (owners 0..6 start at 0, 1000, ... 6000). The
// shell's object-number bases are the tuning layer's tech-level table (techLevelTable): the same
// seven values, written at the same step of the game start. Other owners are ignored.
void setObjectNumberBase(int32_t owner, int32_t base);
// A resigning player's objects: its territory flags go to the neutral player, its units,
// buildings and time bombs are killed (jxCObjectHandler::removePlayerObjects). Null, or no live
// object list, changes nothing.
void killPlayerObjects(player* resigning);
