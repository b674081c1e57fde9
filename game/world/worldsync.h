// The world-state consistency check of a network game: every 16 frames each machine publishes a
// checksum of its command objects' positions, its live handle count and a draw of the shared
// generator; eight frames later every machine compares the reports it received, and any
// difference ends the game at once with results.
#pragma once

#include <cstdint>

// The standard CRC-32 of the x, y, z of every unit, building and time bomb, in handle order,
// each coordinate as its four little-endian single-precision bytes (0 for no such object); an
// object on a patrol path follows its coordinates with the path's place in the level's list
// (from 1) and its current waypoint, as little-endian 32-bit integers.
uint32_t computeWorldCrc();
// Once per tick of a running game; nothing outside a network game. Each frame number is
// checked once, also when a tick repeats it while waiting for the other machines.
void checkGameSync();
// The report of the player with the index slot (0..8; another slot is ignored).
void storeSyncReport(int slot, int32_t handleCount, float randomDraw, uint32_t worldCrc);
// Every report empty; the next frame is checked again whatever was checked before (game start).
void resetSyncReports();
