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
    // Adds the step to the loading progress (at most 1.0) and redraws the bar.
    static void advanceLoadingBar(float step);
    // Set while a level start runs, from the first step to the last; meanwhile only the
    // interface's sounds load.
    static bool isLoadingLevel();
    // Adds a player: kind 0 neutral, 1 human, 2 computer, with its colour; null when the table
    // is full.
    static player* addPlayer(int32_t kind, int32_t unused, int32_t colour);
    // Empties the table (game start) / deletes the players (end of a game).
    static void clearPlayers();
    static void deletePlayers();
    // Starts the level of the level list's index (the whole level start).
    static void startLevel(int32_t levelIndex);
    static int32_t getNumPlayers();
    // The player of an index (0 is the neutral player); null when the table holds none there.
    static player* getPlayer(int32_t index);
    // The local player's index in the table.
    static void setLocalPlayer(int32_t index);

    // At the start of a hero game, each player's hero at its "mphero<n>" zone.
    static void placeHeroes();
    // Once per game update: true when the game's outcome is decided (the game then ends with
    // its results).
    static bool checkOutcome();
};

// The outcome of the running game: 0 while undecided, then won or lost; cleared at game start.
enum : int32_t { OUTCOME_OPEN = 0, OUTCOME_WON = 1, OUTCOME_LOST = 2 };
extern int32_t gameOutcome;
// The credits of held territories for one frame.
void payTerritoryIncome();

// The level's playable rectangle in map x and z (the box's y is z), set when a game starts.
extern oxCBox2d playableArea;

// The local player's start position number (of its game-player record), compared with the
// number of a "Player_%i_Start" camera event.
int32_t getLocalStartPosition();
// The tech level of the local player's entry of the player table (the level's value).
int32_t getLocalTechLevel();
