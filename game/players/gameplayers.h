// cJxGamePlayers: the game-wide services around the players (the player table, the level start
// with its loading bar, the results), and what the shell reads of the game's players: the
// playable rectangle and the local player's start position and tech level. Declared here as far
// as the shell and the sound use them; their code comes with the players.
#pragma once

#include "oxbox.h"

#include <cstdint>

class player;

class cJxGamePlayers {
  public:
    // Sets the loading progress (0..1) and redraws the loading bar.
    static void setLoadingBar(float progress);
    // Set while a level start runs, from the first step to the last; meanwhile only the
    // interface's sounds load.
    static bool isLoadingLevel();
    // The player of a number (0 is the neutral player); null when the table holds none there.
    static player* getPlayer(int32_t number);
    // The number of entries of the player table.
    static int32_t getPlayerCount();
};

// The level's playable rectangle in map x and z (the box's y is z), set when a game starts.
extern oxCBox2d playableArea;

// The local player's start position number (of its game-player record), compared with the
// number of a "Player_%i_Start" camera event.
int32_t getLocalStartPosition();
// The tech level of the local player's entry of the player table (the level's value).
int32_t getLocalTechLevel();
