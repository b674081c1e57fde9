// The commands the local player gives to the selection. A command decides, object by object,
// whether and how it takes part and sends one lock-step order message for each; the unit carries
// the order out when the message reaches it on every machine. Everything here is local: nothing
// draws from the gameplay generator, and the shared formation is left reset.
#include "audio/voicelines.h"
#include "buildings/bridge.h"
#include "catalogue/objinfo.h"
#include "gui/gameoptions.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "ingame/persistcursor.h"
#include "oxnode.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/sob.h"

#include <cstdint>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr uint16_t kReplace = 0x20;
// The further order flag the queue reads on moves.
constexpr uint16_t kMoveFlag = 0x80;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kExplosivesExpert = 6;
constexpr int32_t kSpy = 7;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kDefenceTower = 40;
constexpr int32_t kBridge = 43;
constexpr int32_t kBunker = 46;
constexpr int32_t kFlag = 138;

commandObj* liveObject(uint32_t handle) {
    return obj_index_list::getObject(int32_t(handle));
}

int32_t handleOf(const commandObj* object) {
    return object ? object->handleRecord.handle : 0;
}

bool isBuildingOrFlag(const commandObj* object) {
    return objectInfo::isBuildingOrFlagType(object->objType);
}

bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}

bool isPlane(int32_t type) {
    return type == 25 || type == 26;
}

// The selection as it stood when the command began: a command may empty the lists mid-walk, and
// every later entry still gets its order.
std::vector<uint32_t> selectionAtStart() {
    const oxCList<uint32_t>& list = commandObj::selectionList;
    std::vector<uint32_t> handles;
    handles.reserve(size_t(list.count));
    for (int i = 0; i < list.count; ++i)
        handles.push_back(list[i]);
    return handles;
}

// 0 queues the order behind the unit's current ones: the local player's object with Shift held,
// or no object at all.
uint16_t replaceBitOf(const commandObj* object) {
    if (!object)
        return 0;
    const bool shift = theJx.keyboard && theJx.keyboard->isShiftDown();
    return object->owner == getLocalPlayer() && shift ? 0 : kReplace;
}

// The replace bit of the selection's first entry, dead or not.
uint16_t replaceBitOfHead() {
    const oxCList<uint32_t>& list = commandObj::selectionList;
    return replaceBitOf(list.count > 0 ? liveObject(list[0]) : nullptr);
}

bool deselectAfterOrder() {
    gameOptions* settings = cJx::getSettings();
    return settings && settings->getDeselectAfterOrder();
}

bool bothButtonsHeld() {
    return activePointer && activePointer->bothButtonsHeld != 0;
}

// The object leaves the selection (every entry of its handle).
void dropFromSelection(commandObj* object, uint32_t handle) {
    if (object)
        object->selection.deselectObject(object);
    commandObj::selectionList.removeAll(handle);
}

// Rule A: with the setting on and not both buttons held (and, where the command says so, an
// order that replaced the queue), the ordered objects move to the pending selection.
void clearAfterOrder(bool needsReplace, uint16_t replace) {
    if (!deselectAfterOrder() || bothButtonsHeld())
        return;
    if (needsReplace && replace != kReplace)
        return;
    oxCList<uint32_t>& pending = commandObj::pendingSelectionList;
    pending.count = 0;
    while (commandObj* head = commandObj::leadObject()) {
        const uint32_t handle = uint32_t(handleOf(head));
        dropFromSelection(head, handle);
        if (pending.find(handle) < 0)
            pending.add(handle);
    }
    commandObj::currentGroup = -1;
}

// Every selected object leaves the selection; the pending selection and the group stay.
void deselectEverything() {
    oxCList<uint32_t>& list = commandObj::selectionList;
    while (list.count > 0) {
        const uint32_t handle = list[0];
        dropFromSelection(liveObject(handle), handle);
        // A deselect that kept the handle at the head would stall the walk.
        if (list.count > 0 && list[0] == handle)
            list.removeAt(0);
    }
}

sob* asUnit(commandObj* object) {
    return object && !isBuildingOrFlag(object) ? dynamic_cast<sob*>(object) : nullptr;
}

// The formation's per-unit fields for a place of the unit's own.
void describeUnit(formation& f, commandObj* object) {
    f.member = nullptr;
    f.unit = dynamic_cast<sob*>(object);
    f.canGoOn = object->getCanGoOn();
    f.cannotGoOn = object->getCannotGoOn();
    f.unitRegion = regionNumberAt(object->updatePosition());
}

// A unit's ring around the target: from 1.05 x the minimum to 0.95 x the maximum range of its
// current weapon (3 to 6 without one); the search starts at the unit itself.
void describeRing(formation& f, commandObj* object) {
    describeUnit(f, object);
    float outer = 6.0f;
    float inner = 3.0f;
    combat* arms = object->combat;
    if (arms && arms->getWeaponType() != 0) {
        if (objectInfo* record = arms->weaponInfo()) {
            const int weapon = arms->getWeaponMount(0);
            outer = record->getTargetMaxRange(weapon) * 0.95f;
            inner = record->getTargetMinRange(weapon) * 1.05f;
        }
    }
    f.outerHalf = outer;
    f.outerSq = outer * outer;
    f.innerHalf = inner;
    f.innerSq = inner * inner;
    f.groupCentre = object->updatePosition();
}

// The mean position of the live units, their mean squared ground distance from it, and the mean
// position of those within that distance (the core the group keeps its shape around).
struct groupShape {
    objpos core;
    float spread = 0.0f;
};

groupShape shapeOf(const std::vector<commandObj*>& members) {
    groupShape shape;
    if (members.empty())
        return shape;
    const float n = float(members.size());
    objpos centre;
    for (commandObj* m : members) {
        const objpos& p = m->updatePosition();
        centre.x += p.x / n;
        centre.y += p.y / n;
        centre.z += p.z / n;
    }
    float spread = 0.0f;
    for (commandObj* m : members)
        spread += m->updatePosition().distanceSquaredXZ(centre) / n;
    objpos core;
    int inner = 0;
    for (commandObj* m : members) {
        const objpos& p = m->updatePosition();
        if (p.distanceSquaredXZ(centre) <= spread) {
            core.x += p.x;
            core.y += p.y;
            core.z += p.z;
            ++inner;
        }
    }
    if (inner >= 2) {
        core.x /= float(inner);
        core.y /= float(inner);
        core.z /= float(inner);
    } else {
        core = centre;
    }
    shape.core = core;
    shape.spread = spread;
    return shape;
}

std::vector<commandObj*> liveEntries(const std::vector<uint32_t>& handles) {
    std::vector<commandObj*> live;
    for (uint32_t h : handles)
        if (commandObj* o = liveObject(h))
            live.push_back(o);
    return live;
}

// The attack on a position (target null) or on an object, each unit in a ring around it.
void attackFromRing(const objpos& T, commandObj* target, bool allUnits, bool featureAttack) {
    const std::vector<uint32_t> entries = selectionAtStart();
    if (entries.empty())
        return;
    const bool onObject = target != nullptr;
    const int count = int(entries.size());
    sob::memberCount = count;
    commandObj* lead = commandObj::leadObject();
    formation& f = theFormation;
    f.ringMode = true;
    f.ringCentre = T;
    f.targetHandle = uint32_t(handleOf(target));
    f.ignoreGrid = true;
    f.targetRegion = regionNumberAt(T);

    commandObj* placed = nullptr;
    if (count > 1) {
        if (asUnit(lead)) {
            describeRing(f, lead);
            if (f.setFormationDestination())
                placed = lead;
        }
        for (int i = 0; !placed && i < count - 1; ++i) {
            commandObj* u = asUnit(liveObject(entries[size_t(i)]));
            if (!u)
                continue;
            describeRing(f, u);
            if (f.setFormationDestination())
                placed = u;
        }
        f.strict = true;
        f.gridCentre = objpos(T.x, 0.0f, T.z);
        int cx = 0;
        int cz = 0;
        if (placed && f.cellOf(f.result, cx, cz))
            f.grid[cx][cz] = 1;
        if (!placed)
            f.result = T;
    } else {
        commandObj* only = liveObject(entries[0]);
        if (asUnit(only) && !isPlane(only->objType)) {
            describeRing(f, only);
            if (!f.setFormationDestination()) {
                f.reset();
                return;
            }
            placed = only;
        } else {
            f.result = T;
        }
    }
    const objpos leadPlace = f.result;

    f.ignoreGrid = false;
    std::vector<objpos> helicopterPlaces;
    if (placed)
        helicopterPlaces.push_back(leadPlace);
    objpos lastPlace = T;
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u)
            continue;
        const int32_t type = u->objType;
        if (isPlane(type)) {
            if (!onObject) {
                if (u->isSelected()) {
                    u->selection.removeObject(u);
                } else {
                    u->selection.deselectObject(u);
                    commandObj::selectionList.removeAll(handle);
                    commandObj::pendingSelectionList.removeAll(handle);
                }
                commandObj::currentCommandHandle = 0;
                commandObj::selectionList.count = 0;
                commandObj::pendingSelectionList.count = 0;
                if (oxCNode* node = u->getNode())
                    node->clearOption(OX_NODE_RENDER_INFO);
            } else {
                commandObj::pendingSelectionList.removeAll(handle);
            }
        }
        if (!onObject) {
            if (!allUnits && !(u->combat && u->combat->getWeaponType() != 0))
                continue;
            if (featureAttack && (type == 6 || type == 7 || type == 8 || type == 18 || type == 19 ||
                                  type == 25 || type == 26 || type == 28 || type == 31))
                continue;
        } else {
            if (!canAttack(u, target, nullptr, nullptr, nullptr))
                continue;
            if (isBuildingOrFlag(u) && type != kBunker && type != kDefenceTower &&
                !hasLineOfFire(u, target, -1))
                continue;
        }
        const uint16_t flags = replaceBitOf(u);
        objpos place = T;
        if (isBuildingOrFlag(u)) {
            // An attack on an object keeps the last unit's place words for a building.
            place = onObject ? lastPlace : T;
        } else if (u == placed) {
            place = leadPlace;
            persistantCursor::markTarget(handleOf(u), handleOf(target));
        } else if (onObject && isHelicopter(type)) {
            sob* copter = dynamic_cast<sob*>(u);
            if (!copter ||
                !sob::findFiringSpotOnLine(copter, target, place, -1, helicopterPlaces.data(),
                                           int(helicopterPlaces.size())))
                continue;
            helicopterPlaces.push_back(place);
        } else {
            describeRing(f, u);
            f.candidate = leadPlace;
            if (!f.arrangeUnits())
                continue;
            place = f.candidate;
        }
        if (!isBuildingOrFlag(u))
            lastPlace = place;
        if (onObject)
            theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, u, flags, 0, T, place,
                                         0, handleOf(target));
        else
            theJx.orders.sendAttack(OM_SENDATTACK,
                                    featureAttack ? ORDER_ATTACK_TFEAT : ORDER_ATTACK, u, flags, T,
                                    T, place);
        u->setOrderPending(true);
    }
    if (placed && placed->owner && placed->owner == getLocalPlayer())
        playAcknowledge(placed, target);
    f.reset();
    clearAfterOrder(false, 0);
}

// A lay-mine or infect order: objects of the type go next to the target.
void sendNextToTarget(commandObj* target, int32_t takingType, uint8_t kind, int32_t orderType,
                      const char* failure) {
    if (!target)
        return;
    const std::vector<uint32_t> entries = selectionAtStart();
    const uint16_t replace = replaceBitOfHead();
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u || u->objType != takingType)
            continue;
        u->setOrderPending(true);
        objpos p = target->updatePosition();
        sob* mover = dynamic_cast<sob*>(u);
        if (!mover || !sob::recalculateMoveXYZ(mover, p, target, sob::kLocalSearch)) {
            trace("%s", failure);
            continue;
        }
        theJx.orders.sendPositionOrder(kind, orderType, u, replace, handleOf(target), p);
    }
    clearAfterOrder(true, replace);
}

} // namespace

int commandObj::forEachSelected(const std::function<void(commandObj*)>& function) {
    int count = 0;
    for (uint32_t handle : selectionAtStart()) {
        if (commandObj* object = liveObject(handle)) {
            ++count;
            if (function)
                function(object);
        }
    }
    return count;
}

void sob::moveSelection(const objpos& destination, int moveMode) {
    const std::vector<uint32_t> entries = selectionAtStart();
    if (entries.empty())
        return;
    commandObj* lead = leadObject();
    if (!lead)
        return;
    uint16_t replace = replaceBitOf(lead);
    bool buildModeDone = false;
    if (lead->objType == kConstructionRobot && lead->isPlacingBuilding()) {
        replace = 0;
        sob* robot = dynamic_cast<sob*>(lead);
        buildModeDone = robot && robot->isBuildModeDone();
    }
    const int count = selectionList.count;
    formation& f = theFormation;
    memberCount = count - 1;
    f.ringMode = false;
    f.targetHandle = 0;
    f.spread = 0.0f;
    f.destRegion = regionNumberAt(destination);
    if (count > 1) {
        const groupShape shape = shapeOf(liveEntries(entries));
        f.spread = shape.spread;
        f.destination = destination;
        f.groupCentre = shape.core;
        f.strict = false;
        f.gridCentre = destination;
    }
    // The owner's counts for a build job change when the build move is carried out, on every
    // machine; changing them here would do it on this one only.
    const int32_t buildJob = lead->getBuildJob();
    const objpos site = activePointer ? activePointer->orderPosition : objpos();
    const int32_t rotation = activePointer ? activePointer->buildingRotation : 0;
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u || isBuildingOrFlag(u))
            continue;
        if (buildJob != 0 && u->objType != kConstructionRobot)
            continue;
        u->setOrderPending(true);
        objpos place = destination;
        if (buildJob != 0 &&
            objectInfo::getUnitClassOf(u->objType) == objectInfo::UNIT_CLASS_CONSTRUCTION) {
            objpos wanted = site;
            if (!building::findConstructionSpaceAroundBuilding(dynamic_cast<sob*>(u), buildJob,
                                                               wanted, place, float(rotation)))
                continue;
            if (gamePointer)
                gamePointer->addBuildingDest(u);
        } else if (!(memberCount == 0 && u == lead)) {
            describeUnit(f, u);
            f.candidate = destination;
            place = f.arrangeUnits() ? f.candidate : destination;
        }
        if (buildJob != 0) {
            theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, u, uint16_t(replace | kMoveFlag),
                                  buildJob, place, site, site, handleOf(lead), buildJob, 2,
                                  moveMode, rotation);
            persistantCursor::markPosition(place, 0);
        } else {
            theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, u, uint16_t(replace | kMoveFlag), 0,
                                  place, site, destination, 0, handleOf(u), 1, moveMode, 0);
            persistantCursor::markTarget(handleOf(u), 0);
        }
    }
    // Rule M: a move that replaced the queues (or ended a build mode) clears the selection when
    // the setting asks or a building was placed.
    if ((replace == kReplace || buildModeDone) && (deselectAfterOrder() || buildJob != 0))
        deselectEverything();
    f.reset();
}

void sob::sendGrabFlagOrder() {
    commandObj* flag = obj_index_list::getObject(hoverHandle);
    if (!flag || flag->objType != kFlag)
        return;
    const objpos at = flag->updatePosition();
    const std::vector<uint32_t> entries = selectionAtStart();
    commandObj* lead = leadObject();
    if (!lead)
        return;
    const uint16_t replace = replaceBitOf(lead);
    const int count = selectionList.count;
    formation& f = theFormation;
    memberCount = count - 1;
    f.ringMode = false;
    if (count > 1) {
        f.groupCentre = lead->updatePosition();
        f.strict = false;
        f.gridCentre = at;
    }
    f.destRegion = regionNumberAt(at);
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u || isBuildingOrFlag(u))
            continue;
        u->setOrderPending(true);
        if (u == lead) {
            theJx.orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, u,
                                         uint16_t(replace | kMoveFlag), flag);
            continue;
        }
        describeUnit(f, u);
        f.candidate = at;
        if (!f.arrangeUnits())
            continue;
        const objpos place = f.candidate;
        theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, u, replace, 0, place, place, place, 0,
                              handleOf(u), 1, 0, 0);
    }
    clearAfterOrder(true, replace);
    f.reset();
}

void sob::orderSelectionAt(const objpos& position, bool allUnits, bool featureAttack) {
    attackFromRing(position, nullptr, allUnits, featureAttack);
}

void sob::orderSelectionOn(commandObj* target) {
    if (!target)
        return;
    attackFromRing(target->updatePosition(), target, false, false);
}

void sob::sendRepairOrder(commandObj* object) {
    if (!object)
        return;
    const std::vector<uint32_t> entries = selectionAtStart();
    const uint16_t replace = replaceBitOfHead();
    const objpos at = object->updatePosition();
    commandObj* lead = leadObject();
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u || isBuildingOrFlag(u))
            continue;
        commandObj* toRepair = object;
        game_object* toDisarm = object;
        if (u != lead && !u->canRepair(&toRepair) && !u->canDisarm(&toDisarm))
            continue;
        u->setOrderPending(true);
        sob* mover = dynamic_cast<sob*>(u);
        objpos place = at;
        // A bridge is repaired from the segment the pointer picked, when it picked one.
        objpos repairPoint;
        const int32_t repairIndex =
            object->objType == kBridge ? bridge::getRepairPoint(object, repairPoint) : -1;
        if (u != object) {
            if (object->objType == kBridge && repairIndex >= 0) {
                place = repairPoint;
            } else if (object->objType == kBridge) {
                if (!mover || !recalculateMoveXYZ(mover, place, object, kLocalSearch)) {
                    trace("sob::sendRepairOrder() - couldn't find a space around building to "
                          "move to !");
                    continue;
                }
            } else if (isBuildingOrFlag(object)) {
                place = u->updatePosition();
                if (u->distanceTo(object) > 1.0f &&
                    !findSpaceAroundNode(object->getNode(), mover, at, place)) {
                    trace("sob::sendRepairOrder() - couldn't find space to repair from!");
                    continue;
                }
            } else if (u->updatePosition().distanceSquaredXZ(at) > 9.0f) {
                if (!mover || !recalculateMoveXYZ(mover, place, object, kLocalSearch)) {
                    trace("sob::sendRepairOrder() - couldn't find a space around building to "
                          "move to !");
                    continue;
                }
            } else {
                place = u->updatePosition();
            }
        }
        if (object->objType == kBridge)
            theJx.orders.sendRepairBridge(OM_ORDER_REPAIR_BRIDGE, ORDER_REPAIR_BRIDGE, u, replace,
                                          handleOf(object), place, repairIndex);
        else
            theJx.orders.sendPositionOrder(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, u,
                                           replace, handleOf(object), place);
        if (u == lead)
            persistantCursor::markTarget(handleOf(u), handleOf(object));
    }
    clearAfterOrder(true, replace);
}

void sob::sendLayMineOrder(commandObj* object) {
    // The mine is laid through an attack order on the object.
    sendNextToTarget(object, kExplosivesExpert, OM_SENDLAYMINE, ORDER_ATTACK_NME,
                     "sob::sendLayMineOrder() - couldn't find a space around building to move "
                     "to !");
}

void sob::sendInfectOrder(commandObj* object) {
    sendNextToTarget(object, kSpy, OM_SENDINFECT, ORDER_INFECT,
                     "sob::sendInfectOrder() - couldn't find a space around building to move to "
                     "!");
}

void sob::sendReloadOrder() {
    commandObj* base = obj_index_list::getObject(hoverHandle);
    if (!base)
        return;
    const std::vector<uint32_t> entries = selectionAtStart();
    const uint16_t replace = replaceBitOfHead();
    commandObj* lead = leadObject();
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u || u == base)
            continue;
        const auto cls = objectInfo::getUnitClassOf(u->objType);
        const bool rearm = !u->isAmmoFull() && u->getHomeBaseType() == base->objType;
        const bool mend =
            (cls == objectInfo::UNIT_CLASS_SEA || cls == objectInfo::UNIT_CLASS_AIR) &&
            u->health < u->getMaxHealth() && !isPlane(u->objType);
        if (u == lead || rearm || mend)
            theJx.orders.sendTargetOrder(OM_RELOAD, ORDER_RELOAD, u, replace, base);
    }
    clearAfterOrder(true, replace);
}

void sob::sendBoardOrder() {
    commandObj* carrier = obj_index_list::getObject(hoverHandle);
    if (!carrier)
        return;
    const std::vector<uint32_t> entries = selectionAtStart();
    const uint16_t replace = replaceBitOfHead();
    int room = carrier->getCargoSpace();
    int seats = carrier->getCargoLimit() - carrier->getCargoCount();
    commandObj* lead = leadObject();
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (!u || u == carrier)
            continue;
        if (u != lead && !carrier->canCarry(u))
            continue;
        const int size = objectInfo::getCargoSize(u->objType);
        if ((room >= size && seats > 0) || carrier->objType == kCommandCentre) {
            theJx.orders.sendTargetOrder(OM_BOARD, ORDER_BOARD, u, replace, carrier);
            room -= size;
            --seats;
        }
    }
    clearAfterOrder(true, replace);
}

void sob::sendUnloadOrder(const objpos& position) {
    const objpos none;
    for (uint32_t handle : selectionAtStart()) {
        commandObj* u = liveObject(handle);
        if (u && u->isCarrier())
            theJx.orders.sendMove(OM_UNLOAD, ORDER_UNLOAD, u, replaceBitOf(u), 0, position, none,
                                  none, 0, handleOf(u), 0, 0, 0);
    }
    clearAfterOrder(false, 0);
}

void sob::sendCaptureOrder() {
    commandObj* lead = leadObject();
    commandObj* object = obj_index_list::getObject(hoverHandle);
    if (!lead || !object)
        return;
    theJx.orders.sendTargetOrder(OM_CAPTURE, ORDER_CAPTURE, lead, replaceBitOf(lead), object);
    clearAfterOrder(false, 0);
}

void sob::sendReturnToBaseOrder() {
    commandObj* base = obj_index_list::getObject(hoverHandle);
    std::vector<uint32_t> replaced;
    for (uint32_t handle : selectionAtStart()) {
        commandObj* u = liveObject(handle);
        if (!u)
            continue;
        const uint16_t flags = replaceBitOf(u);
        theJx.orders.sendTargetOrder(OM_RETURN_TO_BASE, ORDER_RETURN_TO_BASE, u, flags, base);
        if (flags == kReplace)
            replaced.push_back(handle);
    }
    // Rule R: what was ordered with Shift held stays selected; the setting is not asked.
    for (uint32_t handle : replaced)
        dropFromSelection(liveObject(handle), handle);
}

void sob::sendStopAttackOrder() {
    for (uint32_t handle : selectionAtStart()) {
        commandObj* u = liveObject(handle);
        if (u && isBuildingOrFlag(u))
            theJx.orders.sendUnitOrder(OM_STOP_ATTACK, ORDER_STOP_ATTACK, u, kReplace);
    }
    clearAfterOrder(false, 0);
}

void sob::sendGoUpDownToSelection() {
    const std::vector<uint32_t> entries = selectionAtStart();
    commandObj* lead = leadObject();
    for (uint32_t handle : entries) {
        commandObj* u = liveObject(handle);
        if (u && (u == lead || isHelicopter(u->objType)))
            theJx.orders.sendUnitOrder(OM_UPDOWN, ORDER_GO_UPDOWN, u, kReplace);
    }
}

void sob::sendGuardOrder(commandObj* guarded) {
    for (uint32_t handle : selectionAtStart()) {
        commandObj* u = liveObject(handle);
        if (!u || u == guarded)
            continue;
        if (!guarded || objectInfo::canActOn(u->objType, guarded->objType))
            theJx.orders.sendOI(OM_OI, ORDER_GUARD, u, handleOf(guarded));
    }
    clearAfterOrder(false, 0);
}

void sob::sendOrderToSelection(int32_t weaponMode) {
    for (uint32_t handle : selectionAtStart()) {
        commandObj* u = liveObject(handle);
        if (u && u->objType == objType)
            theJx.orders.sendOI(OM_OI, ORDER_SWITCH_WEAPON, u, weaponMode);
    }
}

void sob::removeSelectedUnits() {
    // A kill on this machine alone would split a network game.
    if (isNetworkGame())
        return;
    oxCList<uint32_t>& list = selectionList;
    while (list.count > 0) {
        const uint32_t handle = list[0];
        if (commandObj* u = liveObject(handle)) {
            u->deselect();
            u->flags |= game_object::kDeadFlag;
        }
        if (list.count > 0 && list[0] == handle)
            list.removeAt(0);
    }
    // Rule D.
    if (!bothButtonsHeld()) {
        pendingSelectionList.count = 0;
        currentGroup = -1;
    }
}
