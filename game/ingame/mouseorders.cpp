// The pointer's click handlers (see mousep.h): a left click in the plain, destination or target
// mode becomes the selection's order. Nothing here changes a unit: every order is a lock-step
// message the order operations send and check again.
#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "ingame/minimap.h"
#include "ingame/minimapmenu.h"
#include "ingame/mousep.h"
#include "oxcolour.h"
#include "oxrendercontext.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/const_rob.h"
#include "units/cruiser.h"
#include "units/exexpert.h"
#include "units/wallposts.h"
#include "world/building.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/selectunit.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr int32_t kExplosivesExpert = 6, kSpy = 7, kConstructionRobot = 9, kCruiser = 28;
constexpr int32_t kFighter = 25, kBomber = 26, kBridge = 43;
constexpr int32_t kWallTower = 39;
// The flags of a plane's attack order.
constexpr uint16_t kPlaneAttackFlags = 32;

bool isPlane(int32_t type) {
    return type == kFighter || type == kBomber;
}

// Both ends count, so 32 and 70 are buildings and 31 and 71 are not. The bridge, 43, lies inside
// the range, which is why the spy's branch in targetClick() has to exclude it by name.
bool isBuildingType(int32_t type) {
    return type >= 32 && type <= 70;
}

commandObj* objectUnderPointer() {
    return obj_index_list::getObject(hoverHandle);
}

// The object a target click acts on: the attack candidate, else whatever is under the pointer.
commandObj* clickedTarget() {
    if (commandObj* foreign = obj_index_list::getObject(foreignHandle))
        return foreign;
    return objectUnderPointer();
}

// getGroundPoint() fills the point first and pick() then works on the same variable, so the
// earlier ground point stands wherever pick() leaves it alone.
objpos pickedPoint(cMousep& pointer) {
    objpos at;
    pointer.getGroundPoint(at);
    pointer.pick(at);
    return at;
}

bool footprintCell(const objpos& at) {
    // The floor comes before the cast because a cast alone rounds towards zero: -0.5 would land in
    // cell 0 instead of cell -1.
    return (attributeMap::getCell(int32_t(std::floor(at.x)), int32_t(std::floor(at.z))) &
            attributeMap::kObstacle) != 0;
}

// A computer player's manager hears of the order only where one machine decides alone: in a
// network game every machine must keep the same AI state.
aiResourceManager* managerToTell(commandObj* unit) {
    if (isNetworkGame() || !unit || !unit->owner)
        return nullptr;
    return unit->owner->getResourceManager();
}

bool leftClick() {
    return (cMousep::clickFlags & 1u) != 0;
}

// The click gave an order: the selection does not also take it as a selecting click.
void orderGiven() {
    theSelectUnit.clickArmed = 0;
}

} // namespace

void cMousep::plainClick() {
    // The latch is set by update() after the handlers have run and clears when both buttons are
    // up. Letting go of one button after the other therefore gives no stray click.
    if (bothButtonsHeld)
        clickFlags = 0;
    if (leftClick())
        minimapMenu::finishBand();
}

void cMousep::destinationClick() {
    if (bothButtonsHeld)
        clickFlags = 0;
    // Both buttons released together do not count as a left click either.
    if (!leftClick() || (releasedButtons & 3u) == 3u)
        return;
    commandObj* unit = commandObj::leadObject();
    if (!unit)
        return;
    commandObj* under = objectUnderPointer();
    switch (destCode) {
    case 1:
    case 3:
    case 17: {
        // A click on the lead unit itself leaves before orderGiven(), so it can still work as a
        // selecting click.
        if (under == unit)
            return;
        minimapMenu::finishBand();
        // On the minimap a selection with an area ends the click here, before orderGiven(), and no
        // move is sent.
        if (pointerOverMinimap && theSelectUnit.hasArea())
            return;
        orderGiven();
        if (unit->canBuildWalls())
            unit->setRepairTarget(nullptr);
        // A placement (code 1) goes to the stored orderPosition, while 3 and 17 pick the ground
        // anew.
        objpos target = destCode == 1 ? orderPosition : pickedPoint(*this);
        // The search runs only when the target cell is an obstacle. If it finds no room the click
        // gives no order, though the selecting click is already disarmed.
        if (footprintCell(target) &&
            !findFreeSpaceAround(unit, target, nullptr, 1.0f, false, 0.0f, false, nullptr))
            return;
        const int32_t job = unit->getBuildJob();
        if (unit->objType == kConstructionRobot && job == kWallTower) {
            // Only the low byte of the result is compared. A closed ring ends the click without a
            // move; other results go on to the common building path below.
            if (constRob* robot = dynamic_cast<constRob*>(unit);
                robot && (robot->addWallPost(orderPosition, 0) & 0xFF) == kWallRingClosed)
                return;
        }
        if (job != 0) {
            if (aiResourceManager* manager = managerToTell(unit))
                manager->noteBuildingOrdered(job);
            // With a build job, the switch stops the move even if no manager was told, as in a
            // network game. Without a job it is not consulted.
            if (aiOnSwitch)
                return;
        }
        sob::moveSelection(target, 0);
        break;
    }
    case 2:
    case 4:
    case kKeepCursor:
        // These codes have nothing to order, so the left click is just used up. orderGiven() is
        // not called and the selecting click stays armed.
        clickFlags &= ~1u;
        break;
    case 7: {
        if (under == unit)
            return;
        orderGiven();
        // A picked object takes precedence over a flag: the selection simply moves to where the
        // object lies.
        if (otherPicks.count > 0 && otherPicks[0]) {
            sob::moveSelection(otherPicks[0]->position, 0);
            break;
        }
        // With a manager, the capture is noted and the order is sent only while aiOnSwitch is off.
        // Without one, the order below goes out whatever the switch says.
        if (aiResourceManager* manager = managerToTell(unit)) {
            manager->noteFlagCaptureOrdered(terrFlag::hoveredFlag);
            if (!aiOnSwitch)
                sob::sendGrabFlagOrder();
            break;
        }
        sob::sendGrabFlagOrder();
        break;
    }
    case 10:
        orderGiven();
        sob::sendReloadOrder();
        break;
    case 11:
        orderGiven();
        sob::sendBoardOrder();
        break;
    case 12:
        orderGiven();
        sob::sendUnloadOrder(pickedPoint(*this));
        break;
    case 13:
        orderGiven();
        sob::sendRepairOrder(under);
        break;
    case 15:
        orderGiven();
        building::setRallyPointForSelection(pickedPoint(*this));
        // The mode lasts for one click. Left set, setDestState() would keep answering 15 and the
        // next click would set another rally point.
        theJx.rallyMode = 0;
        break;
    case 16:
        orderGiven();
        sob::sendGuardOrder(under);
        theJx.guardMode = 0;
        break;
    default:
        break;
    }
}

void cMousep::tintAttackCursor(commandObj* unit) {
    if (!renderContext || !unit)
        return;
    // Types 46 and 40 skip the distance test and show the in-range colour wherever the pointer is.
    bool reaches = unit->objType == 46 || unit->objType == 40;
    if (!reaches) {
        commandObj* target = clickedTarget();
        const objpos at = target ? target->updatePosition() : pickedPoint(*this);
        reaches = distanceToTarget(unit, at, nullptr);
    }
    renderContext->setCursorColour(reaches ? oxCColour(248, 54, 5, 255)
                                           : oxCColour(255, 255, 0, 255));
}

void cMousep::targetClick() {
    if (bothButtonsHeld)
        clickFlags = 0;
    commandObj* unit = commandObj::leadObject();
    // The tint comes before the click test, so the colour follows the pointer on frames without a
    // click.
    if (targetCode == 1)
        tintAttackCursor(unit);
    if (!leftClick() || !unit)
        return;
    switch (targetCode) {
    case 1: {
        orderGiven();
        const int32_t type = unit->objType;
        // The order of the tests matters. An explosives expert takes its own order even on a
        // bridge, while a spy or a plane pointing at a bridge falls to the bridge branch, which
        // orders at a position instead of at the object.
        if (commandObj* target = clickedTarget()) {
            if (type == kExplosivesExpert) {
                exexpert::sendObjectOrder(target);
            } else if (type == kSpy && isBuildingType(target->objType) &&
                       target->objType != kBridge) {
                sob::sendInfectOrder(target);
            } else if (target->objType == kBridge) {
                sob::orderSelectionAt(target->updatePosition(), true, false);
            } else if (isPlane(type)) {
                const objpos at = target->updatePosition();
                // Only the place where the target stood at the click is sent, not the target
                // itself.
                theJx.orders.sendAttack(OM_SENDATTACK, ORDER_ATTACK, unit, kPlaneAttackFlags, at,
                                        at, at);
            } else {
                sob::orderSelectionOn(target);
            }
            break;
        }
        objpos at = pickedPoint(*this);
        if (type == kExplosivesExpert) {
            exexpert::sendPositionOrder(at);
        } else if (type == kCruiser) {
            cruiser::sendPositionOrder(at);
        } else if (isPlane(type)) {
            theJx.orders.sendAttack(OM_SENDATTACK, ORDER_ATTACK, unit, kPlaneAttackFlags, at, at,
                                    at);
        } else {
            // destinationMode() sets this flag when the pointer is on a terrain feature that can
            // be attacked. The shot then goes to the feature's own position instead of the picked
            // ground.
            if (attackGroundAtPickup && otherPicks.count > 0 && otherPicks[0]) {
                at = otherPicks[0]->position;
                // The aim is 0.2 above the ground, so a ground height of 3.0 gives 3.2. Without an
                // engine the feature's own height is the base.
                at.y = (the3dEngine ? the3dEngine->getGroundHeight(at.x, at.z) : at.y) + 0.2f;
            } else {
                at.y += 0.01f;
            }
            sob::orderSelectionAt(at, false, attackGroundAtPickup != 0);
        }
        break;
    }
    case 2:
        clickFlags &= ~1u;
        break;
    case 3:
        orderGiven();
        sob::sendCaptureOrder();
        break;
    default:
        break;
    }
}
