// The test pointer and the shell's input for tests (see testpointer.h), and the resets of the
// pointer's class-wide state, the mouse device, the input recorder and the placement grid.
#include "tests/support/testpointer.h"

#include "ingame/inputrecorder.h"
#include "ingame/kbx.h"
#include "ingame/mousex.h"
#include "ingame/placement.h"
#include "shell/camera.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "tests/support/resets.h"
#include "winevent.h"

#include "oxlockstep.h"

namespace jxtest {

namespace {

// The window the pointer devices made, taken down by the reset.
winHandle ownWindow = nullptr;

} // namespace

testPointer::testPointer() : previousActive(activePointer), previousGame(gamePointer) {
    activePointer = this;
    gamePointer = this;
}

testPointer::~testPointer() {
    // Each global is put back only if it still names this object, so a pointer installed later is
    // not overwritten.
    if (activePointer == this)
        activePointer = previousActive;
    if (gamePointer == this)
        gamePointer = previousGame;
}

bool startPointerDevices() {
    // Only a window made here is remembered in ownWindow, so the reset never destroys one that the
    // test supplied.
    if (!mainWindow) {
        ownWindow = winCreate("jx pointer", 640, 480);
        mainWindow = ownWindow;
    }
    if (!mainWindow)
        return false;
    winPushFocus(mainWindow, true);
    pumpPointerEvents();
    // createDirectInput and mousex::start answer nonzero on failure, so a true condition here
    // means the start failed.
    if (!directInput && createDirectInput())
        return false;
    if (mousex::start(22, 64))
        return false;
    mousex::setAbsoluteMode(true);
    mousex::setAbsolutePosition(true, 0, 0, 640, 480);
    mousex::setAbsoluteClamp(0, 0, 640, 480);
    return true;
}

void pushPointerMove(int32_t x, int32_t y) {
    winPushMouseMove(mainWindow, x, y);
}

void pushPointerButton(int32_t button, bool down) {
    winPushMouseButton(mainWindow, button, down);
}

void pumpPointerEvents() {
    winEvent e;
    // The events are removed from the queue as they are peeked, so the empty loop ends once the
    // queue is drained.
    while (winPeekEvent(&e, true)) {
    }
}

namespace {

void resetPointer() {
    // The order matters: both devices are let go before the input context, and the context before
    // the window.
    mousex::release();
    keyboardDevice.shutdown();
    mousex& mouse = mousex::global();
    // The mouse object is global and outlives each test, so its fields are cleared one by one. The
    // press and release sequences start at -1, not 0.
    mouse.pointClamp = mouse.absoluteClamp = mouseRect();
    mouse.drainSequence = 0;
    for (int b = 0; b < mousex::kButtons; ++b) {
        mouse.queueCount[b] = 0;
        mouse.lastPressSequence[b] = mouse.lastReleaseSequence[b] = -1;
    }
    mouse.state = inpMouseState();
    mouse.pointerX = mouse.pointerY = 0;
    mouse.newlyPressed = mouse.held = 0;
    mouse.buffered = mouseBufferedBlock();
    mouse.bufferedButtons = mouse.bufferedMotion = 0;
    mouse.lastResult = 0;
    mouse.bufferSize = 0;
    keyboardDevice.clear();
    releaseDirectInput();
    if (ownWindow) {
        // mainWindow is cleared only while it still names the window about to be destroyed, so it
        // is not left dangling and another window stays in use.
        if (mainWindow == ownWindow)
            mainWindow = nullptr;
        winDestroy(ownWindow);
        ownWindow = nullptr;
    }
    // Whatever gamePointer names is deleted, so a testPointer on the stack must have ended before
    // the reset runs. The two globals are nulled after the delete because the destructor of a
    // testPointer writes the earlier pointers back into them.
    delete gamePointer;
    gamePointer = nullptr;
    activePointer = nullptr;
    // These are class-wide values that no pointer's destructor resets, so without this a position,
    // button or drag band would leak into the next test.
    cMousep::pointerX = cMousep::pointerY = cMousep::pointerZ = 0.0f;
    cMousep::cursorMode = cMousep::kNoCursor;
    cMousep::destCode = cMousep::targetCode = 0;
    cMousep::heldButtons = cMousep::releasedButtons = cMousep::clickFlags = 0;
    cMousep::bothButtonsHeld = 0;
    cMousep::frameDx = cMousep::frameDy = cMousep::frameWheel = 0;
    cMousep::hotSpotX = -5;
    cMousep::hotSpotY = -4;
    cMousep::attackGroundAtPickup = 0;
    cMousep::scaleX = cMousep::scaleY = 1.0f;
    cMousep::orderPosition = objpos();
    cMousep::buildingRotation = 0;
    cMouse3d::setPlacementMode(false);
    cMouse3d::placementNode = nullptr;
    cMouse3d::panelUnderPointer = 0;
    cMouse3d::bandActive = 0;
    cMouse3d::bandShown = 0;
    cMouse3d::bandStart = cMouse3d::bandCurrent = oxCVector2d();
    cMouse3d::bandGroundStart = objpos();
    for (float& v : cMouse3d::bandGroundRect)
        v = 0.0f;
    cMouse3d::bandBox = oxCBox2d();
    pointerMotion = framePointerMotion();
    inputRecorder::stop();
    // The placement grid is replaced whole by a fresh state.
    placementGrid = placementGridState();
}

Reset registered("pointer", resetPointer);

} // namespace

} // namespace jxtest
