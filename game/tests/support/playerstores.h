// What the players made, read from their stores and the live-object list, and its deletion: the
// game's factory gives what it makes to the live-object list when there is one; without one the
// test owns it.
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

// Deletes the object: through the live-object list when it holds it, else itself.
void deleteObject(game_object* object);

// Deletes every stored object that still holds its handle and that no live-object list holds
// (what the players made without one), before their owners go. Objects a deletion takes along are
// not deleted twice.
void deleteUnlistedObjects();

// Deletes what the players made (playersObjects) / their units alone (playersUnits), each through
// the live-object list when it holds it.
void deletePlayersObjects();
void deletePlayersUnits();

} // namespace jxtest
