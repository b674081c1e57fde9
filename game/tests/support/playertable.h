// The game players' table as tests fill it: players made as a game start makes them, or bare
// players (as an archive makes them before reading), filed through the real table; and the
// table emptied with what the game start gave its computer players.
#pragma once

#include <cstdint>

class player;

namespace jxtest {

// Puts a player of the kind (0 neutral, 1 human, 2 computer), made as a game start makes one
// (colour index = number, no team, the game's object factory), in the slot, replacing (and
// deleting) one filed there; null for a bad number or kind.
player* playingPlayerAt(int32_t number, int32_t kind);
// A human player so made in the slot, which becomes this machine's player.
player* localPlayerAt(int32_t number);
// Files bare players in the slots 0..count-1.
void fileBarePlayers(int32_t count);
// Deletes every filed player (with what it owns) and empties the table.
void deleteTablePlayers();
// Before every test and when a test is done with its players: the territories' table emptied
// (their flags belong to the players), the stored objects that still exist and that no
// live-object list holds deleted (out of their owners' counts), then the filed players deleted.
void clearPlayersTable();

} // namespace jxtest
