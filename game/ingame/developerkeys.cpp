// The development keys of the game's keyboard handler: with JX_DEVELOPER=1 in the environment,
// in a running single-player game, the keys that the bindings leave free act:
//   A       the computer players' debug page, one page on
//   B, N    an object of type 27 / 31 at the pointer
//   C       the game clock three hours on
//   J, K    join the territory under the pointer with the one J marked before; split it again
//   L       the camera follows the object under the pointer
//   M, U    the level attribute map over the terrain; the fog of war (switches)
//   Q, W    the Options and Edit Objects tuning dialogs
//   S       the quick save: the end of the tick saves the game as "quicksave" (jx --load
//           quicksave plays on from it)
//   T       the sound-effect tuning dialog
//   Enter   the typing mode (only Escape, P, comma, full stop, Space and Enter run commands);
//           in a network game Enter opens the chat box instead, for every player
//   keypad minus, plus, star: territories hidden, shown, laid out anew
// Without the switch none of them acts (D, the kill of neutral objects, is the overlays').
#include "ai/resourcemanager.h"
#include "catalogue/options.h"
#include "gui/objectdialog.h"
#include "ingame/aidebug.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "world/comandob.h"
#include "world/fogofwar.h"
#include "world/objindex.h"
#include "world/selectunit.h"

#include "oxlockstep.h"

namespace {

constexpr int32_t kPlayerSlots = 9;
constexpr int32_t kChatBoxDialog = 22;
constexpr int32_t kSoundTuningDialog = 55;
constexpr int32_t kOpenDrawn = 0x15;

// The territory under the pointer's ground point; -1 none.
int32_t territoryUnderPointer() {
    if (!gamePointer)
        return -1;
    objpos point;
    gamePointer->getGroundPoint(point);
    return territory::findAt(point);
}

} // namespace

bool keysRelease::developerActs() const {
    return developerKeys() && GAME_STATE == GAME_RUNNING && !isNetworkGame() &&
           !netCSystem::isLobbyLaunch();
}

// A: the computer players' debug page, one page on for each of them.
void keysRelease::keyA() {
    if (!developerActs())
        return;
    aiDebugPageMode = 1;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (player* p = cJxGamePlayers::getPlayer(slot); p && p->isComputer())
            if (aiResourceManager* manager = p->getResourceManager())
                manager->nextDebugPage();
}

void keysRelease::makeAtPointer(int32_t type) {
    player* local = getLocalPlayer();
    if (!developerActs() || isCameraScripted() || !gamePointer || !local)
        return;
    objpos point;
    gamePointer->getGroundPoint(point);
    local->makeObject(type, point, 1, 1, 0, 0);
}

void keysRelease::keyB() {
    makeAtPointer(kDeveloperTypeB);
}

void keysRelease::keyN() {
    makeAtPointer(kDeveloperTypeN);
}

// C: the game clock three hours on.
void keysRelease::keyC() {
    if (developerActs())
        gameClock.skipAhead(kClockAdvance);
}

// J marks the territory under the pointer; J over another joins the two under the first's flag.
void keysRelease::keyJ() {
    if (!developerActs())
        return;
    const int32_t under = territoryUnderPointer();
    if (under < 0)
        return;
    if (markedTerritory < 0 || markedTerritory == under) {
        markedTerritory = under;
        return;
    }
    const int32_t list[] = {markedTerritory, under, -1};
    markedTerritory = -1;
    territory::joinTerritories(list);
}

// K: the joined territory under the pointer falls apart into its parts.
void keysRelease::keyK() {
    if (!developerActs())
        return;
    markedTerritory = -1;
    const int32_t under = territoryUnderPointer();
    if (under >= 0)
        territory::splitGroup(under);
}

// L: the camera follows the object under the pointer.
void keysRelease::keyL() {
    if (!developerActs() || isCameraScripted() || !the3dEngine || !the3dEngine->cameraList)
        return;
    camera* c = the3dEngine->cameraList->getCamera();
    commandObj* under = obj_index_list::getObject(hoverHandle);
    if (c && under)
        c->attachToUnit(under);
}

// M: the level's attribute map painted over the terrain, or not.
void keysRelease::keyM() {
    if (developerActs())
        attributeOverlaySwitch = !attributeOverlaySwitch;
}

void keysRelease::keyU() {
    if (developerActs() && theFogOfWar)
        theFogOfWar->toggle();
}

// Q and W: the tuning dialogs. The keyboard is drained afterwards, so that the key that opened
// one runs no command once it closes.
void keysRelease::keyQ() {
    if (!developerActs())
        return;
    options::showOptionsDialog();
    flushInput(false);
}

void keysRelease::keyT() {
    if (developerActs())
        theObjectDialog.openDialog(kSoundTuningDialog, 0, kOpenDrawn, false);
}

// S: the quick save, at the end of the tick (after the frame's keys and orders).
void keysRelease::keyS() {
    if (developerActs())
        quickSaveRequest = true;
}

void keysRelease::keyW() {
    if (!developerActs())
        return;
    options::showEditObjectsDialog();
    flushInput(false);
}

// Enter: in a running network game the chat box opens; else the development typing mode.
void keysRelease::keyEnter() {
    if (GAME_STATE == GAME_RUNNING && isNetworkGame()) {
        theObjectDialog.openDialog(kChatBoxDialog, 0, kOpenDrawn, false);
        return;
    }
    if (developerActs())
        typingMode = typingMode ? 0 : 1;
}

void keysRelease::keyPadMinus() {
    if (developerActs())
        showTerritories = 0;
}

void keysRelease::keyPadPlus() {
    if (developerActs())
        showTerritories = 1;
}

void keysRelease::keyPadMultiply() {
    if (!developerActs())
        return;
    markedTerritory = -1;
    territory::resetToGrid();
}
