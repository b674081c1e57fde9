// sob: the base of every mobile unit. Construction and destruction, the archive form, route
// requests, the order execution with its common tail, arrival, stopping, dying and the
// selection feedback.
#include "world/sob.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "ingame/keys.h"
#include "ingame/leadercam.h"
#include "ingame/overlays.h"
#include "ingame/userinterface.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/const_rob.h"
#include "world/apath.h"
#include "world/cargovehicle.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/dummypanel.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/tflag.h"

#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxpath.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

// Carries a mobile unit's orders out. executeOrder reads the packet at the head of the queue and
// turns it into a route, a combat call or a state; onPathEnd reads the head packet again to do
// what the journey was for. The route in path, the order queue and the state are shared by nearly
// all of it: a route is cancelled before it is replaced, and a handler that drops its order or
// stops the unit reports false so that the common tail is skipped. Targets are held as handles and
// looked up at each use, because they may be gone by then. Construction, destruction and loading
// keep the owner's counts and the ownership of the route and the radiation companion in order.
int32_t sob::memberCount = 0;

namespace {

constexpr int32_t kSpy = 7;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kLastRobot = 9;
constexpr int32_t kFirstVehicle = 10;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kLightTank = 11;
constexpr int32_t kHoverTank = 14;
constexpr int32_t kApc = 15;
constexpr int32_t kTransportHelicopter = 22;
constexpr int32_t kShipyard = 51;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kFlag = 138;

// Ships route over water only.
constexpr uint32_t kShipTerrain = 0xC0000001u;
// Either bit in a type's unitTypeBits is enough for startPathTo to take the ship's branch.
constexpr int32_t kShipTypeBits = 2 | 4;
// The request tag of a unit's searched route.
constexpr uint8_t kUnitRouteTag = 23;

// A flag counts as reached within this squared ground distance.
constexpr float kFlagReach = 4.0f;
// The wait an ORDER_GRAB_FLAG queues while the flag is busy.
constexpr int32_t kFlagWait = 3;
// The message log's lines for a flag taken from another player and any other.
constexpr int kFlagTakenFromPlayer = 240;
constexpr int kFlagTaken = 241;
constexpr int kReasonCaptured = 9;

// The shield a unit raises: size and maximum strength.
constexpr float kShieldSize = 2.0f;
constexpr float kShieldStrength = 150.0f;

// The key that kills what is selected (selection code 5).
constexpr int32_t kKillKey = 32;
constexpr uint32_t kWhite = 0xFFFFFF;

// Destinations within this of a cell's far side are pulled back for the light and hover tanks.
constexpr float kCellEdge = 0.1f;

// The owner's recon manager, when it has one.
aiReconManager* reconManagerOf(player* owner) {
    // The owner may be null and may lack either manager, so callers test the result and skip their
    // recon step without one.
    aiBoltOnManagerManager* boltOns = owner ? owner->getBoltOns() : nullptr;
    return boltOns ? boltOns->getReconManager() : nullptr;
}

// The scouts: spy, scout vehicle, mobile radar, scout helicopter.
bool isScout(int32_t type) {
    return type == kSpy || type == 16 || type == 17 || type == 20;
}

bool isRobot(int32_t type) {
    return type >= 1 && type <= kLastRobot;
}

bool isVehicle(int32_t type) {
    return type >= kFirstVehicle && type <= kLastUnit;
}

bool isBuildingOrFlag(int32_t type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == kFlag;
}

// The tanks' turrets overshoot a destination on a cell's far side: pull it toward the unit.
float pullFromCellEdge(float destination, float from) {
    // The fraction is the place within the cell for coordinates from 0 up; fmod keeps the sign of
    // a negative one.
    const float fraction = std::fmod(destination, 1.0f);
    // Going from 10 to 12.95, the fraction 0.95 is above 0.9, so the unit heads for 12.85.
    if (destination > from && fraction > 1.0f - kCellEdge)
        return destination - kCellEdge;
    // The same from the other side: going from 10 to 7.05, the fraction 0.05 is below 0.1, so the
    // unit heads for 7.15.
    if (destination < from && fraction < kCellEdge)
        return destination + kCellEdge;
    return destination;
}

// The shipyard's repair berths: the first, or the next when the draw says so.
bool findRepairBerth(commandObj* yard, objpos& out) {
    // On a false return out is left as it was, and executeReload relies on that: it ignores the
    // result and keeps the yard's own position as the destination.
    oxCNode* root = yard->getNode();
    if (!root)
        return false;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    oxCNode* first = walk.findFirst("d_repair*");
    if (!first)
        return false;
    oxCNode* chosen = first;
    // The draw is made before the search for a second berth, so a yard with a single berth uses
    // one number from gameRandom too. Adding or removing a draw here shifts the numbers that later
    // game decisions get.
    if (gameRandom.get(0.0f, 2.0f) > 1.0f)
        if (oxCNode* next = walk.findNext())
            chosen = next;
    const oxCVector3d& at = chosen->getPosition();
    out = objpos(at.x, at.y, at.z);
    return true;
}

// The route parameters field by field: their image in memory holds pointers. The route itself
// is not kept (a request copies the parameters, never a route).
void serializeRouteVehicle(poCArchive& archive, rfCVehicle& vehicle, bool loading) {
    // The parameters pass through locals in both directions: a save writes them out, a load
    // overwrites them and hands them to the vehicle only after the checks at the end.
    float speed = vehicle.getSpeed();
    float distance = vehicle.getDistance();
    rfCRoutePoint start = vehicle.getStartRoutePoint();
    rfCRoutePoint end = vehicle.getEndRoutePoint();
    uint32_t required = vehicle.getRequiredBitmask();
    uint32_t allowed = vehicle.getAllowedBitmask();
    int32_t maxGradient = vehicle.getMaxGradient();
    int32_t maxLateral = vehicle.getMaxLateral();
    float gradientMult = vehicle.getGradientMult();
    float buildingMult = vehicle.getBuildingMult();
    int32_t smoothing = vehicle.getSmoothing();
    // The order and the types of these calls are the archive format; save and load share them, so
    // a change here changes both.
    archive.serialize(speed, loading);
    archive.serialize(distance, loading);
    // The loop goes over pointers so that a load writes into start and end themselves and not into
    // copies.
    for (rfCRoutePoint* p : {&start, &end}) {
        int32_t layer = int32_t(p->layer);
        archive.serialize(p->x, loading);
        archive.serialize(p->z, loading);
        archive.serialize(layer, loading);
        if (loading && layer != RF_LAYER_GROUND && layer != RF_LAYER_BRIDGE)
            archive.fail("sob: route point layer %d", int(layer));
        // The layer is forced to one of the two known values even after a failure, so no other
        // number ends up in the enum.
        p->layer = rfLayer(layer == RF_LAYER_BRIDGE ? RF_LAYER_BRIDGE : RF_LAYER_GROUND);
    }
    archive.serialize(required, loading);
    archive.serialize(allowed, loading);
    archive.serialize(maxGradient, loading);
    archive.serialize(maxLateral, loading);
    archive.serialize(gradientMult, loading);
    archive.serialize(buildingMult, loading);
    archive.serialize(smoothing, loading);
    // A save ends here, and so does a failed load, which leaves the vehicle with the parameters it
    // had.
    if (!loading || archive.isFailed())
        return;
    const float values[] = {speed, distance, start.x,      start.z,
                            end.x, end.z,    gradientMult, buildingMult};
    // One infinite or NaN value rejects the whole set before the first setter runs, so the vehicle
    // is not left half changed.
    for (float v : values)
        if (!std::isfinite(v)) {
            archive.fail("sob: route parameter not a number");
            return;
        }
    vehicle.setSpeed(speed);
    vehicle.setDistance(distance);
    vehicle.setStartRoutePoint(start);
    vehicle.setEndRoutePoint(end);
    vehicle.setRequiredBitmask(required);
    vehicle.setAllowedBitmask(allowed);
    vehicle.setMaxGradient(maxGradient);
    vehicle.setMaxLateral(maxLateral);
    vehicle.setGradientMult(gradientMult);
    vehicle.setBuildingMult(buildingMult);
    vehicle.setSmoothing(smoothing);
}

} // namespace

// ---- construction and destruction ------------------------------------------------------------

sob::sob(player* newOwner, int t) : commandObj(newOwner, t) {
    // The command object's destruction takes the count back.
    if (owner && objType >= 1 && objType <= kLastUnit) {
        // Type 0 and types above 31 are not counted, and neither is a unit without an owner.
        owner->changeCommandCounts(objType, 1);
        // The class count is this class's own to take back: ~sob does so under the same
        // conditions, from the owner the unit has at that moment.
        if (info) {
            const int32_t unitClass = int32_t(info->getUnitClassType());
            owner->changeUnitClassCount(unitClass, 1);
            // Scales the health already set by the base: with a factor of 1.5, 100 becomes 150.
            health *= owner->getHealthFactor(unitClass);
        }
    }
    // The unit classes put their own gradient weight over this one.
    routeVehicle.setGradientMult(1.0f);
    routeVehicle.setBuildingMult(1.0f);
    theFormation.reset();
    cloakRecord = new ::cloak(this);
    cloakRecord->selfCloak = info && info->getCanCloak();
}

// Does none of the counting, health scaling or cloak set-up of the constructor above.
sob::sob() = default;

// With dyn set the destructor leaves at once: no route is cancelled, no count changed and no
// companion deleted.
sob::~sob() {
    if (dyn)
        return;
    apath::cancel(path);
    path = nullptr;
    // Needs owner and info still in place, as the class to take back is read from the type's
    // record.
    if (owner && info && objType >= 1 && objType <= kLastUnit)
        owner->changeUnitClassCount(int32_t(info->getUnitClassType()), -1);
    if (isSelected())
        deselect();
    delete radiation;
    radiation = nullptr;
}

// ---- saving and loading ----------------------------------------------------------------------

void sob::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    // The base's part comes first in the archive; what follows has to keep its order, since save
    // and load run through the same calls.
    commandObj::serialize(archive, loading);
    if (archive._isFirstSerialize("sob"))
        archive.serialize(memberCount, loading);

    // The value travels as a whole byte, and the mask cuts a loaded one down to its lowest bit.
    uint8_t spare = spareBit;
    archive.serialize(spare, loading);
    spareBit = spare & 1;
    archive.serialize(facing, loading);
    // Read into a local so that path does not point at a route the unit has not yet claimed; the
    // companion below is handled the same way.
    apath* route = path;
    archive.serialize(route, loading);
    oxCNode* own = getNode();
    // Only the fact that the node hung under the route's node is saved; the link itself is made
    // again at the end of a load.
    bool underPath =
        !loading && path && own && path->getPathNode() && own->getParent() == path->getPathNode();
    archive.serialize(underPath, loading);
    archive.serialize(spareRef1, loading);
    archive.serialize(spareRef2, loading);
    archive.serialize(orderPending, loading);
    serializeRouteVehicle(archive, routeVehicle, loading);
    ::radiation* companion = radiation;
    archive.serialize(companion, loading);
    archive.serialize(formationMove, loading);
    archive.serialize(moveTimer, loading);
    uint32_t blocked = uint32_t(blockedCount);
    archive.serialize(blocked, loading);
    blockedCount = int32_t(blocked);
    archive.serialize(lastFreePosition, loading);
    archive.serialize(pathTimer, loading);
    archive.serialize(serviceHandle, loading);
    archive.serialize(&homeBaseType, sizeof homeBaseType, 1, loading);
    archive.serialize(chasingTarget, loading);
    archive.serialize(awaitingBattalion, loading);
    archive.serialize(idleCountdown, loading);
    if (!loading)
        return;

    // The route and the companion are the unit's to delete once the whole unit is read.
    const bool claimed = !archive.isFailed() && archive.claim(route) && archive.claim(companion);
    // If the archive failed or either claim was refused, both pointers are cleared, so the
    // destructor does not cancel or delete something the unit does not own.
    if (!claimed) {
        path = nullptr;
        radiation = nullptr;
        return;
    }
    path = route;
    radiation = companion;
    // The route's node is read whole before the flag.
    own = getNode();
    if (underPath && path && own && path->getPathNode())
        own->relink(path->getPathNode());
}

// ---- routes ------------------------------------------------------------------------------------

void sob::startPathTo(const objpos& destination, bool unrestricted) {
    // Works on a copy, as the end point may be moved below. Whichever branch makes the route, the
    // unit ends up in GS_WAIT_FOR_PATH with its former attack and route given up.
    objpos to = destination;
    if (objType == kLightTank || objType == kHoverTank) {
        to.x = pullFromCellEdge(to.x, position.x);
        to.z = pullFromCellEdge(to.z, position.z);
    }
    combat->stopAttack();
    apath::cancel(path);
    path = nullptr;
    // The unrestricted form passes no terrain mask and no gradient limits, only the unit's route
    // parameters.
    if (unrestricted) {
        path = new apath(position, to, routeVehicle);
        setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
        return;
    }
    uint32_t terrain = 0;
    // A ship gets the fixed water mask in place of its own, and its destination is put at the
    // height of the water, or at 0 without an engine.
    if (info && (info->unitTypeBits & kShipTypeBits) != 0) {
        terrain = kShipTerrain;
        to.y = the3dEngine ? the3dEngine->waterHeight : 0.0f;
    } else {
        // The exclusive or flips the bits that colourMask has set: a bit in both masks comes out
        // clear, one in colourMask alone comes out set. For example 0110 with 0100 gives 0010.
        terrain = getCannotGoOn() ^ uint32_t(colourMask);
    }
    const int maxGradient = info ? info->maxGradient : 0;
    const int maxLateral = info ? info->maxLateral : 0;
    path = new apath(position, to, terrain, routeVehicle, maxGradient, maxLateral, false,
                     kUnitRouteTag, false);
    setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
}

// ---- orders --------------------------------------------------------------------------------------

void sob::dropOrder() {
    // Gives up the current order alone and leaves the rest of the queue, unlike stop(), which
    // empties it. Handlers that call this return false to keep finishOrder from running.
    orders.nextOrder(0);
    setState(GS_STAND, __FILE__, __LINE__);
}

// Runs when an order has been set going, not when it is accomplished; it clears what an earlier
// order of another kind may have left behind.
void sob::finishOrder(int32_t orderType) {
    chasingTarget = false;
    // ORDER_ATTACK_TFEAT is not among the exceptions, so it loses the attack-move aggression
    // although it shares its handler with ORDER_ATTACK.
    if (orderType != ORDER_ATTACK && orderType != ORDER_ATTACK_NME)
        combat->removeAggression(AGGRESSION_ATTACK_MOVE);
    // The carrier's handle must outlive the start of a boarding order; for other orders it is
    // stale.
    if (orderType != ORDER_BOARD)
        carrierHandle = 0;
}

// Cases that break go on to the common tail; cases that return 0 have dealt with the queue and the
// state themselves. The result is 0 either way.
int sob::executeOrder() {
    // Comes before the test for an empty queue, so the cargo of an idle carrier of this type is
    // served too.
    if (objType == kApc)
        forEachCargoCombat();
    if (!orders.head)
        return 0;
    orderPacket& order = orders.head->packet;
    // Copied, since handlers may change the queue that order refers into while the tail still
    // needs the type.
    const int32_t type = order.type;
    bool finished = true;
    switch (type) {
    case ORDER_MOVE:
        startPathTo(order.getPosition(), false);
        break;
    case ORDER_GRAB_FLAG:
        finished = executeGrabFlag(order);
        break;
    case ORDER_ATTACK:
    case ORDER_ATTACK_TFEAT:
        orderAttackPosition(&order);
        break;
    case ORDER_ATTACK_NME:
        order_attack_nme(&order);
        break;
    // stop() clears the queue with this order in it and resets the carrier handle, so there is
    // nothing for the tail to finish.
    case ORDER_STOP:
        stop();
        return 0;
    case ORDER_RELOAD:
        finished = executeReload(order);
        break;
    case ORDER_BOARD:
        boardCarrier(order.getInt(0));
        break;
    case ORDER_UNLOAD:
        executeUnload(order);
        break;
    case ORDER_UNLOAD_SINGLE:
        finished = executeUnloadSingle(order);
        break;
    case ORDER_CAPTURE: {
        // The target may have been destroyed or have changed hands since the order was given;
        // either way the order is dropped instead of started.
        commandObj* target = obj_index_list::getObject(order.getInt(0));
        if (target && target->owner != owner) {
            captureTarget(order.getInt(0));
        } else {
            dropOrder();
            finished = false;
        }
        break;
    }
    case ORDER_MOVE_UNRESTRICTED:
        startPathTo(order.getPosition(), true);
        break;
    // The stop() after the change of mount clears the whole queue, so orders waiting behind this
    // one are lost as well.
    case ORDER_SWITCH_WEAPON:
        combat->setWeaponMount(order.getInt(0), 0);
        stop();
        return 0;
    case ORDER_SHIELD:
        executeShield();
        return 0;
    case ORDER_CLOAK:
        if (cloakRecord)
            cloakRecord->setActive(!cloakRecord->active);
        // Only the queue moves on and the state stays, so toggling the cloak does not itself put
        // the unit into GS_STAND.
        orders.nextOrder(0);
        refreshCommandPanel();
        return 0;
    case ORDER_SETAGGRLEVEL:
        executeAggressionLevel(order.getInt(0));
        return 0;
    case ORDER_GUARD:
        guardHandle = order.getInt(0);
        break;
    case ORDER_AWAIT_ALL_CLEAR:
        setState(GS_AWAIT_ALL_CLEAR, __FILE__, __LINE__);
        break;
    case ORDER_ALL_CLEAR:
        executeAllClear();
        return 0;
    // onPathEnd queues this order when a unit sent by ORDER_RELOAD arrives at its building.
    case ORDER_RELOADREPAIR:
        setState(GS_RELOAD, __FILE__, __LINE__);
        break;
    default:
        trace("sob::executeOrder() - Order Not processed");
        return 0;
    }
    if (finished)
        finishOrder(type);
    return 0;
}

// The packet's integer 0 is the flag's handle. The cast gives null both for a flag that is gone
// and for an object of another kind, and the order is dropped in both cases.
bool sob::executeGrabFlag(orderPacket& order) {
    auto* flag = dynamic_cast<terrFlag*>(obj_index_list::getObject(order.getInt(0)));
    if (!flag) {
        dropOrder();
        return false;
    }
    // The grab order is not removed: the wait is added as an interrupt, and the grab can be tried
    // again after it.
    if (flag->isBusy()) {
        orderPacket wait(ORDER_AWAIT_ALL_CLEAR, kFlagWait);
        orders.add(wait, ORDER_ADD_INTERRUPT);
        return true;
    }
    const objpos approach = flag->getApproachPosition(this);
    // The approach point is kept in the packet behind the handle, which stays at index 0 because
    // arriveAtFlag reads it again.
    order.setPositionAt(1, approach);
    startPathTo(approach, false);
    return true;
}

bool sob::executeReload(orderPacket& order) {
    commandObj* building = obj_index_list::getObject(order.getInt(0));
    if (!building) {
        // A handle left over from an earlier visit must not remain when the building is gone.
        serviceHandle = 0;
        dropOrder();
        return false;
    }
    serviceHandle = order.getInt(0);
    // The building's own position is the fallback when no berth or free spot is found.
    objpos destination = building->position;
    if (building->objType == kShipyard) {
        findRepairBerth(building, destination);
    } else {
        // The search gets its own copy, so destination changes only if it succeeds.
        objpos spot = building->position;
        if (findFreeSpaceAround(this, spot, building, 0.0f, true, 1.0f, true, nullptr))
            destination = spot;
    }
    startPathTo(destination, false);
    return true;
}

void sob::executeUnload(orderPacket& order) {
    const objpos at = order.getPosition();
    // A position of exactly 0, 0, 0 stands for "unload where you are"; any other sends the unit
    // there through unloadAt.
    if (at.x != 0.0f || at.y != 0.0f || at.z != 0.0f) {
        unloadAt(at);
        return;
    }
    apath::cancel(path);
    path = nullptr;
    if (auto* holder = dynamic_cast<cargoVehicle*>(this))
        holder->unloading = true;
    setState(GS_UNLOAD, __FILE__, __LINE__);
}

bool sob::executeUnloadSingle(orderPacket& order) {
    // Anything that is not a vehicle and a carrier has nothing to unload; true lets the common
    // tail run.
    if (!isVehicle(objType) || !isCarrier())
        return true;
    // The transport helicopter can put out a single passenger only on the ground; in the air the
    // order is dropped, not kept for later.
    if (objType == kTransportHelicopter && !isOnGround()) {
        dropOrder();
        return false;
    }
    if (auto* holder = dynamic_cast<cargoVehicle*>(this))
        holder->unloadSingle(order.getInt(0));
    // stop() has already cleared the queue and the carrier handle, hence the false.
    stop();
    return false;
}

// One order serves as a switch: a raised shield is taken down, otherwise a new one is raised at
// full strength.
void sob::executeShield() {
    if (shield)
        removeShield();
    else
        addShield(kShieldSize, kShieldStrength);
    orders.nextOrder(0);
    refreshCommandPanel();
}

// Level 0 targets by itself without standing its ground, level 1 stands its ground without
// targeting, and level 2 does both. Any other level leaves the defaults alone but still uses up
// the order.
void sob::executeAggressionLevel(int32_t level) {
    switch (level) {
    case 0:
        combat->removeDefaultAggression(AGGRESSION_STAND_GROUND);
        combat->addDefaultAggression(AGGRESSION_AUTO_TARGET);
        break;
    case 1:
        combat->addDefaultAggression(AGGRESSION_STAND_GROUND);
        combat->removeDefaultAggression(AGGRESSION_AUTO_TARGET);
        break;
    case 2:
        combat->addDefaultAggression(AGGRESSION_STAND_GROUND | AGGRESSION_AUTO_TARGET);
        break;
    default:
        break;
    }
    // A unit inside a carrier gets the new defaults only; its current aggression is left as it is
    // while it rides.
    if (inCargo == 0)
        combat->resetAggression();
    orders.nextOrder(0);
}

void sob::executeAllClear() {
    // The all-clear itself goes first, so that what is counted next is the waits still queued
    // behind it.
    orders.nextOrder(0);
    if (orders.countOrders(ORDER_AWAIT_ALL_CLEAR, 0) > 0) {
        orders.nextOrder(ORDER_AWAIT_ALL_CLEAR);
        // Covers a unit still in the waiting state with no wait left in its queue, which would
        // otherwise stay there. A unit in another state is not disturbed.
        setState(GS_STAND, __FILE__, __LINE__);
    } else if (state == GS_AWAIT_ALL_CLEAR) {
        setState(GS_STAND, __FILE__, __LINE__);
    }
}

int sob::advanceOrderChain() {
    // A unit whose next order is a wait keeps its state; the queue itself is not advanced here.
    if (!orders.head || orders.head->packet.type != ORDER_AWAIT_ALL_CLEAR)
        setState(GS_STAND, __FILE__, __LINE__);
    return 0;
}

// ---- arrival ---------------------------------------------------------------------------------

bool sob::onPathEnd() {
    // An active patrol has the time of each arrival noted, but moves to its next waypoint only
    // once it has started.
    if (patrolLink && patrolLink->path && patrolLink->path->isActive()) {
        patrolLink->lastStepTime = uint32_t(gameClock.getTime());
        if (patrolLink->started)
            patrolLink->nextWaypoint(-1);
    }
    notifyHeroAlightBlocks();
    if (isScout(objType))
        if (aiReconManager* recon = reconManagerOf(owner))
            recon->recordUnitLost(this);
    if (orders.head) {
        orderPacket& order = orders.head->packet;
        if (order.type == ORDER_GRAB_FLAG) {
            arriveAtFlag(order);
        } else if (order.type == ORDER_RELOAD) {
            // The reload order is removed before its follow-up goes in; left behind it, it would
            // send the unit to the building again after the repair. The reference order must not
            // be used from here on.
            orders.nextOrder(0);
            orders.add(orderPacket(ORDER_RELOADREPAIR), ORDER_ADD_INTERRUPT);
            setState(GS_STAND, __FILE__, __LINE__);
            // True is returned for this case alone. It skips the joining of a battalion and leaves
            // formationMove as it is.
            return true;
        }
    }
    joinBattalionOnArrival();
    setState(GS_STAND, __FILE__, __LINE__);
    formationMove = false;
    return false;
}

void sob::arriveAtFlag(orderPacket& order) {
    auto* flag = dynamic_cast<terrFlag*>(obj_index_list::getObject(order.getInt(0)));
    // The limit is a squared distance, so 4 means 2 units on the ground: offsets of 1.5 and 1 give
    // 3.25 and count, 2 and 1 give 5 and do not.
    if (!flag || position.distanceSquaredXZ(flag->position) > kFlagReach)
        return;
    // The lambda lets the early returns leave the capture alone, while the battalion's clean-up
    // below still runs.
    [&] {
        territory* land = flag->getTerritory();
        if (!land)
            return;
        // A flag of the unit's own side is passed over only when its capture is complete; an
        // unfinished one goes through changeOwner again.
        const bool ours = land->currentFlag && land->currentFlag->owner == owner;
        if (ours && land->isCaptureComplete())
            return;
        // Read before changeOwner, which may alter the very owner this asks about.
        const bool fromPlayer = land->currentFlag && land->currentFlag->owner &&
                                land->currentFlag->owner->getKind() != 0;
        land->changeOwner(owner, kReasonCaptured, true);
        if (!owner)
            return;
        owner->getMessageLog().postUnitMessage(fromPlayer ? kFlagTakenFromPlayer : kFlagTaken, this,
                                               0, 0);
        // The flag is taken, so a capture still requested for it would send others for nothing.
        if (aiResourceManager* manager = owner->getResourceManager();
            manager && manager->isFlagCaptureRequested(flag))
            manager->cancelFlagCapture(flag);
    }();
    // The battalion that came to capture the flag is done.
    ::battalion* group = battalion && battalion->active ? battalion->owner : nullptr;
    // Only a battalion whose task is this very flag is disbanded, and the owner's null battalion
    // is exempt whatever its task says.
    if (owner && group && group != owner->getNullBattalion() &&
        group->action == AP_ACTION_CAPTURE && group->kind == AP_CTYPE_FLAG &&
        group->targetHandle == flag->handleRecord.handle)
        owner->removeBattalion(group, false);
}

void sob::joinBattalionOnArrival() {
    if (awaitingBattalion && owner && owner->getResourceManager()) {
        // It leaves the battalion (or pool) it had before the owner places it.
        if (battalion && battalion->active)
            battalion->removeMember(this);
        // Cleared even when the membership was inactive and nothing was removed, so the owner
        // places a unit without a battalion.
        battalion = nullptr;
        // A construction robot that finds no place is reported to the resource manager; other
        // types are not.
        if (!owner->assignToBattalion(this) && objType == kConstructionRobot)
            owner->getResourceManager()->noteUnitLost();
    }
    // Reset even without an owner or manager: the unit tries this at one arrival, not at each.
    awaitingBattalion = false;
}

// ---- stopping and dying --------------------------------------------------------------------------

void sob::stop() {
    // Drops everything the unit was doing: boarding, route, attack and all queued orders, the
    // current one included.
    carrierHandle = 0;
    apath::cancel(path);
    path = nullptr;
    combat->stopAttack();
    orders.clear();
    setState(GS_STAND, __FILE__, __LINE__);
}

void sob::die(int cause) {
    // A unit already killed must not go through the death steps again.
    if (flags & kKilledFlag)
        return;
    if (cause == 4)
        pooledModel = 0;
    // Robots pass through GS_DYING; vehicles, and robots with cause 4, go straight to GS_DIE.
    const uint16_t next = isRobot(objType) && cause != 4 ? GS_DYING : GS_DIE;
    enterDeathState(next);
}

// Takes the unit out of all that still refers to it, namely the leader camera, selection, queued
// builds, orders and carrier, and sets the state last, when that is done.
void sob::enterDeathState(uint16_t deathState) {
    const int32_t handle = handleRecord.handle;
    leadercam::stopShowing(handle);
    if (isSelected()) {
        deselect();
    } else {
        deselect();
        // A unit that is not selected may still be waiting in the pending list, and its handle
        // must not be selected after its death.
        pendingSelectionList.removeAll(uint32_t(handle));
    }
    // The complement is computed as an int; the cast brings it back to the eight bits of the
    // flags.
    selection.flags &= uint8_t(~jxselect::kMarked);
    if (objType == kConstructionRobot)
        if (auto* robot = dynamic_cast<constRob*>(this))
            robot->cancelQueuedBuilds();
    orders.clearCancellingRequests();
    flags |= kDyingFlag;
    detachObjectEffects(this, 0);
    attachObjectEffects(this, 2);
    if (inCargo != 0) {
        if (commandObj* carrier = obj_index_list::getObject(inCargo))
            carrier->removeCargo(handle);
        // Cleared even when the carrier no longer exists, so no handle of it remains.
        inCargo = 0;
    }
    if (aiReconManager* recon = reconManagerOf(owner))
        recon->scanAround(this);
    setState(deathState, __FILE__, __LINE__);
}

void sob::irradiate() {
    // A unit has one companion at most, so further calls change nothing. It is given the unit's
    // handle, and ~sob deletes it.
    if (!radiation)
        radiation = new ::radiation(handleRecord.handle);
}

// ---- feedback ------------------------------------------------------------------------------------

void sob::drawRingsUnderPointer() {
    // The owner is needed for the rings' colour, so a unit without one shows none.
    if (hoverHandle == handleRecord.handle && owner)
        drawRangeRings(this, player::getColourWord(owner->getColourIndex()));
}

void sob::updateSelectionState() {
    switch (selection.updateState(this)) {
    case 2: {
        // The kill key and the stance toggle change the world outside the order messages:
        // a network game would fall out of step.
        if (combat::toggleAutoTarget && !networkGame) {
            // The current and the default aggression are flipped together, so a later reset to the
            // defaults does not bring the old stance back.
            combat->toggleAggression(AGGRESSION_AUTO_TARGET);
            combat->toggleDefaultAggression(AGGRESSION_AUTO_TARGET);
        }
        drawOverheadBars(this);
        // Handles of objects that are gone are removed from the front until the first entry
        // exists; those further back are left.
        while (selectionList.count > 0 && !obj_index_list::getObject(int32_t(selectionList[0])))
            selectionList.removeAt(0);
        // Only the first unit of the selection gets white rings; the others show rings in their
        // owner's colour, and only under the pointer.
        if (selectionList.count > 0 && int32_t(selectionList[0]) == handleRecord.handle) {
            drawRangeRings(this, kWhite);
            break;
        }
        drawRingsUnderPointer();
        break;
    }
    case 3:
        drawOverheadBars(this);
        drawRingsUnderPointer();
        break;
    case 4:
        drawHealthBar(this);
        break;
    case 5:
        drawOverheadBars(this);
        // A development key: only with the developer switch.
        if (!networkGame && theJx.keyboard && theJx.keyboard->isKeyDown(kKillKey) &&
            keys::developerKeys())
            kill(isBuildingOrFlag(objType) ? 2 : 0);
        break;
    default:
        break;
    }
    // Every case ends in a break, so the mark is cleared whatever the selection code was.
    nodeLink.onScreen = 0;
}

int sob::showTargetMarker() {
    // A handle of 0 means nothing is guarded; a guarded object that is gone gives null and draws
    // no line.
    commandObj* guarded = guardHandle ? obj_index_list::getObject(guardHandle) : nullptr;
    if (guarded && owner && owner == getLocalPlayer()) {
        const int32_t own = handleRecord.handle;
        // The line shows when either end, the guard or the guarded, is selected or under the
        // pointer.
        const bool shown = isSelected() || hoverHandle == own || guarded->isSelected() ||
                           hoverHandle == guarded->handleRecord.handle;
        if (shown) {
            objpos from = guarded->position;
            from.y += 0.25f;
            objpos to = position;
            // The model's position is preferred to the unit's own, which serves when there is no
            // node.
            if (oxCNode* n = getNode()) {
                const oxCVector3d& at = n->getPosition();
                to = objpos(at.x, at.y, at.z);
            }
            to.y += 0.5f;
            drawTargetLine(from, to);
        }
    }
    // Runs and gives the result whether or not a line was drawn, so no early return may be put
    // above it.
    return frameService();
}
