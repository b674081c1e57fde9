// What the players ask of their objects as a whole: the object numbers of an owner at game
// start and the objects of a player who resigns. Declared here as the players use them; no
// code of the world makes them yet.
#pragma once

#include <cstdint>

class player;

// The first object number of an owner's objects (owners 0..6 start at 0, 1000, ... 6000).
void setObjectNumberBase(int32_t owner, int32_t base);
// A resigning player's objects: its territory flags go to the neutral player, its units,
// buildings and time bombs are killed.
void killPlayerObjects(player* resigning);
