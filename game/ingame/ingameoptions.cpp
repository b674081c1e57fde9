// The pause of the in-game menus (see ingameoptions.h).
#include "ingame/ingameoptions.h"

#include "audio/soundsystem.h"
#include "gui/objectdialog.h"
#include "ingame/inputrecorder.h"
#include "ingame/userinterface.h"
#include "shell/gametime.h"
#include "shell/jx.h"

#include "oxlockstep.h"

namespace {

// The minimap panel, the leader camera and the message log: they take no input while paused.
constexpr int32_t kPausedPanels[] = {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B};

} // namespace

void pauseGameForMenu() {
    // The pause box may have paused already: the recorder and the sounds are not paused twice.
    if (menuPauseActive)
        return;
    inputRecorder::setPaused(true);
    GAME_STATE = GAME_PAUSED;
    menuPauseActive = true;
    for (int32_t id : kPausedPanels)
        theObjectDialog.commandDialog(id, DIALOG_DEACTIVATE);
    if (theJx.panel)
        theJx.panel->hideItem(0);
    theSoundSystem.pauseAll();
}

void resumeGameFromMenu() {
    if (menuPauseActive) {
        menuPauseActive = false;
        inputRecorder::setPaused(false);
        for (int32_t id : kPausedPanels)
            theObjectDialog.commandDialog(id, DIALOG_ACTIVATE);
        theSoundSystem.resumeAll();
        // One step with the state still paused, so that the clock takes up from here and the
        // time spent in the menu is not played.
        gameClock.update(false);
    }
    GAME_STATE = GAME_RUNNING;
}
