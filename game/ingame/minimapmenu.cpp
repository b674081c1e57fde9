// The minimap panel: construction, the per-frame draw, the switches, the map's click and band,
// and the near lists with their walks.
#include "ingame/minimapmenu.h"

#include "buildings/sharedtextures.h"
#include "gui/componant.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/objectdialog.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "oxcamera.h"
#include "oxtexture.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/sceneaids.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "units/unitshape.h"
#include "world/comandob.h"
#include "world/jxselect.h"
#include "world/selectunit.h"

#include <algorithm>
#include <vector>

#include "oxlockstep.h"

namespace {

// Builds the minimap panel and drives it from two entry points, draw once a frame and command for
// each mouse message. A press on the map starts a band and sets dragging, draw then keeps the
// band's corner on the image, and either the release or finishBand ends it. The switches write
// static flags of the minimap, and refreshSwitches copies those flags back to the buttons. The
// near buttons fill a list of owned entries, which nextNear and previousNear walk through the
// shared nearIndex and nearRemaining while they drop objects that no longer exist.
constexpr int32_t kPanelTexture = 5;
constexpr int32_t kIconTexture = 8;
constexpr int32_t kTerrainTexture = 3;
constexpr int32_t kOverlayTexture = 4;
constexpr int16_t kPlainImage = 999;
constexpr int32_t kLeftButton = 1;
// The componant's hashed bit: such a componant answers nothing.
constexpr uint8_t kHashedBit = 0x2;

// A button's id, its place in the panel, its two UV boxes (texels) and its tool tip.
struct buttonRecord {
    // An id below 100 also makes makeButton give the button a side of 12 units instead of 16.
    int16_t id;
    float x, y;
    float first[4];
    float second[4];
    int32_t toolTip;
};

constexpr buttonRecord kSwitches[3] = {
    {21, 108, 4, {96, 96, 112, 112}, {112, 96, 128, 112}, 379},
    {22, 120, 4, {96, 64, 112, 80}, {112, 64, 128, 80}, 380},
    {23, 132, 4, {96, 80, 112, 96}, {112, 80, 128, 96}, 381},
};
// In nearButtons order: 1004, 1007, 1002, 1005, 1006, 1003, 1008, 1009.
constexpr buttonRecord kNear[minimapMenu::kNearButtons] = {
    {1004, 3, 96, {0, 0, 16, 16}, {16, 0, 32, 16}, 492},
    {1007, 3, 48, {0, 16, 16, 32}, {16, 16, 32, 32}, 495},
    {1002, 3, 16, {0, 32, 16, 48}, {16, 32, 32, 48}, 490},
    {1005, 3, 80, {0, 48, 16, 64}, {16, 48, 32, 64}, 493},
    {1006, 3, 64, {0, 64, 16, 80}, {16, 64, 32, 80}, 494},
    {1003, 3, 32, {0, 80, 16, 96}, {16, 80, 32, 96}, 491},
    {1008, 3, 112, {0, 96, 16, 112}, {16, 96, 32, 112}, 496},
    {1009, 3, 128, {0, 112, 16, 128}, {16, 112, 32, 128}, 497},
};

// The texel size of a shared texture (128 while it is not loaded).
float texelSize(int32_t index) {
    // The result is always above zero, because the callers divide by it.
    oxCTexture* t = getSharedTexture(index);
    const int size = t ? t->getSize() : 0;
    return size > 0 ? float(size) : 128.0f;
}

// Converts texels to fractions of the texture: on a 128 texel texture the box 96, 96, 112, 112
// becomes 0.75, 0.75, 0.875, 0.875.
oxCBox2d uvBox(const float box[4], float size) {
    return oxCBox2d(box[0] / size, box[1] / size, box[2] / size, box[3] / size);
}

// The caller owns the new button until the panel's add accepts it.
jxcToggleButtonUV* makeButton(const buttonRecord& r, float size) {
    auto* b = new jxcToggleButtonUV(
        dInfo(r.x, r.y, r.id < 100 ? 12.0f : 16.0f, r.id < 100 ? 12.0f : 16.0f, r.id, 1, 0),
        kPanelTexture, uvBox(r.first, size), uvBox(r.second, size));
    b->toolTip = getString(JXSTRING_TYPE(r.toolTip));
    return b;
}

// The near kind of a button 1002..1007 (1 Command Centres .. 6 ground units); 0 for another.
int32_t kindOf(int16_t id) {
    return id >= 1002 && id <= 1007 ? id - 1001 : 0;
}

// The result is the margin left on each side when a square of 1.1 times the playable area's longer
// side is centred on the terrain. It is a fraction of the terrain width, and draw uses it for both
// axes.
float terrainWindowStart() {
    // As the minimap's window: (terrain width - 1.1 E) / 2 / terrain width.
    if (!the3dEngine)
        return 0.0f;
    const float width = float(the3dEngine->gridSize[0]) * the3dEngine->mapScale.x;
    const float w = playableArea.getMax().x - playableArea.getMin().x;
    const float d = playableArea.getMax().y - playableArea.getMin().y;
    const float E = w > d ? w : d;
    // Written as negated tests so that a NaN is turned away as well as zero; a zero width would
    // otherwise be a divisor below. The answer 0 makes draw show the whole texture.
    if (!(width > 0.0f) || !(E > 0.0f))
        return 0.0f;
    // With a width of 100 and E of 80 this is (100 - 88) * 0.5 / 100 = 0.06. It turns negative
    // once 1.1 E exceeds the width.
    return (width - 1.1f * E) * 0.5f / width;
}

// Each link of the chain may be null; then a default vector stands in for the camera's position.
oxCVector3d cameraPlace() {
    if (the3dEngine && the3dEngine->cameraList)
        if (camera* c = the3dEngine->cameraList->getCamera())
            if (oxCCamera* node = c->getCameraNode())
                return node->getPosition();
    return oxCVector3d();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

minimapMenu::minimapMenu(const dInfo& layout) : jxcMenu(layout) {
    backgroundRed = backgroundGreen = backgroundBlue = 255;
    panelTexture = 6;
    backgroundBitmap = 0;
    setDockMode(255);
    dragging = false;
    // Both images share this record, so the overlay covers exactly the same rectangle as the
    // terrain.
    const dInfo mapRecord(19, 19, 123, 123, kMapId, 1, 0);
    // Kept from the record, as an offset within the panel, because draw and command compare the
    // image's own layout position directly with the pointer.
    imageOffsetX = mapRecord.position.x;
    imageOffsetZ = mapRecord.position.z;
    const float size = texelSize(kPanelTexture);
    terrainSwitch = makeButton(kSwitches[0], size);
    fillSwitch = makeButton(kSwitches[1], size);
    objectsSwitch = makeButton(kSwitches[2], size);
    for (int i = 0; i < kNearButtons; ++i)
        nearButtons[i] = makeButton(kNear[i], size);

    terrainImage = new jxcTexImage(mapRecord, kTerrainTexture);
    overlayImage = new jxcTexImage(mapRecord, kOverlayTexture);
    for (jxcTexImage* image : {terrainImage, overlayImage}) {
        image->setQuadColour(oxCColour(255, 255, 255, 255));
        image->setFlag(1);
    }
    // This is only the starting window; draw sets a new one every frame.
    terrainImage->setUV(oxCBox2d(
        (playableArea.getMin().x + 1.0f) / 256.0f, (playableArea.getMin().y + 1.0f) / 256.0f,
        playableArea.getMax().x / 256.0f, playableArea.getMax().y / 256.0f));
    // Every widget has its place in the table; one that does not fit is dropped.
    auto take = [this](jxComponant*& widget) {
        // A negative answer means the panel did not take the widget, so it is still ours to
        // delete. The null left behind is why the other methods test each widget pointer before
        // using it.
        if (add(widget) < 0) {
            delete widget;
            widget = nullptr;
        }
    };
    // A jxcTexImage pointer cannot bind to the base pointer reference that take expects, so it
    // goes through w. Copying w back afterwards carries a possible null into the member; the
    // button loops below work the same way.
    for (jxcTexImage** image : {&terrainImage, &overlayImage}) {
        jxComponant* w = *image;
        take(w);
        *image = static_cast<jxcTexImage*>(w);
    }
    for (jxcToggleButtonUV** b : {&terrainSwitch, &fillSwitch, &objectsSwitch}) {
        jxComponant* w = *b;
        take(w);
        *b = static_cast<jxcToggleButtonUV*>(w);
    }
    for (jxcToggleButtonUV*& b : nearButtons) {
        jxComponant* w = b;
        take(w);
        b = static_cast<jxcToggleButtonUV*>(w);
    }
    nearKind = nearIndex = nearRemaining = 0;
    // The plain image's record is made once and kept for the rest of the run.
    static const dInfo plainRecord(318, 104, 26, 26, kPlainImage, 1, 0);
    jxComponant* plain = new jxcImageTest(plainRecord, 0, jxcImageTest::kNotCentred);
    take(plain);

    enableMinimise(true);
    enableTitleButton(true);
    // Zero makes the first draw of this panel reset the minimap's frame counter.
    drawCount = 0;
    setPanelValue(1);
    setTitleSize(objsize(76.0f, 0.0f, 10.0f));
    minimisedSkin = kIconTexture;
    const float icon = texelSize(kIconTexture);
    minimisedSkinBox = oxCBox2d(96.0f / icon, 96.0f / icon, 64.0f / icon, 64.0f / icon);
    minimisedSize = objsize(32.0f, 0.0f, 32.0f);
    terrainShown = true;
    // The flags are static and can hold values from before this panel existed, so the new buttons
    // must take their state from them.
    refreshSwitches();
}

minimapMenu::~minimapMenu() {
    // The list holds raw pointers that this class allocated, so they have to be freed here.
    clearNearList();
}

minimapMenu* minimapMenu::current() {
    // The cast yields null for an empty slot and also for a menu of another class, so callers need
    // just one test.
    return dynamic_cast<minimapMenu*>(theObjectDialog.menus[kDialogId]);
}

// ---------------------------------------------------------------------------------------------
// Switches

void minimapMenu::refreshSwitches() {
    // The state is the inverse of the flag: true stands for a switch that is off. The near buttons
    // follow the same convention, where false marks the chosen kind.
    if (terrainSwitch)
        terrainSwitch->setState(!minimap::showTerrain);
    if (fillSwitch)
        fillSwitch->setState(!minimap::fillTerritories);
    if (objectsSwitch)
        objectsSwitch->setState(!minimap::showBuildings);
}

void minimapMenu::refreshNearButtons() {
    // All buttons are reset first, so a kind of 0 leaves none of them marked.
    for (jxcToggleButtonUV* b : nearButtons)
        if (b)
            b->setState(true);
    if (nearKind < 1 || nearKind > 6)
        return;
    const int16_t id = int16_t(1001 + nearKind);
    // The table is not sorted by id, so the button is searched for: kind 3 gives id 1004 at index
    // 0, while kind 1 gives 1002 at index 2.
    for (int i = 0; i < kNearButtons; ++i)
        if (nearButtons[i] && kNear[i].id == id)
            nearButtons[i]->setState(false);
}

void minimapMenu::getPanelState(int32_t* out) {
    out[0] = minimap::showTerrain ? 1 : 0;
    out[1] = minimap::fillTerritories ? 1 : 0;
    // One flag answers for all four object flags, which setPanelState and the objects switch
    // always write together.
    out[2] = minimap::showBuildings ? 1 : 0;
}

void minimapMenu::setPanelState(const int32_t* in) {
    // Only exactly 1 turns a flag on; any other number counts as off.
    minimap::showTerrain = in[0] == 1;
    minimap::fillTerritories = in[1] == 1;
    const bool objects = in[2] == 1;
    minimap::showBuildings = minimap::showRobots = minimap::showVehicles = minimap::showShots =
        objects;
    refreshSwitches();
}

// ---------------------------------------------------------------------------------------------
// The frame

void minimapMenu::draw(int32_t layer) {
    // The count stops at 2, so the counter reset happens on the first draw only.
    if (drawCount < 2) {
        if (drawCount == 0)
            minimap::frameCounter = 0;
        ++drawCount;
    }
    if (theMinimap) {
        // Set anew every frame so that the minimap follows the panel when its layout position
        // changes.
        theMinimap->screenPos.x = layout->position.x + 20.0f;
        theMinimap->screenPos.z = layout->position.z + 20.0f;
    }
    if (terrainImage) {
        const float m = terrainWindowStart();
        // With m at 0.06 the window ends at 0.94. A negative m would put the end beyond the
        // texture, so it is held at 1.
        const float n = std::min(1.0f - m, 1.0f);
        terrainImage->setUV(oxCBox2d(m, m, n, n));
    }
    if (overlayImage)
        overlayImage->setUV(oxCBox2d(0.0f, 0.0f, 1.0f, 1.0f));
    // The pointer may leave the map during a drag, but the band's corner may not. For an image at
    // x 509 that is 123 wide, a pointer at 640 gives a corner at 632.
    if (dragging && terrainImage && gamePointer) {
        const dInfo& r = *terrainImage->layout;
        const float x = std::clamp(cMousep::pointerX, r.position.x, r.position.x + r.size.x);
        const float y = std::clamp(cMousep::pointerY, r.position.z, r.position.z + r.size.z);
        gamePointer->setDragCornerFrom(objpos(x, 0.0f, y));
    }
    // Comes last so that the base class works with the positions and UV windows set above.
    jxcMenu::draw(layer);
}

// ---------------------------------------------------------------------------------------------
// Input

int32_t minimapMenu::command(int32_t message, jxComponant* componant, int32_t key,
                             int32_t buttons) {
    if (componant && componant->layout && (componant->layout->flags & kHashedBit)) {
        trace("Clicked on hashed");
        return kNothing;
    }
    // The id -1 matches no case or range below, so the branches that use componant can rely on it
    // being non-null.
    const int16_t id = componant && componant->layout ? componant->layout->componantId : -1;
    const bool left = (buttons & kLeftButton) != 0;
    if (message == kRelease) {
        switch (id) {
        case kTerrainSwitch:
            // This switch flips the panel's own terrainShown instead of asking the button, then
            // passes the result to both the image and the minimap.
            terrainShown = !terrainShown;
            if (terrainImage)
                terrainImage->shown = terrainShown;
            minimap::showTerrain = terrainShown;
            componant->lostFocus(1, 0);
            refreshSwitches();
            return kNothing;
        case kFillSwitch:
            // The button is read before lostFocus is called on it, and the refresh afterwards sets
            // its state from the flag. A missing button counts as off.
            minimap::fillTerritories = fillSwitch && fillSwitch->isOn();
            componant->lostFocus(1, 0);
            refreshSwitches();
            return kNothing;
        case kObjectsSwitch: {
            const bool on = objectsSwitch && objectsSwitch->isOn();
            minimap::showBuildings = minimap::showRobots = minimap::showVehicles =
                minimap::showShots = on;
            componant->lostFocus(1, 0);
            refreshSwitches();
            return kNothing;
        }
        case kMapId: {
            // Componant sounds are off just for this lostFocus call and must be on again before
            // the case returns.
            setComponantSoundsEnabled(false);
            componant->lostFocus(1, 0);
            setComponantSoundsEnabled(true);
            clickPos = objpos(cMousep::pointerX, 0.0f, cMousep::pointerY);
            // The camera moves only for a plain click: the press began on the map, the band has no
            // area, and no lead object is present.
            if (dragging && !theSelectUnit.hasArea() && !commandObj::leadObject() && theMinimap &&
                terrainImage) {
                // p goes in as an offset from the image's corner and comes back as a world
                // position. A click at x 570 on an image at 509 enters as 61, about the middle of
                // its 123 units.
                objpos p(clickPos.x - terrainImage->layout->position.x, 0.0f,
                         clickPos.z - terrainImage->layout->position.z);
                theMinimap->minimapToWorld(p);
                centreCameraAt(oxCVector3d(p.x, p.y, p.z));
            }
            // Cleared whether or not the camera moved; a finishBand that comes after this finds
            // nothing to do.
            dragging = false;
            return kNothing;
        }
        case 1002:
        case 1003:
        case 1004:
        case 1005:
        case 1006:
        case 1007:
            componant->lostFocus(left ? 1 : 2, key);
            // The list is built before the buttons are refreshed, because building sets nearKind,
            // or puts it back to 0 when nothing was found.
            buildNearList(kindOf(id));
            refreshNearButtons();
            return kNothing;
        case kNext:
            componant->lostFocus(left ? 1 : 2, key);
            nextNear();
            return kNothing;
        case kPrevious:
            componant->lostFocus(left ? 1 : 2, key);
            previousNear();
            return kNothing;
        default:
            return SecondaryCommandProc(message, componant, key, buttons);
        }
    }
    if (message == kPress) {
        if ((id >= kTerrainSwitch && id <= kObjectsSwitch) || (id >= 1002 && id <= kPrevious)) {
            // Pressing one of the panel's buttons gives up a map drag that is still pending.
            // Buttons other than the left one are consumed without giving focus.
            dragging = false;
            if (left) {
                componant->gainedFocus(1, key);
                refreshNearButtons();
            }
            return kNothing;
        }
        if (id == kMapId) {
            // No new band starts while one is already shown or without radar, yet the press is
            // still consumed.
            if (!cMouse3d::bandShown && minimap::hasRadar) {
                dragStart = objpos(cMousep::pointerX, 0.0f, cMousep::pointerY);
                // Both corners start at the same point, so the band has no area until the pointer
                // moves. The release relies on that to tell a click from a drag.
                theSelectUnit.beginDrag(dragStart.x, dragStart.z);
                theSelectUnit.setDragCorner(dragStart.x, dragStart.z);
                if (activePointer)
                    activePointer->beginBand();
                dragging = true;
            }
            if (left)
                componant->gainedFocus(1, 0);
            return kNothing;
        }
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

void minimapMenu::finishOwnBand() {
    // A band that did not start on this map is left alone.
    if (!dragging)
        return;
    dragging = false;
    if (gamePointer && terrainImage) {
        const dInfo& r = *terrainImage->layout;
        // The image's rectangle goes along as corner and size, giving the pointer the bounds of
        // the map on screen.
        gamePointer->selectInBand(r.position.x, r.position.z, r.size.x, r.size.z);
    }
}

void minimapMenu::finishBand() {
    if (minimapMenu* panel = current())
        panel->finishOwnBand();
}

bool minimapMenu::getMapImageOffset(float& x, float& y) {
    minimapMenu* panel = current();
    // Without a panel x and y keep the caller's values.
    if (!panel)
        return false;
    x = panel->imageOffsetX;
    y = panel->imageOffsetZ;
    return true;
}

bool minimapMenu::hitTestMap(const objpos& point) {
    minimapMenu* panel = current();
    return panel && panel->terrainImage && panel->terrainImage->hitTest(point);
}

// ---------------------------------------------------------------------------------------------
// Near lists

void minimapMenu::clearNearList() {
    // The entries are deleted before the count drops to zero, since the count is the only record
    // of how many there are.
    for (int i = 0; i < nearObjects.count; ++i)
        delete nearObjects[i];
    nearObjects.count = 0;
}

void minimapMenu::buildNearList(int32_t kind) {
    // Distances are measured from the camera as it stands now. They are not renewed later,
    // although each step of the walk moves the camera.
    const oxCVector3d eye = cameraPlace();
    const objpos from(eye.x, eye.y, eye.z);
    nearKind = kind;
    nearIndex = 0;
    clearNearList();
    std::vector<player::objectDistance> found;
    if (const player* local = getLocalPlayer()) {
        switch (kind) {
        // Kinds 1 to 3 look for one object type each, kinds 4 to 6 for a class of units. Any other
        // kind, or no local player, leaves the list empty.
        case 1:
            local->collectObjectsOfType(from, 36, found);
            break;
        case 2:
            local->collectObjectsOfType(from, 9, found);
            break;
        case 3:
            local->collectObjectsOfType(from, 8, found);
            break;
        case 4:
            local->collectUnitsByClass(from, 2, found);
            break;
        case 5:
            local->collectUnitsByClass(from, 8, found);
            break;
        case 6:
            local->collectUnitsByClass(from, 17, found);
            break;
        default:
            break;
        }
    }
    // Nothing is sorted here: the entries keep the order in which the player collected them, so
    // the nearest-first walk rests on that order.
    for (const player::objectDistance& e : found) {
        const commandObj* o = unitShape::liveObject(e.handle);
        // Patrollers keep to their path; type 23 never enters a list.
        if (!o || o->patrolLink || o->objType == 23)
            continue;
        nearObjects.add(new nearList{e.handle, e.distance});
    }
    // Equals the list's count from here on, as dropNearEntry lowers both together.
    nearRemaining = nearObjects.count;
    if (nearRemaining > 0)
        nextNear();
    else
        nearKind = 0;
}

// nearIndex must be a valid index. Afterwards it names the entry that followed, or equals
// nearRemaining if the last one went, which both walks correct before the next access.
void minimapMenu::dropNearEntry() {
    delete nearObjects[nearIndex];
    nearObjects.removeAt(nearIndex);
    --nearRemaining;
}

void minimapMenu::takeNear(commandObj* object) {
    // Done before the test below, so a hidden hero still moves the camera but never reaches the
    // selection.
    centreCameraOn(object);
    if (player::isHiddenHero(object))
        return;
    const uint32_t handle = uint32_t(object->handleRecord.handle);
    // Removing earlier copies first keeps the handle from appearing twice.
    commandObj::selectionList.removeAll(handle);
    commandObj::selectionList.add(handle);
    // The add made room for one more; shifting everything up then frees the front. With A, B
    // selected and C taken, the list goes from A, B, C to A, A, B and finally C, A, B.
    for (int i = commandObj::selectionList.count - 1; i > 0; --i)
        commandObj::selectionList[i] = commandObj::selectionList[i - 1];
    commandObj::selectionList[0] = handle;
    object->selection.flags |= jxselect::kSelected;
    commandObj::currentCommandHandle = int32_t(handle);
    if (!commandObj::selecting)
        object->addToPendingSelection();
    object->playSelectResponse();
}

void minimapMenu::nextNear() {
    // Every pass either returns or removes an entry, so the loop ends even when no object is left
    // alive.
    while (nearRemaining > 0) {
        commandObj* object = unitShape::liveObject(nearObjects[nearIndex]->handle);
        if (!object) {
            dropNearEntry();
            // Dropping the last entry wraps to the start: with index 2 of 3 entries, 2 remain and
            // the index becomes 0.
            if (nearRemaining == nearIndex)
                nearIndex = 0;
            continue;
        }
        // Waits until a live object is found, so a walk that finds none keeps the current
        // selection.
        commandObj::deselectAll();
        takeNear(object);
        nearIndex = nearIndex + 1 >= nearRemaining ? 0 : nearIndex + 1;
        return;
    }
}

void minimapMenu::previousNear() {
    while (nearRemaining > 0) {
        // After removing the last entry the walk goes on with the new last one.
        if (nearIndex >= nearRemaining)
            nearIndex = nearRemaining - 1;
        commandObj* object = unitShape::liveObject(nearObjects[nearIndex]->handle);
        if (!object) {
            dropNearEntry();
            continue;
        }
        // Holding both buttons keeps the old selection, and the object found is put in front of
        // it.
        if (!cMousep::bothButtonsHeld)
            while (commandObj::selectionList.count > 0) {
                const uint32_t first = commandObj::selectionList[0];
                if (commandObj* o = unitShape::liveObject(int32_t(first)))
                    o->deselect();
                // deselect may already have taken the handle out. Removing only if it is still in
                // front avoids losing the next one, and also clears handles whose object is gone,
                // so the loop always advances.
                if (commandObj::selectionList.count > 0 && commandObj::selectionList[0] == first)
                    commandObj::selectionList.removeAt(0);
            }
        takeNear(object);
        // Stepping back from index 0 wraps to the last entry.
        nearIndex = nearIndex - 1 < 0 ? nearRemaining - 1 : nearIndex - 1;
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// The factory

namespace {

jxcMenu* makeMinimapPanel(int32_t) {
    // On the 640x480 base the panel ends exactly in the corner: 490 + 150 = 640 and 330 + 150 =
    // 480.
    return new minimapMenu(dInfo(490, 330, 150, 150, 4, 1, 0));
}

// Its initialiser registers the factory during static initialisation; the variable itself is never
// read, hence the attribute.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(minimapMenu::kDialogId, makeMinimapPanel);

} // namespace
