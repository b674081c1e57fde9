// What the players made, read from their stores and the live-object list.
#pragma once

#include <vector>

class commandObj;
class game_object;

namespace jxtest {

// Every object in the stores of the players filed in the game players' table: player by player
// in slot order, each store type by type and slot by slot.
std::vector<commandObj*> storedObjects();

// The live-object list's pickups and mission objects, in list order (no store keeps them).
std::vector<game_object*> livePickups();

// What the players made that is still there: with a live-object list, its stored objects and
// pickups in list order (the order they were made), then the stored objects it does not hold;
// without one, storedObjects.
std::vector<game_object*> playersObjects();

// The units (types 1..31) among playersObjects, in its order.
std::vector<game_object*> playersUnits();

} // namespace jxtest
