/*
 * Answers questions about the set-up lobby and the session list by looking their dialogs up in
 * theObjectDialog on each call, so nothing is kept between calls. Each query goes through one
 * typed lookup and turns a null screen into 0 or false, so callers need not check first what is
 * open.
 */
#include "gui/screenwaits.h"

#include "gui/jxcbutton.h"
#include "gui/multselect.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"

#include "oxlockstep.h"

namespace screenWaits {

namespace {

// The screen of the dialog when it is made and active; null otherwise.
template <typename Screen> Screen* openScreen() {
    if (!theObjectDialog.menus[Screen::kDialogId] || !theObjectDialog.isActive(Screen::kDialogId))
        return nullptr;
    // A menu of another class under that id also gives null, through the cast.
    return dynamic_cast<Screen*>(theObjectDialog.menus[Screen::kDialogId]);
}

} // namespace

int32_t lobbyHumans() {
    const multSetupGame* lobby = openScreen<multSetupGame>();
    int32_t humans = 0;
    for (int32_t slot = 0; lobby && slot < multSetupGame::kSlots; ++slot)
        if (lobby->isSlotOpen(slot) && lobby->getSlotState(slot) == multSetupGame::kHuman)
            ++humans;
    return humans;
}

bool lobbyOkAnswers() {
    const multSetupGame* lobby = openScreen<multSetupGame>();
    return lobby && lobby->getOkButton() && !lobby->hasStarted() &&
           (lobby->getOkButton()->state & jxComponant::kDisabled) == 0;
}

int32_t listedSessions() {
    const multselect* list = openScreen<multselect>();
    return list ? list->getSessionLineCount() : 0;
}

} // namespace screenWaits
