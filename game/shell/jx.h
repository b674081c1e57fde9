// cJx: the game root. One static instance owns the settings, the high-score table, the level
// list, the keyboard handler and the order-message module; GAME_STATE says what the program is
// doing and cJx::tick runs one frame of it. Also the globals of the tick that the rest of the
// game reads: the two game random generators, the modal-screen flag, the main window and the
// networking system object.
#pragma once

#include "oxlist.h"
#include "oxrandom.h"
#include "players/multorder.h"
#include "poPersistence.h"
#include "shell/timers.h"
#include "winwindow.h"

#include <cstddef>
#include <cstdint>

class camPlayer;
class gameOptions;
class hiscoreTable;
class keysRelease;
class levelData;
class netCSystem;
class userInterface;

// The values of GAME_STATE; 2, 3 and 8 are never entered.
enum : int32_t {
    GAME_TO_FRONTEND = 0,
    GAME_RUNNING = 1,
    GAME_FRONTEND = 4,
    GAME_PAUSED = 5,
    GAME_END_STATS = 6,
    GAME_START = 7,
};

// Dialog ids and commands the game root opens or takes.
enum : int32_t {
    DIALOG_MAIN_MENU = 16,
    DIALOG_PAUSE = 21,
    DIALOG_IN_GAME_MENU = 24,
    DIALOG_MINIMAP = 47,
    DIALOG_PANEL_A = 52,
    DIALOG_PANEL_B = 51,
    DIALOG_END_STATS = 56,
    // A campaign mission's end: its statistics (dialog 38), whose buttons leave the game.
    COMMAND_LEAVE_TO_MENU = 38,
};

// Values of leaveRequest beyond "leave": go on to the next level; leave a network game keeping
// its session.
enum : int32_t {
    LEAVE_NEXT_LEVEL = 28,
    LEAVE_KEEP_SESSION = 46,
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

// The tick's globals.
extern bool gameInProgress;
extern bool firstFramePending;
extern int32_t pendingFrontEndDialog;
extern int32_t pendingCommand;
extern int32_t leaveRequest;
extern bool restartRequest;
// Set by the load-game screen: the tick runs the after-load steps of a saved game.
extern bool resumeRequest;
// Set by the development key S: the end of the tick saves the running game as the quick save.
extern bool quickSaveRequest;
// ---- Used by the blasts ----
// The mission's cease-fire: set by its action, cleared when a game starts; while it is set no
// blast damages anything.
extern uint8_t ceaseFire;
// ---- End of the blasts ----
extern int32_t screenshotCount;
// The pointer on the 640x480 base with the buttons held and released since the last frame to the
// dialog manager.
void routePointerToDialogs();
extern int32_t screenshotNumber;
// Print Screen's picture when one is asked (screenshotCount): the frame last presented, written as
// c:\Jx_NNN.tga. The tick takes it at its end; a quick save takes it of the frame it presents,
// before the save's end resets the device and leaves nothing in the back buffer to picture.
void takePendingScreenshot();
// Game time (ms) at which play began after the intro camera.
extern int64_t playStartTime;
// The replay switch: cleared by the front end's game choice and raised by nothing.
extern bool replaySwitch;
// The game-pause flag (pauseGameForMenu and the pause box set it).
extern bool menuPauseActive;
// The pause key asked for the pause box; cleared when the box resumes the game.
extern bool pauseRequest;
// A game of several machines is being played (set by the lobby start and the network screens).
extern bool networkGame;
// The computer players' AI runs only while this is set.
extern bool aiEnabled;
// Set by the mission's hand-over of the local player's units to the computer player, cleared at
// game start: while it is set the pointer's move and flag clicks leave the order to the player's
// resource manager.
extern uint8_t aiOnSwitch;
// The input recording of a game: 0 none (the game's own setting), 1 record "c:\input.rec", 2
// play it back. The game start applies it after the clock is set up.
extern int32_t inputRecordingMode;
// A network ping is due at the next running frame.
extern bool pingRequested;
// The frame-time ring of the update (the last four running frames' times, which the
// helicopters' climb averages): zeros at a game's start, and after a load each the loaded
// clock's last frame time, so that a game plays alike whatever the process played before. And
// the local player's rates per minute.
extern int64_t frameTimes[4];
extern int32_t localIncomePerMinute;
extern int32_t localSpendingPerMinute;
// The end-of-game countdown; its expiry is handled by the update.
extern tiCCountdownTimer endCountdown;
// The campaign: the current level's number, the highest reached and the current list index.
extern int32_t campaignLevel;
extern int32_t campaignLevelReached;
extern int32_t campaignLevelIndex;
// The difficulty taken from the current profile at start-up.
extern int32_t campaignDifficulty;
// The terrain type of the level (0..5) that the front end shares: the loading pictures follow it.
extern int32_t levelTerrainType;

// The running game's placeholder panel through which world objects post messages (made by the
// game start, deleted by the game end).
class dummyPanel;
extern dummyPanel* gamePanel;

// The event-system host of the running game (made on its first frame).
class eventaction;
extern eventaction* eventHost;

// The window message that asks the main window to close (as the message table takes it).
constexpr uint32_t kCloseMessage = 0x0010;

// The networking system object of the program, built before the main function.
netCSystem& networkSystem();
// A network game is being played: the frames run on the time the machines agreed.
bool isNetworkGame();

// The level's intro camera (its TrackingCam movie) plays; is done (none, finished or stopped).
bool isTrackingCamRunning();
bool isTrackingCamDone();

// The WM_CLOSE handling: in a running single-player game the in-game menu is asked for, in a
// running network game the local player resigns and leaves (resignAndLeave), otherwise the
// program quits.
void onCloseMessage();
// Leaving a running network game: the local player resigns with the leave flag, so that the
// others play on; carried out, the order takes this machine out of the session to the main menu.
void resignAndLeave();

// The eight computer player slots' names: distinct table indices drawn at game start.
void chooseCpuNames();
const char* getCpuName(int32_t slot);
extern int32_t cpuNameSlots[8];
// The end countdown is counting.
bool isEndCountdownRunning();

class cJx : public poCPersistence {
  public:
    cJx();
    ~cJx() override;
    cJx(const cJx&) = delete;
    cJx& operator=(const cJx&) = delete;

    // Makes the objects the game root owns from its construction on (keyboard handler, pointer,
    // current profile, command panel); start-up does it once.
    void createParts();
    // Deletes them again.
    void deleteParts();

    // Start-up, the message loop, shut-down: the quit code, or 1, 0 or -1 when start-up failed.
    int run(const char* commandLine, int showCode);

    // One frame of the program.
    void tick();
    // The game's update of one frame.
    void update();

    // A loaded level becomes a running game; the game is taken down again; the menus come back.
    void startGame();
    void endGame();
    void loadFrontEnd();
    // Rebuilds the level list from the level files and their briefings; re-reads the briefings.
    void readLevelList();
    void readBriefing();
    // Creates the networking system and hosts or joins the lobby's session; false on failure.
    bool startLobbyGame();
    // Seconds other than -1 restart the end countdown; the result shows and the profile records
    // the mission.
    void endGameWithResult(int32_t seconds, bool won);
    // Campaign progression after a mission.
    void selectCampaignLevel(bool advance, bool record);
    // Deletes every record of the level list.
    void clearLevelList();

    // The game root's part of a saved game: the clocks, the shell's globals, the order-message
    // module, the lists the game owns and the random generators' seeds, once per archive.
    // Loading replaces the lists with those read, only when the archive is sound.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The whole running game: the level's tables (players, territories, patrol paths, heroes),
    // the minimap, every world object, the game root, the cameras, the fog switch, the event
    // system's lists, the countdown display, the computer players' names, the panel values and
    // the state the pickups and creatures keep. Loading reads into a started level that
    // clearBeforeLoad emptied.
    void serializeGame(poCArchive& archive, bool loading);

    // Forgets a frame that waits for the other machines (tests run several games in a process).
    static void resetTick();

    // The game's result as it shows: 0 none, 1 won, 2 lost.
    static void setResultShown(int32_t shown);
    static int32_t isResultShown();

    // The settings object of the program; null before start-up made it.
    static gameOptions* getSettings();
    // Copies the name into out (at most outSize bytes with the ending zero) and appends the
    // suffix of the language of the settings (no suffix without settings).
    static void addLanguageSuffix(const char* name, char* out, size_t outSize);
    // Loads "qcmp_symbols.h"; false (after its box) on failure.
    static bool loadCampaignSymbols();

    int32_t reserved = 0;
    MultOrder orders;
    keysRelease* keyboard = nullptr;
    hiscoreTable* hiscores = nullptr;
    camPlayer* profile = nullptr;
    oxCList<levelData*> levels;
    gameOptions* settings = nullptr;
    int32_t colourDepth = 16;
    int32_t mouseSpeed = 0;
    int32_t panelState[2] = {0, 0};
    userInterface* panel = nullptr;
    // The command panel's guard and rally modes: the next click of the pointer guards or sets the
    // rally point, and ends the mode.
    uint8_t guardMode = 0;
    uint8_t rallyMode = 0;
    // Set once the front end was loaded: later loads show the other splash screens.
    bool frontEndLoadedBefore = false;
};

// The one game root.
extern cJx theJx;
