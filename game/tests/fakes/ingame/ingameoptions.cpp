// Fake of the in-game menu's pause (ingame/ingameoptions.h): calls go to the journal; the pause
// switches the state as the real one does. It goes when "In-game IV: the in-game menu and pause,
// the in-game options screens, the message log, the leader camera, the unit panel, the AI debug
// page" lands.
#include "ingame/ingameoptions.h"

#include "shell/jx.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

void pauseGameForMenu() {
    jxtest::note("pauseGameForMenu");
    if (menuPauseActive)
        return;
    GAME_STATE = GAME_PAUSED;
    menuPauseActive = true;
}

void resumeGameFromMenu() {
    jxtest::note("resumeGameFromMenu");
    if (!menuPauseActive)
        return;
    menuPauseActive = false;
    GAME_STATE = GAME_RUNNING;
}
