// The 3-D pointer (see mouse3d.h): the cursor, picking, the input step, the rubber band, the
// placement mode and the booked sites.
#include "ingame/mouse3d.h"

#include "buildings/sharedtextures.h"
#include "catalogue/objinfo.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/minimapmenu.h"
#include "ingame/mousex.h"
#include "ingame/placement.h"
#include "ingame/userinterface.h"
#include "oxcamera.h"
#include "oxmap.h"
#include "oxnodepicker.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/selectunit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "oxlockstep.h"

// Turns each step's mouse input into cursor, picking, selection and camera actions for the 3-D
// view. processInput drives a step: it advances the cursor animation, drops stale sites, reads the
// mouse, works out which buttons are held and released, then runs the click, camera, edge scroll
// and band handlers. The band is a small state machine kept in the class-wide bandActive and
// bandShown, spread over several steps. pick and pickAt supply the ground points from which the
// band's ground rectangle and the minimap tests of isInBand are made. Booked sites hold their
// robot by handle, so a site can be dropped once that handle is no longer valid.
cMouse3d* gamePointer = nullptr;

bool cMouse3d::placementMode = false;
oxCNode* cMouse3d::placementNode = nullptr;
float cMouse3d::cursorX = 0.0f;
float cMouse3d::cursorY = 0.0f;
int32_t cMouse3d::cursorWidth = 32;
int32_t cMouse3d::cursorHeight = 32;
int32_t cMouse3d::panelUnderPointer = 0;
int32_t cMouse3d::bandActive = 0;
uint8_t cMouse3d::bandShown = 0;
oxCVector2d cMouse3d::bandStart;
oxCVector2d cMouse3d::bandCurrent;
objpos cMouse3d::bandGroundStart;
// Stored as minX, maxX, minZ, maxZ; isInBand reads the entries by position, so whoever writes them
// must keep this order.
float cMouse3d::bandGroundRect[4] = {};
oxCBox2d cMouse3d::bandBox;

namespace {

poNDynCreate::factory<cMouse3d> mouse3dFactory("cMouse3d");

// The pointer's place on the ground is raised a little, so that what stands there is above it.
constexpr float kPickLift = 0.02f;
// A booked site's decal lies a little above the terrain.
constexpr float kDecalLift = 0.03f;
// The bottom of the band on screen (the command panel's top, while it has none the screen's).
constexpr float kBandBottom = 479.0f;

// Every state outside these four counts as running, so a newly added state lets the pointer scroll
// and start bands unless it is listed here.
bool isRunningState() {
    return GAME_STATE != 3 && GAME_STATE != GAME_FRONTEND && GAME_STATE != GAME_PAUSED &&
           GAME_STATE != GAME_END_STATS;
}

bool shiftHeld() {
    return theJx.keyboard && theJx.keyboard->isShiftDown();
}

camera* playerCamera() {
    return the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
}

// While this holds, handleBand leaves the band's state untouched, so a press that drags a widget
// or places a building does not also start a selection.
bool widgetOrBuildingDragged() {
    return theObjectDialog.isDragging() || theObjectDialog.getCapturedComponant() ||
           cMouse3d::isPlacementMode();
}

} // namespace

cMouse3d::cMouse3d() = default;

// The placement mode and its node are class-wide and would outlive this object, so they are
// released here. gamePointer is cleared only when it names this object, so destroying another
// instance leaves the current one registered.
cMouse3d::~cMouse3d() {
    clearBuildingDests();
    setPlacementMode(false);
    if (gamePointer == this)
        gamePointer = nullptr;
}

// The animator goes ahead of the base class's data; loading and saving share this order, so
// swapping the two calls would misread existing archives.
void cMouse3d::serialize(poCArchive& archive, bool loading) {
    archive.serialize(cursorAnimator, loading);
    cMousep::serialize(archive, loading);
}

// ---- The cursor ----

void cMouse3d::setCursorForAction(int32_t mode) {
    // The hidden pointer of the intro flight (set while the camera is scripted).
    if (mode == kHidden) {
        // This branch comes before the scripted-camera test, so the hidden mode is recorded even
        // while the camera is scripted.
        cursorMode = mode;
        destCode = kKeepCursor;
        hotSpotX = -5;
        hotSpotY = -4;
        stopCursorAnimation();
        if (renderContext)
            renderContext->setCursor(0, nullptr);
        return;
    }
    // While the camera is scripted no cursor shows, and nothing changes.
    if (isCameraScripted()) {
        if (renderContext)
            renderContext->setCursor(0, nullptr);
        return;
    }
    cursorMode = mode;
    if (mode == kDestination)
        targetCode = 0;
    else if (mode == kTarget)
        destCode = 0;
    // The list starts as zeros and has one entry more than kMaxFrames, so even a full set of
    // frames can end in the 0 that setAnimatedCursor looks for.
    int32_t list[kMaxFrames + 1] = {};
    int32_t hx = 0, hy = 0;
    // When no cursor is found, the old image and hot spot stay, although cursorMode has already
    // taken the new mode.
    if (!cursorFor(mode, mode == kDestination ? destCode : targetCode, list, hx, hy))
        return;
    hotSpotX = hx;
    hotSpotY = hy;
    // An empty list means that the mode shows no cursor; the animation must stop too, or
    // animateCursor would bring the old image back in the next step.
    if (list[0] == 0) {
        stopCursorAnimation();
        if (renderContext)
            renderContext->setCursor(0, nullptr);
        return;
    }
    if (mode == kPlainPointer)
        setStaticCursor(list[0]);
    else
        setAnimatedCursor(list, animator::kLoop, kCursorPeriod);
}

// The hot spot is an offset added to the pointer: with the hidden mode's -5 and -4, a pointer at
// (100, 100) puts the image at (95, 96).
void cMouse3d::moveCursorTo(float x, float y) {
    cursorX = x + float(hotSpotX);
    cursorY = y + float(hotSpotY);
    if (renderContext)
        renderContext->setCursorPosition(int(cursorX), int(cursorY));
}

// The current image is set first and the countdown runs afterwards, so a frame is shown before the
// animator leaves it. With a period of 2 the countdown goes 2, 1, 0, and every second call steps
// the animator.
void cMouse3d::animateCursor() {
    if (!animating || cursorAnimator.lastFrame < 1)
        return;
    // Keeps the index inside the ten usable entries of frames whatever the animator holds.
    const int32_t frame = std::clamp(cursorAnimator.frame, 0, kMaxFrames - 1);
    setCursorImage(frames[frame]);
    if (--cursorAnimator.ownerCountdown <= 0) {
        cursorAnimator.ownerCountdown = framePeriod;
        cursorAnimator.update();
    }
}

void cMouse3d::setStaticCursor(int32_t image) {
    stopCursorAnimation();
    moveCursorTo(pointerX, pointerY);
    if (oxCImage* bitmap = fence::getBitmap(image); bitmap && renderContext)
        renderContext->setCursor(4, bitmap);
}

// Clearing animating also defeats the same-list test in setAnimatedCursor, so the next request
// starts from its first image even if the list is the one just stopped.
void cMouse3d::stopCursorAnimation() {
    cursorAnimator.init();
    cursorAnimator.mode = animator::kPingPong;
    cursorAnimator.frame = 0;
    std::memset(frames, 0, sizeof frames);
    framePeriod = 0;
    animating = false;
}

void cMouse3d::setAnimatedCursor(const int32_t* list, int32_t mode, int32_t period) {
    if (!list)
        return;
    int32_t count = 0;
    while (count < kMaxFrames && list[count] != 0)
        ++count;
    // Asking again for the list already playing must not restart it, or a caller that repeats its
    // request each step would hold the cursor on the first frame. The check of frames[count]
    // compares the lengths: with 5, 6, 7 playing, a request for 5, 6 matches as a prefix, but
    // frames[2] is 7, so the new list is taken.
    if (animating && count > 0 && std::equal(list, list + count, frames) && frames[count] == 0)
        return;
    // Must come before the copy, since it zeroes frames.
    stopCursorAnimation();
    std::copy(list, list + count, frames);
    frames[count] = 0;
    if (count == 0)
        return;
    // A single image needs no animator; animating stays false and animateCursor leaves the cursor
    // alone.
    if (count == 1) {
        setCursorImage(frames[0]);
        return;
    }
    animator& a = cursorAnimator;
    a.lastFrame = count - 1;
    a.mode = mode;
    a.finished = false;
    a.forward = mode != animator::kLoopBackwards && mode != animator::kOnceBackwards;
    a.frame = mode == animator::kOnceBackwards ? a.lastFrame : 0;
    a.ownerCountdown = period;
    a.ownerValue = 0;
    framePeriod = period;
    animating = true;
    setCursorImage(frames[a.frame]);
}

void cMouse3d::setCursorImage(int32_t image) {
    if (oxCImage* bitmap = fence::getBitmap(image); bitmap && renderContext)
        renderContext->setCursor(4, bitmap);
}

// ---- The selection's tests ----

bool cMouse3d::isInBand(game_object* object, float margin) {
    if (!object)
        return false;
    if (!overMinimap())
        return object->nodeLink.inSelectionBox != 0;
    if (!object->onMinimap)
        return false;
    // The footprint is centred on the position and touching edges count. An object at x 10 with
    // size 4 spans 8 to 12, so a picked x of 13 with margin 1 still takes it. Without info the
    // object shrinks to a point.
    const float halfX = object->info ? object->info->size.getX() * 0.5f : 0.0f;
    const float halfZ = object->info ? object->info->size.getZ() * 0.5f : 0.0f;
    const float x0 = object->position.x - halfX, x1 = object->position.x + halfX;
    const float z0 = object->position.z - halfZ, z1 = object->position.z + halfZ;
    if (!bandShown)
        return x1 >= pickedPoint.x - margin && x0 <= pickedPoint.x + margin &&
               z1 >= pickedPoint.z - margin && z0 <= pickedPoint.z + margin;
    return x1 >= bandGroundRect[0] && x0 <= bandGroundRect[1] && z1 >= bandGroundRect[2] &&
           z0 <= bandGroundRect[3];
}

bool cMouse3d::overMinimap() const {
    return pointerOverMinimap;
}

// ---- Picking ----

bool cMouse3d::pickAt(float x, float y, objpos& out) {
    C3dEngine* engine = the3dEngine;
    if (!renderContext || !engine || !engine->scene || !engine->viewport3d || !engine->map)
        return false;
    if (renderContext->getScreenWidth() <= 0 || renderContext->getScreenHeight() <= 0)
        return false;
    oxCCamera* cam = engine->scene->getCamera();
    if (!cam)
        return false;
    // The picker needs the 3-D window and viewport selected, so the current ones are remembered
    // and put back before the hit is tested; a miss therefore restores them as well.
    oxCWindow* savedWindow = renderContext->getWindow(-1);
    oxCViewport* savedViewport = renderContext->getViewport(-1);
    oxCWindow* window = engine->window3d;
    if (window)
        renderContext->selectWindow(window);
    renderContext->selectViewport(engine->viewport3d);
    oxCNodePicker picker;
    picker.initialize(engine->viewport3d, cam);
    picker.setNodeType(OX_NODE_TYPE_MAP);
    // The picker gets coordinates relative to the 3-D window, so the window's origin is taken off;
    // without a window they pass through unchanged.
    const int px = int(x) - (window ? window->getX() : 0);
    const int py = int(y) - (window ? window->getY() : 0);
    const bool hit = picker.findNodeAtPoint(px, py) != nullptr;
    renderContext->selectWindow(savedWindow);
    renderContext->selectViewport(savedViewport);
    if (!hit)
        return false;
    // The intersection is in the map node's own units; multiplying by mapScale axis by axis gives
    // the world position.
    const oxCVector3d local = picker.getIntersection();
    const oxCVector3d& scale = engine->mapScale;
    out = objpos(local.x * scale.x, local.y * scale.y, local.z * scale.z);
    return true;
}

// Records the bare ground point in pickedPoint and hands out the lifted one. If nothing is hit,
// both keep their former values.
void cMouse3d::pick(objpos& out) {
    if (overMinimap()) {
        if (!theMinimap)
            return;
        float offX = 0.0f, offY = 0.0f;
        minimapMenu::getMapImageOffset(offX, offY);
        // Takes the minimap's place and the image's offset from the pointer, for example 100 - 20
        // - 4 = 76, and stores the result in x and z, which minimapToWorld then converts in place.
        // The height has to be looked up afterwards from the converted x and z.
        objpos p(pointerX - theMinimap->getScreenX() - offX, 0.0f,
                 pointerY - theMinimap->getScreenZ() - offY);
        theMinimap->minimapToWorld(p);
        p.y = the3dEngine ? the3dEngine->getGroundHeight(p.x, p.z) : 0.0f;
        pickedPoint = p;
        out = objpos(p.x, p.y + kPickLift, p.z);
        return;
    }
    objpos hit;
    if (!pickAt(pointerX, pointerY, hit))
        return;
    pickedPoint = hit;
    out = objpos(hit.x, hit.y + kPickLift, hit.z);
    if (bandShown)
        pickBandCorners();
}

// Relies on pick having just set pickedPoint, which saves a fourth pick. The corners run round the
// band in order, and one that misses the map keeps the point of an earlier call.
void cMouse3d::pickBandCorners() {
    // The band's start, the two mixed corners and the current corner (the picked point).
    bandGround[2] = pickedPoint;
    objpos corner;
    if (pickAt(bandStart.x, bandStart.y, corner))
        bandGround[0] = corner;
    if (pickAt(bandCurrent.x, bandStart.y, corner))
        bandGround[1] = corner;
    if (pickAt(bandStart.x, bandCurrent.y, corner))
        bandGround[3] = corner;
    // The four ground points need not form an upright rectangle, so their extremes are used.
    // Corners with x 10, 30, 34 and 6 give 6 to 34, which can cover more ground than the band
    // itself.
    float minX = bandGround[0].x, maxX = minX, minZ = bandGround[0].z, maxZ = minZ;
    for (const objpos& c : bandGround) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    setBandGroundRect(minX, maxX, minZ, maxZ);
}

void cMouse3d::setBandGroundRect(float minX, float maxX, float minZ, float maxZ) {
    bandGroundRect[0] = minX;
    bandGroundRect[1] = maxX;
    bandGroundRect[2] = minZ;
    bandGroundRect[3] = maxZ;
}

void cMouse3d::getBandGroundRect(float& minX, float& maxX, float& minZ, float& maxZ) {
    minX = bandGroundRect[0];
    maxX = bandGroundRect[1];
    minZ = bandGroundRect[2];
    maxZ = bandGroundRect[3];
}

void cMouse3d::getBandGroundCorners(objpos out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = bandGround[i];
}

// ---- The input step ----

bool cMouse3d::processInput() {
    animateCursor();
    removeSitesOfGoneRobots();
    mousex& mouse = mousex::global();
    // A true result ends the step before the button state is touched, so previousHeld survives and
    // a release in between is noticed by the next step that gets through.
    if (mouse.read())
        return true;
    const uint8_t down = mouse.buttonsDown();
    // Only the left and right bits are kept; mouseCamera fetches the middle button itself.
    // Releases are the bits held before and not now: previous 3 and held 2 give 1, a left release.
    // previousHeld must therefore be overwritten after releasedButtons is computed.
    const uint32_t held = uint32_t(down & 1u) | uint32_t(down & 2u);
    releasedButtons = uint32_t(previousHeld) & ~held;
    heldButtons = held;
    previousHeld = int32_t(held);
    // Click flags last for one step; endBand may set the bit again further down in this same step.
    clickFlags = 0;
    frameDx = mouse.bufferedMotion ? mouse.buffered.dx : mouse.state.dx;
    frameDy = mouse.bufferedMotion ? mouse.buffered.dy : mouse.state.dy;
    frameWheel = mouse.state.wheel;
    wheel = frameWheel;
    pointerMotion.dx = frameDx;
    pointerMotion.dy = frameDy;
    pointerMotion.wheel = frameWheel;
    switch (GAME_STATE) {
    case 3:
    case GAME_FRONTEND:
    case GAME_END_STATS:
        movePointer();
        break;
    case GAME_PAUSED:
        mouseCamera((down & 2u) != 0);
        break;
    default:
        // The click comes before mouseCamera because the camera's handling of a left release can
        // close the command panel, which selectionClick still has to test against.
        selectionClick();
        mouseCamera((down & 2u) != 0);
        break;
    }
    mouse.set_position(mouse.bufferedMotion ? mouse.buffered.x : mouse.pointerX,
                       mouse.bufferedMotion ? mouse.buffered.y : mouse.pointerY, -1);
    // Both calls are made in every state and do their own checks. edgeScroll comes first, so it
    // sees bandShown as the previous step left it.
    edgeScroll();
    handleBand();
    return false;
}

void cMouse3d::mouseCamera(bool rightHeld) {
    const uint8_t down = mousex::global().buttonsDown();
    if (theJx.keyboard)
        theJx.keyboard->mouseCamera(frameDx, frameDy, frameWheel, (down & 1u) != 0, rightHeld,
                                    (down & 4u) != 0);
    // While the right button is held the motion belongs to the camera and the pointer stays put.
    if (!rightHeld)
        movePointer();
}

void cMouse3d::selectionClick() {
    commandObj* object = obj_index_list::getObject(hoverHandle);
    if (!(releasedButtons & 1u) || !theSelectUnit.clickArmed || !object || panelUnderPointer != 0 ||
        (theJx.panel && theJx.panel->isOverPanel(pointerX, pointerY, 0)) ||
        cursorMode != kPlainPointer)
        return;
    // Without Shift or the button chord the old selection goes first. This happens before the
    // owner test below, so clicking a foreign object still empties the selection.
    if (!shiftHeld() && !bothButtonsHeld) {
        oxCList<uint32_t>& list = commandObj::selectionList;
        while (list.count > 0) {
            const uint32_t handle = list[0];
            if (commandObj* o = obj_index_list::getObject(int32_t(handle))) {
                o->deselect();
                o->addToPendingSelection();
            }
            // Deselecting may already have taken the handle out of the list. Removing it here if
            // it is still at the head makes sure that the loop advances, also for handles whose
            // object no longer exists.
            if (list.count > 0 && list[0] == handle)
                list.removeAt(0);
        }
        commandObj::currentGroup = -1;
    }
    if (object->owner != getLocalPlayer() || player::isHiddenHero(object))
        return;
    const uint32_t handle = uint32_t(object->handleRecord.handle);
    commandObj::currentCommandHandle = int32_t(handle);
    oxCList<uint32_t>& list = commandObj::selectionList;
    // Moves the handle to the head without duplicates. For a list of 7, 9 and handle 9: removal
    // leaves 7, adding gives 7, 9, the shift makes 7, 7, and writing the head yields 9, 7.
    list.removeAll(handle);
    list.add(handle);
    for (int i = list.count - 1; i > 0; --i)
        list[i] = list[i - 1];
    list[0] = handle;
    object->selection.flags |= jxselect::kSelected;
    if (!commandObj::selecting)
        object->addToPendingSelection();
    object->playSelectResponse();
}

void cMouse3d::edgeScroll() {
    if (!isRunningState() || menuPauseActive)
        return;
    // The pointer space's extent: the display's would never scroll right or down on a larger
    // screen. The pointer's last column and row touch the edge (a window's pointer never reaches
    // 640 or 480).
    uint32_t bits = 0;
    // The bits are 8 right, 4 left, 2 down and 1 up. One of each pair can be set at a time, so a
    // corner combines two of them: right and down give 10.
    if (pointerX + 1.0f >= kSpaceWidth)
        bits |= 8;
    else if (pointerX - 1.0f < 0.0f)
        bits |= 4;
    // With the band shown, scrolling down starts as soon as the pointer is below 478, slightly
    // earlier than at the plain screen edge.
    if (pointerY + 1.0f >= kSpaceHeight || (bandShown && pointerY + 1.0f > kBandBottom))
        bits |= 2;
    else if (pointerY - 1.0f < 0.0f)
        bits |= 1;
    if (bits == 0)
        return;
    if (camera* cam = playerCamera())
        cam->beginEdgeScroll(bits);
}

// Idle steps keep bandStart on the pointer until a left press begins the band; held steps track it
// and the release ends it. bandShown stays set for one step after bandActive falls, so that the
// selection can still read the finished band.
void cMouse3d::handleBand() {
    if (theObjectDialog.isModalLive() || menuPauseActive || widgetOrBuildingDragged())
        return;
    if (!bandActive) {
        if (bandShown) {
            // The band was let go in the last step: the selection took it this frame.
            bandShown = 0;
            theSelectUnit.endDrag();
            trace("Killed Rubber");
        }
        if (panelUnderPointer != 0 && !overMinimap())
            return;
        bandStart = oxCVector2d(pointerX, pointerY);
        if ((heldButtons & 1u) && isRunningState() && panelUnderPointer == 0)
            beginBand();
        return;
    }
    if (!(heldButtons & 1u)) {
        endBand();
        pointerMotion.dragging = false;
    } else if (GAME_STATE == GAME_RUNNING) {
        trackBand();
    }
}

// ---- The band ----

void cMouse3d::beginBand() {
    bandActive = 1;
    theSelectUnit.setDragCorner(pointerX, pointerY);
    if (overMinimap()) {
        bandStart = bandCurrent = oxCVector2d(pointerX, pointerY);
        return;
    }
    // Keeps the start inside the view even if the press lands on the border; the ground point is
    // picked from the clamped place, not from the raw pointer.
    const float x = std::clamp(pointerX, 1.0f, kSpaceWidth - 1.0f);
    const float y = std::clamp(pointerY, 1.0f, kBandBottom);
    bandStart = bandCurrent = oxCVector2d(x, y);
    objpos ground = bandGroundStart;
    if (pickAt(x, y, ground))
        bandGroundStart = ground;
}

void cMouse3d::trackBand() {
    if (isCameraScripted())
        return;
    if (!overMinimap()) {
        theSelectUnit.setDragCorner(pointerX, pointerY);
        bandCurrent = oxCVector2d(pointerX, pointerY);
    }
    // One axis over the threshold is enough: from (100, 100) to (105, 101) the band shows, to
    // (104, 104) it does not. Dragging back under the threshold does not hide a band already
    // shown.
    if (std::fabs(bandCurrent.x - bandStart.x) <= kBandThreshold &&
        std::fabs(bandCurrent.y - bandStart.y) <= kBandThreshold)
        return;
    updateBandRect();
    const bool moved = frameDx != 0 || frameDy != 0;
    if (moved && (panelUnderPointer == 0 || overMinimap()) && !bandShown) {
        bandShown = 1;
        pointerMotion.dragging = true;
        theSelectUnit.beginDrag(bandStart.x, bandStart.y);
        theSelectUnit.setDragCorner(bandCurrent.x, bandCurrent.y);
    }
}

// bandShown is left for handleBand to clear in the next step; clearing it here would hide the
// finished band from the selection.
void cMouse3d::endBand() {
    bandActive = 0;
    // A press and release without a drag is a click; so is a band let go over an object.
    if (obj_index_list::getObject(hoverHandle) || !bandShown)
        clickFlags |= 1u;
}

void cMouse3d::updateBandRect() {
    if (overMinimap())
        return;
    theSelectUnit.setDragCorner(pointerX, pointerY);
    // The box is rebuilt from minima and maxima, so the band may be dragged in any direction.
    bandBox = oxCBox2d(
        oxCVector2d(std::min(bandStart.x, bandCurrent.x), std::min(bandStart.y, bandCurrent.y)),
        oxCVector2d(std::max(bandStart.x, bandCurrent.x), std::max(bandStart.y, bandCurrent.y)));
}

// ---- Placement and sites ----

void cMouse3d::setPlacementMode(bool on) {
    placementMode = on;
    if (on)
        return;
    if (placementNode && the3dEngine)
        the3dEngine->freeModel(placementNode, false);
    // Cleared even without an engine, so a second call does not free the same node again.
    placementNode = nullptr;
}

// Stores the robot's handle, not its pointer, so the record stays harmless after the robot is
// destroyed.
void cMouse3d::addBuildingDest(commandObj* robot) {
    if (!robot)
        return;
    siteRecord site;
    site.robotHandle = robot->handleRecord.handle;
    const int32_t columns = placementGrid.columns, rows = placementGrid.rows;
    // Under 2 x 2 the grid has no corner vertices: the site is kept without a decal.
    if (columns >= 2 && rows >= 2 && the3dEngine && the3dEngine->map) {
        const float step = placementGrid.spacing;
        auto vertex = [&](int32_t i, int32_t j) {
            const float x = placementGrid.originX + float(1 + i) * step;
            const float z = placementGrid.originZ + float(1 + j) * step;
            return oxCVector3d(x, the3dEngine->getGroundHeight(x, z) + kDecalLift, z);
        };
        // The corners lie one spacing inside the grid's origin. With origin 10, spacing 2 and 5
        // columns, x runs from 10 + 1 * 2 = 12 to 10 + 4 * 2 = 18. Three corners are enough for
        // addDetail to span the decal.
        site.corners[0] = vertex(0, 0);
        site.corners[1] = vertex(columns - 2, 0);
        site.corners[2] = vertex(0, rows - 2);
        site.map = the3dEngine->map;
        site.decal =
            site.map->addDetail(OX_DETAIL_PERMANENT, getSharedTexture(kSiteTexture),
                                site.corners[0], site.corners[1], site.corners[2], site.alpha);
    }
    sites.push_back(site);
}

// Erasing shifts the later sites down and ends the life of the reference, so the decal has to be
// removed first and callers must not reuse an index.
void cMouse3d::removeSite(size_t index) {
    siteRecord& site = sites[index];
    // A decal lives only as long as its map.
    if (site.decal && site.map && the3dEngine && site.map == the3dEngine->map)
        site.map->removeDetail(site.decal);
    sites.erase(sites.begin() + std::ptrdiff_t(index));
}

bool cMouse3d::removeBuildingDest(commandObj* robot) {
    if (!robot)
        return false;
    for (size_t i = 0; i < sites.size(); ++i)
        if (sites[i].robotHandle == robot->handleRecord.handle) {
            removeSite(i);
            return true;
        }
    return false;
}

void cMouse3d::clearBuildingDests() {
    while (!sites.empty())
        removeSite(sites.size() - 1);
}

void cMouse3d::removeSitesOfGoneRobots() {
    // Runs from the back because removeSite erases: going forward, removing site 1 would move site
    // 2 into its place and skip it. The decrement inside the test also copes with an empty list.
    for (size_t i = sites.size(); i-- > 0;)
        if (!obj_index_list::isValidHandle(sites[i].robotHandle))
            removeSite(i);
}

// ---- Selections ----

void cMouse3d::selectInBand(float imageX, float imageY, float imageWidth, float imageHeight) {
    if (!theMinimap || !theObjectMap)
        return;
    oxCVector2d start, end;
    theSelectUnit.getDragStart(start);
    theSelectUnit.getDragEnd(end);
    auto toWorld = [&](const oxCVector2d& p) {
        // Corners outside the terrain image count as its edge. With the image at 500 and 120 wide,
        // a corner at 490 becomes 0 and one at 630 becomes 120.
        objpos w(std::clamp(p.x - imageX, 0.0f, imageWidth), 0.0f,
                 std::clamp(p.y - imageY, 0.0f, imageHeight));
        theMinimap->minimapToWorld(w);
        return w;
    };
    const objpos a = toWorld(start), b = toWorld(end);
    const oxCBox2d box(oxCVector2d(std::min(a.x, b.x), std::min(a.z, b.z)),
                       oxCVector2d(std::max(a.x, b.x), std::max(a.z, b.z)));
    // A box with a diagonal under one world unit changes nothing, and neither does a box without
    // own commandable objects: the old selection is dropped only once something was found.
    if (box.getSize().length() < 1.0f)
        return;
    // Collected first: selecting calls out while the query would still be open.
    std::vector<commandObj*> found;
    const player* local = getLocalPlayer();
    theObjectMap->beginBoxQuery(box, OBJMAP_COMMAND);
    while (game_object* o = theObjectMap->nextInBox())
        if (o->isCommandable() && o->owner == local && local)
            found.push_back(static_cast<commandObj*>(o));
    if (found.empty())
        return;
    commandObj::deselectAll();
    for (commandObj* o : found)
        o->add_select(-1);
}

void cMouse3d::setDragCornerFrom(const objpos& position) {
    theSelectUnit.setDragCorner(position.x, position.z);
}

// The objects are gathered before the first is selected, so the walk over the pending list does
// not depend on what add_select does to it. Handles without a live object are passed over.
void cMouse3d::selectPending() {
    if (!bothButtonsHeld)
        commandObj::deselectAll();
    const oxCList<uint32_t>& pending = commandObj::pendingSelectionList;
    std::vector<commandObj*> objects;
    for (int i = 0; i < pending.count; ++i)
        if (commandObj* o = obj_index_list::getObject(int32_t(pending[i])))
            if (!objectInfo::isBuildingOrFlagType(o->objType))
                objects.push_back(o);
    for (commandObj* o : objects)
        o->add_select(-1);
}

// previousHeld is not reset, so a button that is still down reports its release in a later step.
void cMouse3d::clearClickCapture() {
    clickFlags = 0;
    releasedButtons = 0;
}

int32_t cMouse3d::getSelectionCount() const {
    return commandObj::selectionList.count;
}
