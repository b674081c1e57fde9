// The reset of the front end's globals before every test: the dialogs a screen returns to and
// goes on to, the level rows and the preview, the lobby settings, the shared multiplayer state
// and map table, the deselect-after-order switch, the panel layouts and the listed profiles.
#include "gui/camplayer.h"
#include "gui/gameoptions.h"
#include "gui/lobbysettings.h"
#include "gui/multmenu.h"
#include "gui/selectgame.h"
#include "tests/support/resets.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

void resetFrontEnd() {
    returnDialogId = 16;
    nextDialogId = 0;
    freeLevelRows();
    forgetLevelPreviewBitmap();
    resetLobbySettings();
    std::memset(multPlayerName, 0, sizeof multPlayerName);
    multConnectionIndex = 0;
    multConnectionGuid = npGuid();
    selectedMapLevel = 0;
    multIsHost = false;
    multmenu::freeMapTable();
    deselectAfterOrderSwitch = 0;
    freePanelLayouts();
    camPlayer::clearListedProfiles();
}

jxtest::Reset registered("front end", resetFrontEnd);

} // namespace
