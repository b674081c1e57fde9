// The mouse camera of the key bindings (keysRelease::mouseCamera): the wheel zooms, the right
// button grabs the view (with Alt it turns it), both buttons drag or zoom, the middle button
// grabs; the right button's release without a move opens the command panel for the object under
// the pointer or swaps the selection over the ground.
#include "gui/gameoptions.h"
#include "ingame/keys.h"
#include "ingame/leadercam.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "ingame/userinterface.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/selectunit.h"

#include "oxlockstep.h"

namespace {

// Turns the buttons, the wheel and the modifier keys into camera moves and panel or selection
// actions. The latches remember which buttons were down in earlier calls, so presses and releases
// are handled once each, while bothButtons marks a chord so that its break-up is treated apart.
// rightPress starts a grab or a drag and stores the pointer's place in grabX and grabZ;
// rightRelease ends it and may put the pointer back there.
constexpr float kChordZoom = 5.0f;

camera* theCamera() {
    return the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
}

// This passes a click to the panel and is not a mere test, so its place in a condition decides
// whether the panel gets the click at all.
bool panelTakes(float x, float y) {
    return theJx.panel && theJx.panel->click(oxCVector2d(x, y), 0) != 0;
}

bool panelItemActive() {
    return theJx.panel && theJx.panel->isItemActive(0);
}

void closePanel() {
    if (theJx.panel)
        theJx.panel->openFor(0);
}

bool panelUnderPointer() {
    return gamePointer && gamePointer->getPanelUnderPointer() != 0;
}

float zoomSpeed() {
    const gameOptions* settings = cJx::getSettings();
    return settings ? settings->getZoomSpeed() : 1.0f;
}

} // namespace

void keysRelease::putPointerBack() {
    // The pointer space's scale is 640 / width and 480 / height of the screen.
    const float sx = cMousep::scaleX > 0.0f ? cMousep::scaleX : 1.0f;
    // Dividing by the scale turns pointer space into screen pixels: on a screen 1280 wide sx is
    // 0.5, so a grabX of 320 becomes 640. A scale that is not set counts as 1.
    const float sy = cMousep::scaleY > 0.0f ? cMousep::scaleY : 1.0f;
    cMousep::setMousePosition(int32_t(grabX / sx), int32_t(grabZ / sy));
}

void keysRelease::mouseCamera(int32_t, int32_t, int32_t wheel, bool left, bool right, bool middle) {
    camera* c = theCamera();
    playerCamera = c;
    if (isCameraScripted()) {
        // Forgetting the latches keeps a button let go during the scripted flight from counting as
        // a release afterwards.
        leftLatch = rightLatch = bothButtons = 0;
        return;
    }
    if (isTrackingCamRunning() || !c)
        return;
    previousX = currentX;
    previousY = currentY;
    previousWheel = currentWheel;
    currentX = cMousep::pointerX;
    currentY = cMousep::pointerY;
    currentWheel = float(wheel);

    // A wheel value below zero zooms by plus the speed, one above zero by minus; a followed unit
    // or a held middle button blocks the wheel.
    if (!middle && wheel != 0 && !c->getFollowedUnit())
        c->zoom(wheel < 0 ? zoomSpeed() : -zoomSpeed());

    if (left && right) {
        bothButtons = 1;
        leftLatch = rightLatch = 1;
        if (alt) {
            // Only the direction of the vertical motion counts: each step upwards zooms by 5 and
            // each step downwards by -5, however far the mouse went.
            if (currentY < previousY)
                c->zoom(kChordZoom);
            else if (currentY > previousY)
                c->zoom(-kChordZoom);
        } else {
            // Renewed in every step of the chord, so the pointer returns to its latest place,
            // while the drag is begun once.
            grabX = currentX;
            grabZ = currentY;
            if (!c->isDragging())
                c->beginDrag(true, true, c->getLookAtNode());
        }
        return;
    }

    if (bothButtons) {
        bothButtons = 0;
        if (left) {
            closePanel();
            c->endDrag();
            c->endGrab();
            if (c->hasArrived())
                putPointerBack();
            // The left button is still down, so its latch stays set and its later release is
            // handled normally; the right one is cleared so that its part in the chord does not
            // count as a click.
            leftLatch = 1;
            rightLatch = 0;
            return;
        }
        if (!right) {
            leftLatch = rightLatch = 0;
            return;
        }
        // Only the right button stays: its press starts anew.
        rightLatch = 0;
    }

    if (right && !left && !rightLatch) {
        rightLatch = 1;
        rightPress();
    }
    if (middle && !left && !middleGrab) {
        middleGrab = 1;
        c->resetMotion();
        c->beginGrab();
    }
    if (!left && leftLatch)
        leftRelease();
    if (left)
        leftLatch = 1;
    if (!right && rightLatch)
        rightRelease();
    if (!middle && middleGrab) {
        middleGrab = 0;
        c->endGrab();
    }
}

// With Ctrl or Shift no camera move starts, yet the latch is already set, so rightRelease still
// gets its turn.
void keysRelease::rightPress() {
    camera* c = playerCamera;
    if (panelTakes(currentX, currentY) || panelUnderPointer() || isTrackingCamRunning())
        return;
    if (!ctrl && !alt && !shift) {
        c->clearLookAt();
        c->endDrag();
        grabX = currentX;
        grabZ = currentY;
        c->beginGrab();
    } else if (alt && !ctrl && !shift) {
        grabX = currentX;
        grabZ = currentY;
        if (!c->isDragging())
            c->beginDrag(true, true, c->getLookAtNode());
    }
}

void keysRelease::leftRelease() {
    leftLatch = 0;
    if (panelUnderPointer() || GAME_STATE == GAME_PAUSED)
        return;
    if (!panelTakes(currentX, currentY) && panelItemActive())
        closePanel();
    // A band's release is still recognised here, because processInput runs handleBand after
    // mouseCamera and bandShown is not yet cleared.
    if (obj_index_list::getObject(hoverHandle) && cMousep::cursorMode == cMousep::kPlainPointer &&
        !shift && !(gamePointer && gamePointer->isRubberBanding()))
        playerCamera->clearLookAt();
}

void keysRelease::rightRelease() {
    if (!rightLatch)
        return;
    rightLatch = 0;
    camera* c = playerCamera;
    if (GAME_STATE == GAME_PAUSED || c->hasArrived()) {
        closePanel();
    } else if (commandObj* under = obj_index_list::getObject(hoverHandle); !under) {
        if (!panelTakes(currentX, currentY)) {
            closePanel();
            if (ctrl)
                leadercam::turnOff();
            if (!cMousep::bothButtonsHeld)
                swapSelection();
        }
    } else if (ctrl) {
        leadercam::takeLeader(under->handleRecord.handle);
    } else if (panelTakes(currentX, currentY) || panelItemActive()) {
        closePanel();
    } else if (theSelectUnit.clickArmed && !popupMenu::isClosing() && under->owner &&
               under->owner == getLocalPlayer()) {
        // A right click on a unit that is already selected keeps the whole selection; another unit
        // replaces it unless Shift is held.
        if (!under->isSelected() && !shift)
            commandObj::deselectAll();
        if (theJx.panel)
            theJx.panel->openFor(under->handleRecord.handle);
        if (!under->isSelected())
            under->add_select(-1);
    }
    // Every path past the latch check comes through here, so a drag or grab begun by rightPress
    // does not outlast the button. hasArrived is asked before and after endDrag, and either answer
    // puts the pointer back.
    if (c->hasArrived())
        putPointerBack();
    c->endDrag();
    if (c->hasArrived())
        putPointerBack();
    c->clearLookAt();
    c->endGrab();
}
