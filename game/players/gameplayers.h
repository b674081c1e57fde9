// cJxGamePlayers: the game-wide services around the players (the table of the nine player
// slots, the level start with its loading bar, hero placement, the outcome), and what the shell
// reads of the game's players: the playable rectangle and the local player's start position and
// tech level. The table has no fields of its own: its operations act on this file's globals.
#pragma once

#include "oxbox.h"
#include "winevent.h"

#include <cstdint>

class player;

class cJxGamePlayers {
  public:
    static constexpr int32_t kSlots = 9;

    // Sets the loading progress (0..1) and redraws the loading bar: with a render context, the
    // animation clock pushed and one frame drawn over the screen as it is, a grey bar of 200 x 4
    // at (220, 427) and over it the progress's share of it in orange.
    static void setLoadingBar(float progress);
    // Adds the step to the loading progress (at most 1.0) and redraws the bar.
    static void advanceLoadingBar(float step);
    static float getLoadingBar();
    // Set while a level start runs, from the first step to the last; meanwhile only the
    // interface's sounds load.
    static bool isLoadingLevel();
    // Releases the looping sound the level start played (the running game's second animation
    // frame does); nothing when it is gone.
    static void releaseLoadingSound();

    // Creates a player of the kind (0 neutral, 1 human, 2 computer) with the colour in the first
    // free slot, its number that slot, and counts it; null when all nine slots are full or the
    // kind is unknown.
    static player* addPlayer(int32_t kind, int32_t unused, int32_t colour);
    // Clears every slot that holds the player, one count less for each.
    static void removePlayer(player* p);
    // Files the player in the slot (0..8; others are refused) and counts it (a saved table read
    // into the emptied one).
    static void setPlayer(player* p, int32_t slot);
    // Empties the table (game start) / deletes the filed players, then empties it (game end).
    static void clearPlayers();
    static void deletePlayers();
    static int32_t getNumPlayers();
    // The player of a slot (0 is the neutral player); null when the slot is empty or outside
    // 0..8.
    static player* getPlayer(int32_t index);
    // The table slot of this machine's player (the players' class-wide local index).
    static void setLocalPlayer(int32_t index);

    // The main window, handed over at start-up.
    static void setWindow(winHandle window);
    static winHandle getWindow();

    // Starts the level of the level list's index: makes it the current level, takes down what
    // the previous game left, loads the level with the loading screen and its bar and starts
    // the game (the whole level start). False when the level's scene or script did not load
    // (every step still runs).
    static bool startLevel(int32_t levelIndex);

    // At the start of a hero game, each player's hero at its "mphero<n>" zone.
    static void placeHeroes();
    // Once per game update: true when the game's outcome is decided (the game then ends with
    // its results).
    static bool checkOutcome();
};

// The outcome of the running game: 0 while undecided, then won or lost; cleared at game start.
enum : int32_t { OUTCOME_OPEN = 0, OUTCOME_WON = 1, OUTCOME_LOST = 2 };
extern int32_t gameOutcome;

// Raised from the first step of a level start to its last (isLoadingLevel).
extern bool levelLoading;

// The level's playable rectangle in map x and z (the box's y is z), set by the level start
// from the level's header.
extern oxCBox2d playableArea;

// The local player's start position number (its player number, the number the level gives its
// start), compared with the number of a "Player_%i_Start" camera event; 0 without a local player.
int32_t getLocalStartPosition();
// The tech level of the local player's entry of the player table (the level's value); 1 without
// a local player.
int32_t getLocalTechLevel();
