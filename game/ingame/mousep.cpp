// The pointer logic (see mousep.h): the frame's step, the pointer's place in the 640x480 space,
// the choice of cursor mode and action code.
#include "ingame/mousep.h"

#include "buildings/powerup.h"
#include "buildings/teleporter.h"
#include "catalogue/objinfo.h"
#include "gui/componant.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "ingame/userinterface.h"
#include "oxrendercontext.h"
#include "players/heroes.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/gameobject.h"
#include "world/selectunit.h"
#include "world/tflag.h"

#include <cmath>

#include "oxlockstep.h"

// move() is static in effect and reaches the drawn cursor through this pointer, so it may be null.
// The destructor clears it only when it still names the dying object, which keeps a newer pointer
// registered.
cMousep* activePointer = nullptr;

float cMousep::pointerX = 0.0f;
float cMousep::pointerY = 0.0f;
float cMousep::pointerZ = 0.0f;
int32_t cMousep::cursorMode = cMousep::kNoCursor;
int32_t cMousep::destCode = 0;
int32_t cMousep::targetCode = 0;
uint32_t cMousep::heldButtons = 0;
uint32_t cMousep::releasedButtons = 0;
uint32_t cMousep::clickFlags = 0;
// A latch, not the current button state: it is set while both buttons are down and stays set until
// both are up.
uint8_t cMousep::bothButtonsHeld = 0;
int32_t cMousep::frameDx = 0;
int32_t cMousep::frameDy = 0;
int32_t cMousep::frameWheel = 0;
int32_t cMousep::hotSpotX = -5;
int32_t cMousep::hotSpotY = -4;
uint8_t cMousep::attackGroundAtPickup = 0;
// Factors from device pixels to the 640x480 space. They stay at 1 until init() finds a window or
// screen with a real size, so move() can divide by them.
float cMousep::scaleX = 1.0f;
float cMousep::scaleY = 1.0f;
objpos cMousep::orderPosition;
int32_t cMousep::buildingRotation = 0;

namespace {

// Object types the codes name.
constexpr int32_t kExplosivesExpert = 6, kSpy = 7, kEngineer = 8;
constexpr int32_t kTeleporter = 44, kBridge = 43, kFlag = 138;
constexpr int32_t kFighter = 25, kBomber = 26;
constexpr int32_t kMinimapPanel = 47;
// The dialog manager's dragged widget that the minimap panel does not count as a drag.
constexpr int32_t kMapImageId = 51;
constexpr uint16_t kDyingState = GS_BUILD;

bool isRobot(int32_t type) {
    return type >= 1 && type <= 9;
}

bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}

bool isBuilding(const commandObj* object) {
    return object && object->objType >= 32 && object->objType <= 70;
}

// Pick-ups (141 to 162) and mission objects (71 to 75) are separate ranges. Whatever else turns up
// in otherPicks is treated as a terrain feature by isFeatureUnderPointer().
bool isPickup(int32_t type) {
    return type >= 141 && type <= 162;
}

bool isMissionObject(int32_t type) {
    return type >= 71 && type <= 75;
}

bool isPlane(int32_t type) {
    return type == kFighter || type == kBomber;
}

bool shiftHeld() {
    return theJx.keyboard && theJx.keyboard->isShiftDown();
}

bool ctrlHeld() {
    return theJx.keyboard && theJx.keyboard->isCtrlDown();
}

commandObj* objectUnderPointer() {
    return obj_index_list::getObject(hoverHandle);
}

game_object* firstOtherPick() {
    return otherPicks.count > 0 ? otherPicks[0] : nullptr;
}

bool overMinimap() {
    return pointerOverMinimap;
}

// A widget is dragged, unless it is the minimap's map image (which a band drag may start on).
bool widgetDragged() {
    if (theObjectDialog.isDragging())
        return true;
    // A captured widget without a layout still counts as a drag, since only a known map image id
    // is exempt.
    const jxComponant* captured = theObjectDialog.getCapturedComponant();
    return captured && !(captured->layout && captured->layout->componantId == kMapImageId);
}

bool mapImageDragged() {
    const jxComponant* captured = theObjectDialog.getCapturedComponant();
    return captured && captured->layout && captured->layout->componantId == kMapImageId;
}

// The unit's weapon type (0 for unarmed).
int32_t weaponOf(commandObj* unit) {
    return unit && unit->combat ? unit->combat->getWeaponType() : 0;
}

// Whether some object carries a mission object: the pick-up rule leaves carrying units alone.
bool carriesMissionObject(commandObj* unit) {
    return unit && unit->carriedPowerup != nullptr;
}

// The ground class of a cell's attribute word: bit 0 class 0 (its bit 1), bit 1 class 1 (its bit
// 2), neither the class whose bit is 31.
uint32_t classBitOfCell(uint32_t cell) {
    // Land is tested first, so a cell with both bits set counts as land. The result is a mask to
    // test against getCannotGoOn(): a unit whose mask holds 2 is refused on water.
    if (cell & attributeMap::kLand)
        return 0x1u;
    if (cell & attributeMap::kWater)
        return 0x2u;
    return 0x80000000u;
}

int32_t cellOf(float v) {
    return int32_t(std::floor(v));
}

bool isFootprintCell(const objpos& at) {
    return (attributeMap::getCell(cellOf(at.x), cellOf(at.z)) & attributeMap::kObstacle) != 0;
}

// Both sides need an owner, so an unowned object is nobody's friend here.
bool friendOfUnit(commandObj* unit, const commandObj* other) {
    return unit && unit->owner && other && other->owner && unit->owner->isFriendOf(other->owner);
}

// A cursor's frames, zero-terminated.
struct cursorFrames {
    // Room for eight images and the closing zero, which the eight-image cursors fill completely. A
    // longer list needs a larger array and a higher limit in cursorFor().
    int32_t frames[9];
    int32_t hotX, hotY;
};

constexpr cursorFrames kNoImage = {{0}, -5, -4};
constexpr cursorFrames kMoveCursor = {{49, 49, 49, 49, 0}, -12, -12};
constexpr cursorFrames kNoEntryCursor = {{50, 51, 52, 53, 0}, -12, -12};
constexpr cursorFrames kReloadCursor = {{37, 38, 39, 40, 0}, -12, -12};
constexpr cursorFrames kPickupCursor = {{33, 34, 35, 36, 0}, -14, -12};
constexpr cursorFrames kBoardCursor = {{29, 30, 31, 32, 0}, -12, -12};
constexpr cursorFrames kUnloadCursor = {{25, 26, 27, 28, 0}, -12, -12};
constexpr cursorFrames kRepairCursor = {{62, 63, 64, 65, 0}, -12, -12};
constexpr cursorFrames kRallyCursor = {{70, 71, 72, 73, 0}, -12, -12};
constexpr cursorFrames kGuardCursor = {{58, 59, 60, 61, 0}, -12, -12};
constexpr cursorFrames kAttackCursor = {{1, 2, 3, 4, 0}, -12, -12};

const cursorFrames& destinationCursor(int32_t code) {
    switch (code) {
    case 0:
    case 3:
        return kMoveCursor;
    case 4:
        return kNoEntryCursor;
    case 7:
        return kPickupCursor;
    case 10:
        return kReloadCursor;
    case 11:
        return kBoardCursor;
    case 12:
        return kUnloadCursor;
    case 13:
        return kRepairCursor;
    // The two codes share an image but not an action: a click with 15 sets the rally point, while
    // 17 is handled like the plain move, 3.
    case 15:
    case 17:
        return kRallyCursor;
    case 16:
        return kGuardCursor;
    default:
        // 1 and 2: the placement cursor shows instead.
        return kNoImage;
    }
}

// The attack cursor of the selection: its own frames when every selected unit is of one type
// that has them.
cursorFrames attackCursor() {
    commandObj* lead = commandObj::leadObject();
    // A mixed selection falls back to the common attack cursor, because the lead unit's own frames
    // would not fit the others.
    if (!lead || !commandObj::allSameType())
        return kAttackCursor;
    // Without a combat part the mount reads 0. That is a real choice for type 38, which then shows
    // frames 86 to 89, but leaves the explosives expert with the common cursor.
    const int32_t mount = lead->combat ? lead->combat->getWeaponMount(0) : 0;
    const commandObj* under = objectUnderPointer();
    switch (lead->objType) {
    case kExplosivesExpert:
        if (mount == 2)
            return {{41, 42, 43, 44, 45, 46, 47, 48, 0}, -12, -12};
        if (mount == 1)
            return {{17, 18, 19, 20, 21, 22, 23, 24, 0}, -12, -12};
        break;
    case kSpy:
        if (isBuilding(under))
            return {{54, 55, 56, 57, 0}, -12, -12};
        break;
    case kFighter:
    case kBomber:
        return {{5, 6, 7, 8, 0}, -12, -12};
    case kEngineer:
        return {{74, 75, 76, 77, 78, 79, 80, 81, 0}, -12, -12};
    case 28:
        if (mount == 1)
            return {{94, 95, 96, 97, 0}, -12, -12};
        break;
    case 38:
        if (mount == 0)
            return {{86, 87, 88, 89, 0}, -12, -12};
        if (mount == 1)
            return {{90, 91, 92, 93, 0}, -12, -12};
        break;
    default:
        break;
    }
    return kAttackCursor;
}

cursorFrames targetCursor(int32_t code) {
    switch (code) {
    case 1:
        return attackCursor();
    case 3:
        return kPickupCursor;
    // Code 2 ends up here, so a refused attack shows the no-entry cursor.
    default:
        return kNoEntryCursor;
    }
}

// The ground point under the pointer, picked now (the last one when nothing is hit).
objpos pickedPointOf(cMousep& pointer) {
    objpos at;
    pointer.getGroundPoint(at);
    pointer.pick(at);
    return at;
}

// Rule 7 of the destination code: what lies under the pointer refines a reachable code (3), or
// an unreachable one (4) with an object under the pointer.
int32_t objectRules(commandObj* unit, int32_t weapon, const objpos& at, int32_t code,
                    commandObj* under, bool footprint) {
    // The rules below run from the most to the least specific and the first match returns. A
    // result of 0 means there is no order to give: destinationClick() has no case for it, so a
    // click on such an object does not move the selection.
    const int32_t type = unit->objType;
    const uint32_t cell = attributeMap::getCell(cellOf(at.x), cellOf(at.z));
    // Forbidden ground refuses only when nothing stands on it. With an object under the pointer
    // the later rules decide, so a unit barred from water can still board a carrier that floats
    // there.
    if ((unit->getCannotGoOn() & classBitOfCell(cell)) && !under)
        return 4;
    if (theJx.guardMode)
        return under && !objectInfo::canActOn(type, under->objType) ? 4 : 16;
    // Only robots react to a flag. Their own owner's flag gives 0, any other gives the capture
    // code 7.
    if (terrFlag* flag = terrFlag::hoveredFlag; flag && isRobot(type))
        return flag->owner != unit->owner ? 7 : 0;
    if (under) {
        // Both calls take the address of a pointer and could replace it, so they get copies and
        // the rules below still see the original object.
        commandObj* repaired = under;
        game_object* disarmed = under;
        if (unit->canRepair(&repaired) || unit->canDisarm(&disarmed))
            return 13;
        const int32_t homeBase = unit->getHomeBaseType();
        // Rearming needs a weapon with ammunition missing. With full ammunition the test falls
        // through to the health rule below instead of refusing.
        if (weapon != 0 && !unit->isAmmoFull() && homeBase != 0 && under->objType == homeBase)
            return friendOfUnit(unit, under) ? 10 : 4;
        if (isUnitType(type) && unit->info && homeBase != 0 && under->objType == homeBase &&
            friendOfUnit(unit, under)) {
            const auto unitClass = unit->info->getUnitClassType();
            if (unitClass == objectInfo::UNIT_CLASS_AIR || unitClass == objectInfo::UNIT_CLASS_SEA)
                return unit->health < unit->getMaxHealth() ? 10 : 4;
        }
    }
    // Shift works the opposite way for a teleporter: it unloads without the key, other carriers
    // unload with it. Over a footprint neither unloads.
    if (unit->isCarrier() && unit->getCargoCount() > 0 && !footprint &&
        (type == kTeleporter ? !shiftHeld() : shiftHeld())) {
        if (type != kTeleporter)
            return 12;
        // A teleporter's cargo appears at the picked point itself, so that point must be visible
        // to it and pass the land test; other carriers get 12 without these checks.
        return teleporter::canSeeDestination(unit, at) &&
                       attributeMap::getGroundClass(at, attributeMap::kLand, 0, 1)
                   ? 12
                   : 4;
    }
    // Boarding is open to carriers of the same owner, and to buildings with no owner or owned by
    // player 0. A carrier that fails any of these conditions drops to the 0 below.
    if (under && under != unit && under->isCarrier() && under->state != kDyingState &&
        under->canCarry(unit) && !footprint &&
        (under->owner == unit->owner ||
         (isBuilding(under) && (!under->owner || under->owner->getPlayerNumber() == 0)))) {
        if (!under->isOnGround())
            return 4;
        // Both limits must hold. With space 2, a unit of size 2 fits if the carrier holds 3 of at
        // most 4, but not if it already holds 4. Type 36 is exempt from both.
        const bool room = under->getCargoSpace() >= objectInfo::getCargoSize(type) &&
                          under->getCargoCount() < under->getCargoLimit();
        return room || under->objType == 36 ? 11 : 4;
    }
    if (under)
        return 0;
    return code;
}

// A terrain feature under the pointer: the unit's attack on it (target code 1, the attack going
// to the feature's place) or no attack (2).
int32_t featureTargetCode(commandObj* unit, int32_t weapon) {
    // These types are refused even with a loaded weapon.
    static constexpr int32_t kCannotAttack[] = {6, 7, 8, 18, 19, 25, 26, 28, 31};
    const int32_t type = unit->objType;
    bool cannot = weapon == 0;
    const int32_t mount = unit->combat ? unit->combat->currentWeapon() : 0;
    // The range test protects the array index. A mount outside the array is not taken for an empty
    // one, so it does not refuse the attack by itself.
    if (mount >= 0 && mount < commandObj::kWeaponMounts && unit->ammo[mount] == 0)
        cannot = true;
    for (int32_t t : kCannotAttack)
        cannot = cannot || type == t;
    // Only a building must have the feature in range and in its line of fire already. Other units
    // are not tested for distance here.
    if (!cannot && isBuilding(unit)) {
        game_object* feature = firstOtherPick();
        const objpos at = feature ? feature->position : objpos();
        OBJ_TYPE w = weapon;
        cannot = unit->state == kDyingState || !distanceToTarget(unit, at, nullptr) ||
                 !canShootAt(unit, at, &w);
    }
    return cannot ? 2 : 1;
}

bool isFeatureUnderPointer() {
    const game_object* other = firstOtherPick();
    return other && !isMissionObject(other->objType) && !isPickup(other->objType);
}

} // namespace

// Returns false only for kKeepCursor in destination mode, and then leaves the outputs untouched,
// so the caller must not use them. Otherwise frames holds a zero-terminated list, which is empty
// when no image is to be shown.
bool cMousep::cursorFor(int32_t mode, int32_t code, int32_t frames[11], int32_t& hotX,
                        int32_t& hotY) {
    cursorFrames c = kNoImage;
    switch (mode) {
    case kPlainPointer:
        c = {{99, 0}, -5, -4};
        break;
    case kDestination:
        if (code == kKeepCursor)
            return false;
        c = destinationCursor(code);
        break;
    case kTarget:
        c = targetCursor(code);
        break;
    default:
        break;
    }
    int n = 0;
    // At most nine entries are copied, so the closing zero lands at index 9 at the latest and fits
    // the caller's eleven.
    for (; n < 9 && c.frames[n] != 0; ++n)
        frames[n] = c.frames[n];
    frames[n] = 0;
    hotX = c.hotX;
    hotY = c.hotY;
    return true;
}

cMousep::~cMousep() {
    if (activePointer == this)
        activePointer = nullptr;
}

// Nothing is read from or written to the archive. Loading just starts the pointer logic afresh.
void cMousep::serialize(poCArchive&, bool loading) {
    if (loading)
        init();
}

void cMousep::init() {
    // The scale from device pixels: the render context's screen in full screen, else the game
    // window's frame.
    int32_t width = 0, height = 0;
    if (renderContext && renderContext->isFullscreen()) {
        width = renderContext->getScreenWidth();
        height = renderContext->getScreenHeight();
    } else if (mainWindow) {
        winGetFrameSize(mainWindow, &width, &height);
    }
    if (width > 0 && height > 0) {
        // A 1280x960 screen gives 0.5 for both factors. If no size is known the earlier factors
        // are kept, since dividing by zero would spoil every later position.
        scaleX = kSpaceWidth / float(width);
        scaleY = kSpaceHeight / float(height);
    }
    cMouse3d::bandActive = 0;
    cMouse3d::bandShown = 0;
    cMouse3d::setPlacementMode(false);
    destCode = 0;
    targetCode = 0;
    clickFlags = 0;
    // The old mode is dropped before the plain pointer is requested, so the cursor counts as not
    // yet chosen at that moment.
    cursorMode = kNoCursor;
    setCursorForAction(kPlainPointer);
    const mousex& mouse = mousex::global();
    const float mx = mouse.bufferedMotion ? float(mouse.buffered.x) : float(mouse.pointerX);
    const float my = mouse.bufferedMotion ? float(mouse.buffered.y) : float(mouse.pointerY);
    pointerX = mx * scaleX;
    pointerY = my * scaleY;
    pointerZ = 0.0f;
    moveCursorTo(pointerX, pointerY);
    trace("cMousep::init done");
}

// The mode is chosen before the input is read, so a click goes to the handler of the mode and code
// settled at the start of this step.
void cMousep::update() {
    updateCursorState();
    // A failed read leaves last frame's clicks, which must not give their orders again.
    if (processInput())
        return;
    // The click test uses the 640x480 pointer space (the display's size would stop the handlers
    // at the right and bottom of a larger screen).
    const int32_t x = int32_t(pointerX), y = int32_t(pointerY);
    // The lower bounds are tested on the floats because the casts round towards zero: a pointer at
    // -0.5 would otherwise pass as column 0.
    if (pointerX >= 0.0f && pointerY >= 0.0f && x < int32_t(kSpaceWidth) &&
        y < int32_t(kSpaceHeight)) {
        switch (cursorMode) {
        case kPlainPointer:
            plainClick();
            break;
        case kDestination:
            destinationClick();
            break;
        case kTarget:
            targetClick();
            break;
        default:
            break;
        }
        // The latch changes after the handlers, which therefore see the state of the frame before.
        // With just one button down neither branch applies and the latch keeps its value, covering
        // an uneven release.
        if ((heldButtons & 3u) == 3u)
            bothButtonsHeld = 1;
        else if ((heldButtons & 3u) == 0)
            bothButtonsHeld = 0;
    }
}

void cMousep::movePointer() {
    mousex& mouse = mousex::global();
    mouse.move(frameDx, frameDy);
    // Without a render context or a size the pointer stays where it is.
    const int32_t width = renderContext ? renderContext->getScreenWidth() : 0;
    const int32_t height = renderContext ? renderContext->getScreenHeight() : 0;
    if (width <= 0 || height <= 0)
        return;
    mouse.absoluteClamp = {0, 0, width, height};
    const float mx = mouse.bufferedMotion ? float(mouse.buffered.x) : float(mouse.pointerX);
    const float my = mouse.bufferedMotion ? float(mouse.buffered.y) : float(mouse.pointerY);
    // The size is read anew here instead of using scaleX and scaleY: 400 on a screen 800 wide
    // becomes 320.
    pointerX = mx * kSpaceWidth / float(width);
    pointerY = my * kSpaceHeight / float(height);
    pointerZ = 0.0f;
    // While a band is drawn outside the minimap the pointer stays one unit inside the space, x
    // from 1 to 639 and y from 1 to 479.
    if (cMouse3d::bandShown && !overMinimap()) {
        pointerX = std::fmin(std::fmax(pointerX, 1.0f), kSpaceWidth - 1.0f);
        pointerY = std::fmin(std::fmax(pointerY, 1.0f), kSpaceHeight - 1.0f);
    }
    moveCursorTo(pointerX, pointerY);
}

int32_t cMousep::getX() {
    // A negative position answers -1. A plain cast would turn -0.5 into 0, which is a valid
    // column.
    return pointerX < 0.0f ? -1 : int32_t(pointerX);
}

int32_t cMousep::getY() {
    return pointerY < 0.0f ? -1 : int32_t(pointerY);
}

int32_t cMousep::getZ() {
    return pointerZ < 0.0f ? -1 : int32_t(pointerZ);
}

bool cMousep::isOnMap(const objpos& position) {
    if (!the3dEngine)
        return false;
    // The extent is the cell count times the cell scale: 128 cells at scale 2 reach to 256. The
    // border itself does not count as on the map, and without an engine no point does.
    const float extentX = float(the3dEngine->gridSize[0]) * the3dEngine->mapScale.x;
    const float extentZ = float(the3dEngine->gridSize[2]) * the3dEngine->mapScale.z;
    return position.x > 0.0f && position.z > 0.0f && position.x < extentX && position.z < extentZ;
}

bool cMousep::isBlockedFor(int32_t cellX, int32_t cellZ, int32_t groundClass) {
    // Outside 0..255 the cell word reads blocked.
    if (cellX < 0 || cellX > 255 || cellZ < 0 || cellZ > 255)
        return true;
    // The low byte holds the slope. A limit equal to the slope still passes: with 20 a cell of
    // slope 20 is open and one of 21 is blocked. The blocked bit then refuses a cell whatever its
    // slope.
    const int32_t slope = int32_t(attributeMap::getSecondary(cellX, cellZ) & 0xFF);
    return groundClass < slope || (attributeMap::getCell(cellX, cellZ) & attributeMap::kBlocked);
}

void cMousep::setMousePosition(int32_t x, int32_t y) {
    mousex::global().set_absolute(x, y, 0);
}

// Word 0 is the click state, word 1 the held buttons, and other words read as 0.
uint32_t cMousep::getButtonWord(int word) const {
    if (word == 0)
        return clickFlags;
    if (word == 1)
        return heldButtons;
    return 0;
}

uint32_t cMousep::getButtons() {
    return heldButtons & 3u;
}

void cMousep::move(int32_t x, int32_t y) {
    pointerX = float(x);
    pointerY = float(y);
    // The arguments are in the 640x480 space and the mouse works in device pixels, so the scale is
    // divided out: 320 at a factor of 0.5 sets the mouse to 640.
    setMousePosition(int32_t(float(x) / scaleX), int32_t(float(y) / scaleY));
    if (activePointer)
        activePointer->moveCursorTo(pointerX, pointerY);
}

// ---- The cursor's mode and code ----

int32_t cMousep::canAttackObject(commandObj* unit, commandObj* target, int32_t weapon) {
    // The answer is a target code for targetClick(): 1 attacks, 2 is refused and 3 captures.
    if (!unit || !target)
        return 2;
    // A robot captures a unit of type 10 to 31 owned by player 0 instead of shooting at it. An
    // ownerless one does not qualify.
    if (isRobot(unit->objType) && target->objType >= 10 && target->objType <= 31 && target->owner &&
        target->owner->getPlayerNumber() == 0) {
        const heroInfo* hero = unit->heroIndex >= 0 ? heroInfo::get(unit->heroIndex) : nullptr;
        // A unit without a hero record may capture, and so may a hero whose flag is set. A hero
        // with flag 0 goes on to the ordinary attack test.
        if (!hero || hero->flag != 0)
            return 3;
    }
    // canAttack() takes the weapon by address, so it gets a copy.
    OBJ_TYPE w = weapon;
    if (!canAttack(unit, target, &w, nullptr, nullptr))
        return 2;
    const int32_t type = unit->objType;
    // Units other than buildings pass without a distance test, as do types 46 and 40. The
    // remaining buildings must have the target in range now.
    if (type == 46 || type == 40 || !isBuilding(unit))
        return 1;
    if (unit->state != kDyingState && distanceToTarget(unit, target->updatePosition(), nullptr))
        return 1;
    return 2;
}

int32_t cMousep::canAttackGround(commandObj* unit, int32_t weapon) {
    const objpos at = pickedPointOf(*this);
    OBJ_TYPE w = weapon;
    if (!unit || !canShootAt(unit, at, &w) || unit->state == kDyingState)
        return 2;
    const int32_t type = unit->objType;
    // For these types a point they can shoot at is not enough: it must also pass the visibility
    // test.
    if ((type == 18 || type == 19 || isPlane(type)) && !teleporter::canSeeDestination(unit, at))
        return 2;
    return 1;
}

int32_t cMousep::buildingTarget(commandObj* building, int32_t weapon) {
    // With an object under the pointer the answer is 0, which updateCursorState() turns into the
    // plain pointer, so a click there gives no attack order.
    if (objectUnderPointer())
        return 0;
    const objpos at = pickedPointOf(*this);
    OBJ_TYPE w = weapon;
    if (!building || !canShootAt(building, at, &w) || building->state == kDyingState)
        return 2;
    if (building->objType == 38 && !teleporter::canSeeDestination(building, at))
        return 2;
    return 1;
}

// The rules run in order. Rules 1, 2, 3 and 5 return at once, while 4 and 6 to 9 build up one code
// between them, so moving a rule changes which one wins.
int32_t cMousep::setDestState(commandObj* unit, int32_t weapon, const objpos& at) {
    // 1. No unit.
    if (!unit) {
        trace("cMousep::setDestState() called - no unit selected !!!!!!!!!!!!!!!");
        return 0;
    }
    // 2. Pick-ups and mission objects under the pointer.
    if (game_object* other = firstOtherPick(); other && !carriesMissionObject(unit)) {
        const int32_t type = other->objType;
        // A pick-up answers 7 for any unit that gets here, a terrain feature for all but the
        // engineer. destinationMode() later turns the feature's 7 into an attack or a refusal.
        if (isPickup(type) || (!isMissionObject(type) && unit->objType != kEngineer))
            return 7;
        if (isMissionObject(type) && isRobot(unit->objType) && powerup::isAvailable(other))
            return 7;
    }
    // 3. Rally mode.
    if (theJx.rallyMode)
        return 15;
    // 4. Reachability.
    const bool building = isBuilding(unit);
    // A unit without catalogue data gets limit 0 and reaches only cells of slope 0.
    const int32_t groundClass = unit->info ? int32_t(unit->info->maxGradient) : 0;
    int32_t code = 4;
    // Buildings start as unreachable because they do not move. A teleporter with cargo is tested
    // like a unit, since its unloading depends on the point.
    if (!building || (unit->objType == kTeleporter && unit->getCargoCount() > 0))
        code = isOnMap(at) && !isBlockedFor(cellOf(at.x), cellOf(at.z), groundClass) ? 3 : 4;
    // 5. A placement in progress.
    char valid = 0;
    // A placement settles the code before the object rules are tried: 1 lets the click place the
    // building, 2 makes destinationClick() use the click up.
    if (unit->estimateBuildCost(&valid))
        return valid ? 1 : 2;
    commandObj* under = objectUnderPointer();
    // 6. A building's footprint counts as reachable.
    bool footprint = false;
    // The flag is kept beside the code because objectRules() must still refuse unloading and
    // boarding there. On the click, destinationClick() looks for free space around such a cell.
    if (code == 4 && !building && isFootprintCell(at)) {
        code = 3;
        footprint = true;
    }
    // 7. What lies under the pointer.
    if (code == 3 || (code == 4 && under))
        code = objectRules(unit, weapon, at, code, under, footprint);
    // 8. Hovercraft and the like go where the ground test refuses.
    if (code == 4 && !building && !under && unit->objType >= 20 && unit->objType <= 24)
        code = 3;
    // 9.
    if (code == 3 && shiftHeld())
        code = 17;
    return code;
}

int32_t cMousep::destinationMode(commandObj* unit, int32_t weapon) {
    // Cleared first, so the flag of an earlier feature does not survive this decision.
    attackGroundAtPickup = 0;
    const int32_t code = setDestState(unit, weapon, pickedPointOf(*this));
    // A terrain feature under the pointer is attacked rather than fetched.
    if (code != 7 || !isFeatureUnderPointer())
        return code;
    const int32_t target = featureTargetCode(unit, weapon);
    attackGroundAtPickup = target == 1 ? 1 : 0;
    // The target code is returned negated because 1 and 2 already mean placements among the
    // destination codes. An attackable feature gives -1, which updateCursorState() turns back into
    // target code 1.
    return -target;
}

void cMousep::updateCursorState() {
    // 1. The end statistics and the command panel's own item take the pointer.
    const bool panelItem = theJx.panel && theJx.panel->isItemActive(0);
    if (GAME_STATE == GAME_END_STATS || panelItem) {
        // kKeepCursor holds the present cursor until the panel item is active and its menu is
        // closing. Any other code is reset straight away.
        if (destCode != kKeepCursor || (panelItem && popupMenu::isClosing())) {
            destCode = 0;
            if (cursorMode != kPlainPointer)
                setCursorForAction(kPlainPointer);
        }
        return;
    }
    // 2.
    commandObj* unit = commandObj::leadObject();
    // 3. Over the minimap the logic runs only with a radar.
    const bool onMinimap = getPanelUnderPointer() == kMinimapPanel || overMinimap();
    const bool mapDrag = mapImageDragged();
    // A drag that began on the map image counts neither as a panel under the pointer nor as a
    // dragged widget, so it does not force the plain pointer by itself.
    const int32_t panel = mapDrag ? 0 : getPanelUnderPointer();
    const bool dragged = !mapDrag && widgetDragged();
    bool plain = !unit || (panel != 0 && !overMinimap()) || cMouse3d::bandShown || dragged;
    if (onMinimap && !minimap::hasRadar)
        plain = true;
    // 4.
    if (plain) {
        cMouse3d::setPlacementMode(false);
        if (cursorMode != kPlainPointer)
            setCursorForAction(kPlainPointer);
        return;
    }
    // The lead unit's preview of the building it is to place, drawn at the pointer every frame
    // while it has a build job.
    bool allowed = false;
    unit->updatePlacementPreview(allowed);
    // 5.
    int32_t mode = kPlainPointer;
    int32_t code = 0;
    commandObj* target = obj_index_list::getObject(foreignHandle);
    const int32_t weapon = weaponOf(unit);
    if (weapon == 0) {
        // Without a weapon, only types 15, 46 and 40 are tested against a target. Other unarmed
        // units get a destination code even with a target under the pointer.
        if ((unit->objType == 15 || unit->objType == 46 || unit->objType == 40) && target) {
            code = canAttackObject(unit, target, weapon);
            mode = kTarget;
        } else {
            code = destinationMode(unit, weapon);
            mode = code != 0 ? kDestination : kPlainPointer;
        }
    } else if (!target || (target->objType == kFlag && isRobot(unit->objType))) {
        // A flag counts as no target for a robot, so the capture code 7 can be reached. With no
        // target a building aims at the ground by itself, a plane does so too, and other units
        // need Ctrl.
        if (isBuilding(unit)) {
            code = buildingTarget(unit, weapon);
            mode = code != 0 ? kTarget : kPlainPointer;
        } else if (ctrlHeld() || isPlane(unit->objType)) {
            code = canAttackGround(unit, weapon);
            mode = kTarget;
        } else {
            code = destinationMode(unit, weapon);
            mode = code != 0 ? kDestination : kPlainPointer;
        }
    } else {
        code = canAttackObject(unit, target, weapon);
        mode = kTarget;
        // A refused attack is tried again as a destination. Unlike the branches above, a code of 0
        // keeps the destination mode here, so the move cursor shows although the click gives no
        // order.
        if (code == 2) {
            code = destinationMode(unit, weapon);
            mode = kDestination;
        } else if (unit->objType == kEngineer && target->objType == kBridge) {
            // An engineer is refused on a bridge even though the attack test has just passed.
            code = 4;
            mode = kDestination;
        }
    }
    // A feature's attack comes back as a negative code.
    if (mode == kDestination && code < 0) {
        code = -code;
        mode = kTarget;
    }
    // 6.
    if (mode == kDestination) {
        // The mode is compared as well as the code, because both codes keep their last values in
        // other modes: returning with an unchanged code must still bring the cursor back.
        if (code != destCode || cursorMode != kDestination) {
            destCode = code;
            setCursorForAction(kDestination);
        }
    } else if (mode == kTarget) {
        if (code != targetCode || cursorMode != kTarget) {
            targetCode = code;
            setCursorForAction(kTarget);
        }
    } else if (cursorMode != kPlainPointer) {
        setCursorForAction(kPlainPointer);
    }
}
