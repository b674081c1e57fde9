// A saved game's core as the world tests write and read it: the filed players, then the
// live-object list, through one memory archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jxtest {

// Writes every filed player, then the live-object list (a failed close fails the test).
std::vector<unsigned char> saveWorld();
// Ends the game's objects as a load does first: the list, the parked routes, the handles. The
// players are the caller's to delete (the test's own or the real table).
void endWorldObjects();
// Reads what saveWorld wrote into the emptied game: `players` players back into their slots,
// then the list. False when the archive fails; its error then goes to *error when given.
bool readWorld(const std::vector<unsigned char>& bytes, int32_t players,
               std::string* error = nullptr);
// A whole load as the world tests make it: ends the objects and every player (with what the
// players made), then reads the table's players and the list back.
bool reloadWorld(const std::vector<unsigned char>& bytes, std::string* error = nullptr);

} // namespace jxtest
