// cJx: the game root, and the globals of the game-state tick that the rest of the game reads:
// the game state, the two game random generators, the modal-screen flag, the main window and
// the networking system object. Declared here as far as the shell's built parts use them; the
// game root itself comes with the game-state tick.
#pragma once

#include "oxrandom.h"
#include "winwindow.h"

#include <cstddef>
#include <cstdint>

class gameOptions;
class levelData;
class netCSystem;

// The values of GAME_STATE; 2, 3 and 8 are never entered.
enum : int32_t {
    GAME_TO_FRONTEND = 0,
    GAME_RUNNING = 1,
    GAME_FRONTEND = 4,
    GAME_PAUSED = 5,
    GAME_END_STATS = 6,
    GAME_START = 7,
};

// What the program is doing; the tick switches on it.
extern int32_t GAME_STATE;
// 0 skirmish, 1 campaign (the value after start-up), 2 multiplayer; set by the front end.
extern int32_t gameType;
// The gameplay generator (seeded 12345 at every game start, saved with the game) and the second
// generator of menus and effects (seeded 678910).
extern oxCRandom gameRandom;
extern oxCRandom effectRandom;
// Set while a modal screen of the shell draws (saving, loading): the clocks stand still.
extern bool modalScreenDrawing;
// The game's highest tech level: 7 whenever a player is made, then the level's.
extern int32_t maxTechLevel;
// The main window of the program (null before it exists).
extern winHandle mainWindow;
// Set and cleared by the game update from the keyboard: the fog object paints the level
// attribute map onto the terrain while it is set.
extern bool attributeOverlaySwitch;

// The window message that asks the main window to close (as the message table takes it).
constexpr uint32_t kCloseMessage = 0x0010;

// The networking system object of the program, built before the main function.
netCSystem& networkSystem();
// A network game is being played: the frames run on the time the machines agreed.
bool isNetworkGame();

// The level's intro camera (its TrackingCam movie) plays / is done (none, finished or stopped).
bool isTrackingCamRunning();
bool isTrackingCamDone();

class cJx {
  public:
    // The settings object of the program; null before start-up made it.
    static gameOptions* getSettings();
    // Copies the name into out (at most outSize bytes with the ending zero) and appends the
    // suffix of the language of the settings (no suffix without settings).
    static void addLanguageSuffix(const char* name, char* out, size_t outSize);
    // Loads "qcmp_symbols.h"; false (after its box) on failure.
    static bool loadCampaignSymbols();

    // The level list: its records in list order (null outside 0..count-1).
    static int32_t getLevelCount();
    static levelData* getLevel(int32_t index);
    // The current level: an index of the list, or a negative number -n for level n of the
    // "current" folder.
    static int32_t getCurrentLevelIndex();
};
