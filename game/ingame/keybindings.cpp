// The game's key bindings (keysRelease): the camera keys, bookmarks, control groups, selection
// and order keys and the pause key. Each binding acts only while a game runs unless it says
// otherwise; none of the camera keys act while the camera is scripted.
#include "catalogue/objinfo.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "netsystem.h"
#include "oxcamera.h"
#include "oxnode.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "world/building.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/sob.h"

#include "oxlockstep.h"

namespace {

// Turns key presses into camera moves, selection changes, orders and dialogs. The handlers for
// arrows, function keys, digits and keypad are thin: each passes its number or angle to a shared
// helper, which checks the game state and the control key. Camera keys get their camera from
// gameCamera, which gives none during a scripted sequence, so one null test covers both cases.
// Unit keys work on the selection lists held by commandObj.
constexpr float kPanStep = 5.0f;
constexpr float kOrbitStep = 2.0f;
constexpr float kZoomStep = 5.0f;
constexpr int64_t kPauseDelay = 3000;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kHelpDialog = 37;

bool running() {
    return GAME_STATE == GAME_RUNNING;
}

camera* theCamera() {
    return the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
}

bool isBuildingType(int32_t type) {
    // Both ends are included, so the command centre, type 36, counts as a building.
    return type >= 32 && type <= 70;
}

// The classes of buildings that keep a rally point.
bool hasRallyClass(commandObj* object) {
    // The null test has to come first, because the switch below reads the class through info.
    if (!object->info || !isBuildingType(object->objType))
        return false;
    switch (int32_t(object->info->getBuildingClassType())) {
    case 17:
    case 1:
    case 6:
    case 2:
    case 3:
    case 5:
    case 4:
    case 13:
        return true;
    default:
        return false;
    }
}

} // namespace

keysRelease::keysRelease() = default;
keysRelease::~keysRelease() = default;

camera* keysRelease::gameCamera() const {
    if (isCameraScripted())
        return nullptr;
    return theCamera();
}

bool keysRelease::isAlt() const {
    return alt == 1;
}

void keysRelease::beginFrame() {
    // Only the previous values and the separate left and right flags are reset; the combined ctrl
    // and alt that the bindings test are left alone here.
    previousCtrl = previousShift = previousAlt = 0;
    leftCtrl = rightCtrl = leftShift = rightShift = leftAlt = rightAlt = 0;
}

// Each arrow held applies the movement of all the arrows held, so two together move
// diagonally.
void keysRelease::moveByArrows() {
    // A camera that follows a unit ignores the arrows, both for panning and for orbiting.
    camera* c = gameCamera();
    if (!running() || !c || c->getFollowedUnit())
        return;
    const bool up = isKeyDown(kScanUp), down = isKeyDown(kScanDown);
    const bool left = isKeyDown(kScanLeft), right = isKeyDown(kScanRight);
    // Opposite arrows cancel out: up and down together give 0. Up with right gives -1 and 1, so
    // each call pans by (5, -5), and the two handlers together move (10, -10).
    const float vertical = float(int(down) - int(up));
    const float horizontal = float(int(right) - int(left));
    // Orbiting reverses both signs: control with the left arrow has a horizontal value of -1 and
    // so orbits by +2.
    if (ctrl)
        c->orbitNode(-horizontal * kOrbitStep, -vertical * kOrbitStep, c->getLookAtNode());
    else
        c->pan(horizontal * kPanStep, vertical * kPanStep);
}

void keysRelease::keyUp() {
    moveByArrows();
}
void keysRelease::keyDown() {
    moveByArrows();
}
void keysRelease::keyLeft() {
    moveByArrows();
}
void keysRelease::keyRight() {
    moveByArrows();
}

void keysRelease::keyHome() {
    camera* c = gameCamera();
    if (!running() || !c || c->getFollowedUnit())
        return;
    // Without a local player, or when that player has no command centre, the camera stays where it
    // is.
    if (player* local = getLocalPlayer())
        if (commandObj* home = local->findFirstObjectOfType(kCommandCentre))
            centreCameraOn(home);
}

void keysRelease::keyPageUp() {
    camera* c = gameCamera();
    // Unlike the arrows, zooming also works while the game is paused.
    if ((running() || GAME_STATE == GAME_PAUSED) && c && !c->getFollowedUnit())
        c->zoom(kZoomStep);
}

void keysRelease::keyPageDown() {
    camera* c = gameCamera();
    if ((running() || GAME_STATE == GAME_PAUSED) && c && !c->getFollowedUnit())
        c->zoom(-kZoomStep);
}

void keysRelease::bookmark(int n) {
    if (!the3dEngine || !the3dEngine->cameraList || !gameCamera())
        return;
    // Numbers start at 0 for F1, so 5 is F6: with the right shift held it works even when no game
    // is running.
    if (!running() && !(n == 5 && isKeyDown(kScanRightShift)))
        return;
    // Only the left control key stores; with the right one held the bookmark is still recalled.
    if (isKeyDown(kScanLeftCtrl))
        the3dEngine->cameraList->storeBookmark(n);
    else
        the3dEngine->cameraList->gotoBookmark(n);
}

void keysRelease::keyF1() {
    bookmark(0);
}
void keysRelease::keyF2() {
    bookmark(1);
}
void keysRelease::keyF3() {
    bookmark(2);
}
void keysRelease::keyF4() {
    bookmark(3);
}
void keysRelease::keyF5() {
    bookmark(4);
}
void keysRelease::keyF6() {
    bookmark(5);
}
void keysRelease::keyF7() {
    bookmark(6);
}
void keysRelease::keyF8() {
    bookmark(7);
}

void keysRelease::keyF9() {
    // F9 to F12 step the first angle through 0, 90, 180 and 270. F10 and F11 do nothing with
    // control held, while F9 ignores it.
    if (camera* c = gameCamera(); c && running())
        c->orbit(0.0f, -1.0f);
}
void keysRelease::keyF10() {
    if (camera* c = gameCamera(); c && running() && !ctrl)
        c->orbit(90.0f, -1.0f);
}
void keysRelease::keyF11() {
    if (camera* c = gameCamera(); c && running() && !ctrl)
        c->orbit(180.0f, -1.0f);
}
void keysRelease::keyF12() {
    // With control held the arguments change roles: the first becomes -1 and the second carries
    // the angle, 70.
    if (camera* c = gameCamera(); c && running())
        ctrl ? c->orbit(-1.0f, 70.0f) : c->orbit(270.0f, -1.0f);
}

// The digit is the group number itself, so the 0 key means group 0, not 10.
void keysRelease::group(int n) {
    if (!running() || isCameraScripted())
        return;
    if (ctrl)
        commandObj::storeGroup(n);
    else
        commandObj::recallGroup(n);
}

void keysRelease::key1() {
    group(1);
}
void keysRelease::key2() {
    group(2);
}
void keysRelease::key3() {
    group(3);
}
void keysRelease::key4() {
    group(4);
}
void keysRelease::key5() {
    group(5);
}
void keysRelease::key6() {
    group(6);
}
void keysRelease::key7() {
    group(7);
}
void keysRelease::key8() {
    group(8);
}
void keysRelease::key9() {
    group(9);
}
void keysRelease::key0() {
    group(0);
}

void keysRelease::keyE() {
    commandObj::centreOnSelection();
}

void keysRelease::keyF() {
    commandObj::cycleFormation();
    commandObj::centreOnSelection();
}

void keysRelease::keyG() {
    if (!running() || isCameraScripted() || !commandObj::leadObject())
        return;
    commandObj* under = obj_index_list::getObject(hoverHandle);
    // The owner is tested for null on its own, since an object without an owner would otherwise
    // match a missing local player.
    if (under && under->owner && under->owner == getLocalPlayer())
        sob::sendGuardOrder(under);
}

// H: the in-game help, in a running single-player game; the shell opens it as it opens the
// in-game menu, with the game paused (a network game never pauses).
void keysRelease::keyH() {
    if (!running() || isCameraScripted() || isNetworkGame() || netCSystem::isLobbyLaunch())
        return;
    // Only the request is left here; nothing is opened inside the key handler.
    pendingCommand = kHelpDialog;
}

void keysRelease::keyO() {
    if (running() && !isCameraScripted() && gamePointer)
        gamePointer->selectPending();
}

void keysRelease::keyP() {
    if (!running() || isCameraScripted())
        return;
    if (isNetworkGame() || netCSystem::isLobbyLaunch())
        return;
    // A pause is refused early in play: with a start time of 10000, a press at 12999 is ignored
    // and one at 13000 opens the dialog.
    if (gameClock.getTime() - playStartTime < kPauseDelay)
        return;
    theObjectDialog.openDialog(DIALOG_PAUSE, 0, 21, false);
}

void keysRelease::keyR() {
    if (!running() || isCameraScripted() || !gamePointer)
        return;
    // The flag can only turn on, so one suitable building in a mixed selection is enough, whatever
    // order the objects are visited in.
    bool rallyBuilding = false;
    commandObj::forEachSelected(
        [&rallyBuilding](commandObj* o) { rallyBuilding = rallyBuilding || hasRallyClass(o); });
    if (!rallyBuilding)
        return;
    objpos point;
    gamePointer->getGroundPoint(point);
    building::setRallyPointForSelection(point);
}

void keysRelease::keyV() {
    commandObj::gatherByClass();
}

void keysRelease::keyX() {
    if (running() && !isCameraScripted())
        commandObj::scatterWide();
}

void keysRelease::keyFullStop() {
    // The remainder keeps the angle below a full turn: 270 becomes 360 and then 0.
    cMousep::buildingRotation = (cMousep::buildingRotation + 90) % 360;
}

void keysRelease::keyComma() {
    // Adding 270 turns back by 90 without going negative: 0 becomes 270, and 90 becomes 360 and
    // then 0.
    cMousep::buildingRotation = (cMousep::buildingRotation + 270) % 360;
}

void keysRelease::keySpace() {
    if (running() && !isCameraScripted() && !alt && !cMousep::bothButtonsHeld)
        swapSelection();
}

// Works as a toggle. With a lead object, the selection is moved to the pending list and emptied;
// without one, the objects on the pending list are selected again.
void keysRelease::swapSelection() {
    oxCList<uint32_t>& selection = commandObj::selectionList;
    oxCList<uint32_t>& remembered = commandObj::pendingSelectionList;
    if (commandObj::leadObject()) {
        while (selection.count > 0) {
            // The first handle is taken each time because the list shrinks as the loop runs, and
            // it is copied because its entry is about to go.
            const uint32_t handle = selection[0];
            if (commandObj* o = obj_index_list::getObject(int32_t(handle))) {
                o->deselect();
                o->addToPendingSelection();
            }
            // Done even when the handle no longer finds an object; otherwise a dead handle would
            // stay first and the loop would never end.
            selection.removeAll(handle);
        }
        commandObj::currentGroup = -1;
        return;
    }
    for (int i = 0; i < remembered.count; ++i)
        if (commandObj* o = obj_index_list::getObject(int32_t(remembered[i])))
            o->add_select(-1);
}

void keysRelease::padPivot(float angle) {
    camera* c = gameCamera();
    if (!running() || !c || !ctrl || !c->getCameraNode())
        return;
    // The angle is set, not added, so pressing the same key again changes nothing.
    c->getCameraNode()->setPivot(OX_TRANSFORM_ROTATION, OX_AXIS_Y, angle, OX_TRANSFORM_SET);
}

void keysRelease::keyPad2() {
    // The angles run clockwise round the keypad: 8 is 0, 6 is 90, 2 is 180 and 4 is 270.
    padPivot(180.0f);
}
void keysRelease::keyPad4() {
    padPivot(270.0f);
}
void keysRelease::keyPad6() {
    padPivot(90.0f);
}
void keysRelease::keyPad8() {
    padPivot(0.0f);
}
