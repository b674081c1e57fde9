// The transport manager: shared ride requests, the transport battalion's vehicles through
// pickup, boarding, travel and drop-off, the teleporter plan and trips, and the broken bridges on
// the wanted routes. Its orders go straight into the units' queues (no order messages).
#include "ai/transport.h"
#include "units/tranheli.h"

#include "ai/aiarchive.h"
#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <vector>

#include "oxlockstep.h"

namespace {

// These three numbers and the 9 below are object type values, passed to getTypeCount and to the
// weapon choice in tryTeleport, so they must stay in step with the catalogue's numbering.
constexpr int32_t kWeaponsFactory = 33;
constexpr int32_t kAirFactory = 34;
constexpr int32_t kRobotFactory = 35;
constexpr int32_t kDefaultTargetType = 9;
// Squared distances, compared with distanceSquaredXZ so no square root is needed: 400 is 20 units
// and 1225 is 35 units. kTeleportGather is a plain radius of 20 and must not be squared.
constexpr float kJoinDistanceSquared = 400.0f;
constexpr float kTeleportReachSquared = 1225.0f;
constexpr float kTeleportGather = 20.0f;
constexpr int32_t kTeleportPercent = 40;
constexpr int32_t kMaxApcsWanted = 7;
constexpr int32_t kMaxHelicoptersWanted = 3;

// The class is registered twice: here under its name, and below under its bolt-on kind with a
// function that supplies the owner.
poNDynCreate::factory<aiTransportManager> transportFactory("aiTransportManager");

aiBoltOnManager* makeTransportManager(aiBoltOnManagerManager* owner) {
    return new aiTransportManager(owner);
}
aiBoltOnManagerManager::registration transportClass(aiBoltOnManager::kTransport,
                                                    makeTransportManager);

// Handles are kept instead of pointers because a unit may die between calls. Look the object up
// again each time and test for null; handle 0 means no object.
commandObj* live(uint32_t handle) {
    return handle != 0 ? obj_index_list::getObject(int32_t(handle)) : nullptr;
}

// Aboard: the holder that took the unit in is named by its cargo mark. The carrier handle alone
// does not say so, as a unit on its way to board already names the carrier there.
bool insideCarrier(const commandObj* unit) {
    return live(uint32_t(unit->inCargo)) != nullptr;
}

int32_t techLevelOf(int32_t type) {
    return int32_t(objectInfo::getTechLevelOf(OBJ_TYPE(type)));
}

// Compares with the global maxTechLevel, whereas planTeleporter compares with the player's own
// tech level.
bool helicopterAllowed() {
    return techLevelOf(aiTransportManager::kHelicopter) <= maxTechLevel;
}

void queue(commandObj* unit, int32_t type, uint8_t flags) {
    unit->orders.add(orderPacket(type), flags);
}
void queueWord(commandObj* unit, int32_t type, int32_t word0, uint8_t flags) {
    unit->orders.add(orderPacket(type, word0), flags);
}
void queueMove(commandObj* vehicle, const objpos& to) {
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, to);
    if (vehicle->objType == aiTransportManager::kHelicopter)
        move.setInt(7, 2);
    vehicle->orders.add(move, 0);
}
void allClear(commandObj* unit) {
    queue(unit, ORDER_ALL_CLEAR, ORDER_ADD_IMMEDIATE);
}

// The position's whole cell; positions outside 0..255 are in no zone.
bool cellOf(const objpos& at, int& x, int& z) {
    // Written as a negated range test so that a NaN coordinate is rejected as well. 255.9 gives
    // cell 255, while 256.0 fails, which keeps the cell numbers within 0 to 255.
    if (!(at.x >= 0.0f && at.x < 256.0f && at.z >= 0.0f && at.z < 256.0f))
        return false;
    x = int(at.x);
    z = int(at.z);
    return true;
}

bool groundAccess(int32_t zone) {
    const oxCList<zoneInfo*>& zones = attributeMap::zones;
    // Zone 0 is what zoneOf gives for a position off the map, so it counts as having no ground
    // access, as does an index past the list or an empty entry.
    if (zone <= 0 || zone >= zones.count || !zones[zone])
        return false;
    return zones[zone]->water == 0;
}

} // namespace

aiTransportManager::aiTransportManager() = default;

aiTransportManager::aiTransportManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kTransport) {}

void aiTransportManager::restartTimer() {
    startTimer(1000);
}

// Gives 0 when the position lies outside the map, so callers can compare zones without a separate
// range check.
int32_t aiTransportManager::zoneOf(const objpos& position) {
    int x = 0, z = 0;
    return cellOf(position, x, z) ? int32_t(attributeMap::getZone(x, z)) : 0;
}

// ---- requests ----------------------------------------------------------------------------------

void aiTransportManager::strikePassenger(request& r, int32_t slot) {
    r.passengers[slot] = 0;
    r.boarding[slot] = false;
    --r.passengerCount;
}

void aiTransportManager::removePassenger(int32_t handle) {
    if (handle == 0)
        return;
    for (int32_t i = 0; i < kMaxRequests; ++i) {
        request& r = requests[i];
        if (!r.inUse)
            continue;
        for (int32_t slot = 0; slot < kMaxPassengers; ++slot) {
            if (r.passengers[slot] != uint32_t(handle))
                continue;
            // Read before the strike lowers the count. When the last rider goes the whole request
            // closes, which also frees its slot and makes any loaded vehicle unload.
            const bool last = r.passengerCount <= 1;
            strikePassenger(r, slot);
            if (last)
                closeRequest(i, false);
            // One match is enough, because requestTransport removes a unit from its old request
            // before giving it a new place.
            return;
        }
    }
}

void aiTransportManager::closeRequest(int32_t index, bool destroyed) {
    request& r = requests[index];
    // This guard makes a second close harmless; without it activeRequests would drop twice for one
    // request and no longer agree with countActive.
    if (!r.inUse)
        return;
    r.inUse = false;
    --activeRequests;
    // A destroyed vehicle gets no orders. Otherwise a vehicle with riders aboard is released from
    // its wait and told to unload, so nobody stays inside once the request is forgotten.
    if (!destroyed) {
        if (commandObj* vehicle = live(r.vehicle); vehicle && vehicle->getCargoCount() > 0) {
            allClear(vehicle);
            queue(vehicle, ORDER_UNLOAD, 0);
        }
    }
    // Copied out first, since assigning a fresh request wipes them along with everything else.
    const objpos pickup = r.pickup, dropOff = r.dropOff;
    const int32_t pickupZone = r.pickupZone, dropOffZone = r.dropOffZone;
    r = request();
    // The places and zones stay as they were: only the riders, the vehicle and the trips go.
    r.pickup = pickup;
    r.dropOff = dropOff;
    r.pickupZone = pickupZone;
    r.dropOffZone = dropOffZone;
}

bool aiTransportManager::requestTransport(uint32_t unit, const objpos& from, const objpos& to) {
    // A unit holds at most one ride, so a new request replaces its old one. If it was the only
    // rider there, that request closes and its slot can be used again below.
    removePassenger(int32_t(unit));
    const int32_t fromZone = zoneOf(from), toZone = zoneOf(to);
    for (request& r : requests) {
        // A unit shares a ride only while no vehicle is attached, when both zones match and both
        // ends lie under 20 units away. With a pickup at (25, 20), a unit at (10, 10) joins, as
        // 225 + 100 = 325 is below 400; one at (5, 20) does not, as its 400 is not below the
        // limit.
        if (!r.inUse || r.passengerCount < 1 || r.vehicleAttached || r.pickupZone != fromZone ||
            r.dropOffZone != toZone || r.pickup.distanceSquaredXZ(from) >= kJoinDistanceSquared ||
            r.dropOff.distanceSquaredXZ(to) >= kJoinDistanceSquared ||
            r.passengerCount >= kMaxPassengers)
            continue;
        for (int32_t slot = kMaxPassengers - 1; slot >= 0; --slot) {
            if (r.passengers[slot] != 0)
                continue;
            r.passengers[slot] = unit;
            r.boarding[slot] = false;
            ++r.passengerCount;
            return true;
        }
    }
    // Every slot is taken, so the unit gets no ride and the caller learns it from the false
    // result.
    if (activeRequests >= kMaxRequests) {
        poCArchive::poErr.ignore("!!!WARNING!!! MAX_AI_TRANSPORT_REQUESTS reached");
        return false;
    }
    for (request& r : requests) {
        if (r.inUse)
            continue;
        r = request();
        r.inUse = true;
        r.passengers[0] = unit;
        r.passengerCount = 1;
        r.pickup = from;
        r.dropOff = to;
        r.pickupZone = fromZone;
        r.dropOffZone = toZone;
        ++activeRequests;
        // Needed only for a new request: a unit that joins one has the same two zones, so the
        // route was already looked at.
        collectBrokenBridges(r);
        return true;
    }
    return false;
}

// Asks for a zone route and lists the bridges on it that have no health left. Each handle is
// listed once, however many requests need that bridge. Rides within one zone cross none and are
// left out.
void aiTransportManager::collectBrokenBridges(const request& r) {
    if (r.pickupZone == r.dropOffZone)
        return;
    oxCList<int32_t> path;
    bool broken = false;
    if (!attributeMap::findZonePath(r.pickupZone, r.dropOffZone, path, broken, false))
        return;
    for (int i = 0; i < path.count; ++i) {
        commandObj* bridge = live(uint32_t(path[i]));
        if (!bridge || bridge->health > 0.0f)
            continue;
        bool listed = false;
        for (int k = 0; k < brokenBridges.count && !listed; ++k)
            listed = brokenBridges[k] == uint32_t(path[i]);
        if (!listed)
            brokenBridges.add(uint32_t(path[i]));
    }
}

// The link runs from request to vehicle, so this search is how a vehicle's report finds its ride.
// Handle 0 never matches, or it would pick a request that has no vehicle yet.
int32_t aiTransportManager::requestOfVehicle(uint32_t handle) const {
    for (int32_t i = 0; i < kMaxRequests; ++i)
        if (requests[i].inUse && handle != 0 && requests[i].vehicle == handle)
            return i;
    return -1;
}

// ---- the run ------------------------------------------------------------------------------------

bool aiTransportManager::findParking(commandObj* vehicle, objpos& position) {
    // The transport helicopter needs its whole footprint clear, which only its own search knows.
    if (auto* heli = dynamic_cast<tranheli*>(vehicle))
        return heli->findLandingSpot(position);
    return findFreeSpaceAround(vehicle, position, nullptr, 2.0f, true, 1.0f, true, nullptr);
}

// Picks the type first, then an idle vehicle of that type. If none is free it may ask for one more
// to be built and returns null, so the request stays waiting and is tried again on a later process
// call.
commandObj* aiTransportManager::findVehicle(int32_t index) {
    request& r = requests[index];
    if (commandObj* vehicle = live(r.vehicle))
        return vehicle;
    int32_t type = kApc;
    // Five or more riders prefer a helicopter, but only if it is allowed. Four riders of cargo
    // size 1 between two ground zones get the APC.
    if (r.passengerCount >= 5 && helicopterAllowed())
        type = kHelicopter;
    // One rider of cargo size above 1 is enough to need the helicopter, whatever the number of
    // riders. Here the tech level is not asked; the check below returns null if the helicopter is
    // not allowed.
    for (uint32_t handle : r.passengers)
        if (commandObj* rider = live(handle);
            rider && objectInfo::getCargoSize(OBJ_TYPE(rider->objType)) > 1)
            type = kHelicopter;
    if (((!groundAccess(r.pickupZone) || !groundAccess(r.dropOffZone)) && helicopterAllowed()) ||
        type == kHelicopter) {
        type = kHelicopter;
        if (!helicopterAllowed())
            return nullptr;
    }
    if (!transportBattalion)
        return nullptr;
    for (battalionObject* m = transportBattalion->firstMember; m; m = m->next) {
        if (m->type != type)
            continue;
        commandObj* vehicle = m->unit();
        // Idle means an empty order queue and no request naming the vehicle. Both are tested,
        // since a vehicle could be without orders while still tied to a ride.
        if (!vehicle || vehicle->orders.count != 0 ||
            requestOfVehicle(uint32_t(vehicle->handleRecord.handle)) >= 0)
            continue;
        return vehicle;
    }
    const int32_t limit = type == kApc ? kMaxApcsWanted : kMaxHelicoptersWanted;
    player* p = transportBattalion->owner;
    aiResourceManager* resources = p ? p->getResourceManager() : nullptr;
    // Asks for one more only while the resource manager reports nothing for this type, so repeated
    // calls for a waiting request don't raise the wanted count each time.
    if (transportBattalion->getWanted(type) <= limit && resources &&
        resources->getUnitValue(type) == 0)
        transportBattalion->addUnitCount(type, 1);
    return nullptr;
}

void aiTransportManager::process(player* p) {
    // The first call only creates the battalion; requests are served from the next call on,
    // because findVehicle draws its vehicles from it.
    if (!transportBattalion) {
        transportBattalion = p->createBattalion(AP_ACTION_TRANSPORT, AP_CTYPE_TERR);
    } else {
        for (int32_t i = 0; i < kMaxRequests; ++i) {
            request& r = requests[i];
            if (!r.inUse || r.vehicleAttached)
                continue;
            // At most one waiting request is tried in a call, the one in the lowest slot. The
            // vehicle is attached only once a parking place is found; otherwise nothing is changed
            // and the next call tries again.
            if (commandObj* vehicle = findVehicle(i)) {
                if (findParking(vehicle, r.pickup)) {
                    queueMove(vehicle, r.pickup);
                    // The wait is queued behind the move, so the vehicle holds at the pickup until
                    // vehicleAwaitingAllClear lets it go.
                    queueWord(vehicle, ORDER_AWAIT_ALL_CLEAR, 2, 0);
                    r.vehicle = uint32_t(vehicle->handleRecord.handle);
                    r.vehicleAttached = true;
                } else {
                    poCArchive::poErr.ignore("Oh pants, I can't find anywhere to park...");
                }
            }
            break;
        }
    }
    planTeleporter(p);
    for (int i = 0; i < brokenBridges.count; ++i) {
        commandObj* bridge = live(brokenBridges[i]);
        // A bridge leaves the list when it has health again and its repair has ended. Only one is
        // removed per call, as removing an entry disturbs the indexes this loop runs on.
        if (bridge && bridge->health > 0.0f && bridge->state != GS_UNDER_BRIDGE_REPAIR) {
            brokenBridges.removeAt(i);
            break;
        }
    }
}

void aiTransportManager::planTeleporter(player* p) {
    if (techLevelOf(kTeleporter) > p->getTechLevel())
        return;
    // A handle whose object is gone is dropped first, so a lost teleporter can be planned anew.
    // The territory check that follows also keeps the division below from dividing by zero.
    if (teleporter != 0 && !live(teleporter))
        teleporter = 0;
    if (teleporter != 0 || numTerritories <= 0)
        return;
    aiResourceManager* resources = p->getResourceManager();
    commandObj* centre = live(uint32_t(p->getCommandCentreHandle()));
    // The share is in whole percent, rounded down: 2 of 5 territories give 40 and pass, 3 of 8
    // give 37 and fail. The player must also have two weapons factories, two robot factories and
    // one air factory, no teleporter standing or already asked for, a command centre and allowance
    // left.
    if (p->getTerritoryCount() * 100 / numTerritories < kTeleportPercent ||
        p->getTypeCount(kWeaponsFactory) <= 1 || p->getTypeCount(kRobotFactory) <= 1 ||
        p->getTypeCount(kAirFactory) < 1 || p->getTypeCount(kTeleporter) != 0 || !resources ||
        resources->getBuildingValue(kTeleporter) != 0 || !centre ||
        p->getAllowance(kTeleporter) <= 0)
        return;
    const int where = territory::findAt(centre->position);
    if (where < 0 || where >= numTerritories + numJoinedTerritories || !territories[where])
        return;
    resources->requestBuildBuilding(kTeleporter, 1, territories[where]);
    // The allowance is lowered as soon as the building is requested, not when it stands.
    p->changeAllowance(kTeleporter, -1);
}

// ---- the vehicles' reports -------------------------------------------------------------------

void aiTransportManager::vehicleReachedPoint(uint32_t handle) {
    const int32_t index = requestOfVehicle(handle);
    if (index < 0) {
        poCArchive::poErr.ignore("Vehicle reached pickup/dropoff but isn't attached to a request!");
        return;
    }
    request& r = requests[index];
    commandObj* vehicle = live(handle);
    if (!vehicle)
        return;
    if (r.atPickup()) {
        if (r.passengerCount == 0) {
            closeRequest(index, false);
            return;
        }
        // Two limits apply together: the total size and the number of units. With space 2 and
        // riders of sizes 1, 2 and 1, the first boards and leaves 1, the second is passed over,
        // and the third fits. A rider passed over stays in the request for a later trip.
        int32_t space = vehicle->getCargoSpace();
        int32_t places = vehicle->getCargoLimit() - vehicle->getCargoCount();
        for (int32_t slot = 0; slot < kMaxPassengers && space > 0 && places > 0; ++slot) {
            commandObj* rider = live(r.passengers[slot]);
            if (!rider)
                continue;
            const int32_t size = objectInfo::getCargoSize(OBJ_TYPE(rider->objType));
            if (size > space)
                continue;
            // A rider without the wait order is no longer waiting for a ride, so it is dropped. If
            // it was the last one, removePassenger closes the request, and inUse must be tested
            // before the loop goes on.
            if (!rider->orders.hasOrderOfType(ORDER_AWAIT_ALL_CLEAR)) {
                removePassenger(int32_t(r.passengers[slot]));
                if (!r.inUse)
                    return;
                continue;
            }
            // Drops the orders ahead of the wait, so that the wait is at the head when boarding is
            // added. The check above guarantees that the loop finds it and doesn't empty the
            // queue.
            while (rider->orders.head && rider->orders.head->packet.type != ORDER_AWAIT_ALL_CLEAR)
                rider->orders.nextOrder(0);
            queueWord(rider, ORDER_BOARD, int32_t(handle), ORDER_ADD_INTERRUPT);
            // This mark is what vehicleAwaitingAllClear waits on; riders without it don't hold the
            // vehicle back.
            r.boarding[slot] = true;
            space -= size;
            --places;
        }
        return;
    }
    // The riders struck below may bring the count to zero, yet the request stays open: the vehicle
    // must still report from this wait with its cargo empty before the trip is counted.
    queue(vehicle, ORDER_UNLOAD, 0);
    queueWord(vehicle, ORDER_AWAIT_ALL_CLEAR, 2, 0);
    // The riders it carries: their cargo mark names it (their carrier handle may have been
    // cleared by the orders they finished aboard).
    for (int32_t slot = 0; slot < kMaxPassengers; ++slot)
        if (commandObj* rider = live(r.passengers[slot]);
            rider && uint32_t(rider->inCargo) == handle)
            strikePassenger(r, slot);
}

// Called while the vehicle waits, and returns with nothing changed as long as it must go on
// waiting, so a later report simply tests again.
void aiTransportManager::vehicleAwaitingAllClear(int32_t handle) {
    commandObj* vehicle = live(uint32_t(handle));
    const int32_t index = requestOfVehicle(uint32_t(handle));
    if (index < 0) {
        poCArchive::poErr.ignore("Vehicle awaiting all clear but isn't attached to a request!");
        poCArchive::poErr.ignore("Attempting to clean...");
        if (vehicle) {
            // With no request left to release it, the vehicle would stand here for good, so it is
            // freed and emptied.
            allClear(vehicle);
            if (vehicle->getCargoCount() > 0)
                queue(vehicle, ORDER_UNLOAD, 0);
        }
        return;
    }
    if (!vehicle)
        return;
    request& r = requests[index];
    if (r.atPickup()) {
        // Every rider told to board must be inside before departure. A marked rider that no longer
        // exists also holds the vehicle, until removePassenger clears its mark.
        for (int32_t slot = 0; slot < kMaxPassengers; ++slot) {
            if (!r.boarding[slot])
                continue;
            commandObj* rider = live(r.passengers[slot]);
            if (!rider || !insideCarrier(rider))
                return;
        }
        // Works on a copy, so the stored drop-off keeps the place first asked for and a later trip
        // searches from there again.
        objpos place = r.dropOff;
        if (!findParking(vehicle, place))
            return;
        queueMove(vehicle, place);
        allClear(vehicle);
        // Counted on departure, while tripsCompleted is counted once the vehicle is empty, so the
        // two differ by one during a trip.
        ++r.tripsStarted;
        return;
    }
    if (vehicle->getCargoCount() > 0)
        return;
    allClear(vehicle);
    ++r.tripsCompleted;
    // Riders who didn't fit keep the request alive, but the vehicle is let go. process then finds
    // a vehicle for them afresh, perhaps of another type now that fewer are left.
    if (r.passengerCount > 0) {
        r.vehicle = 0;
        r.vehicleAttached = false;
        return;
    }
    closeRequest(index, false);
    if (vehicle->objType == kHelicopter)
        queue(vehicle, ORDER_GO_UPDOWN, 0);
}

void aiTransportManager::vehicleDestroyed(cargoVehicle* vehicle) {
    if (vehicle)
        vehicleDestroyed(uint32_t(vehicle->handleRecord.handle));
}

void aiTransportManager::vehicleDestroyed(uint32_t handle) {
    for (int32_t i = 0; i < kMaxRequests; ++i) {
        request& r = requests[i];
        if (!r.inUse || handle == 0 || r.vehicle != handle)
            continue;
        // Riders still outside are released from their wait, as this vehicle won't come. Those
        // aboard are left alone. The request is then closed with destroyed set, so the lost
        // vehicle gets no orders.
        for (uint32_t rider : r.passengers)
            if (commandObj* unit = live(rider); unit && !insideCarrier(unit))
                allClear(unit);
        closeRequest(i, true);
    }
}

// Drops waiting requests whose two zones are now joined by a route, and frees their riders from
// the wait. Rides that already have a vehicle carry on.
void aiTransportManager::dropRequestsWithPath(int32_t) {
    for (int32_t i = 0; i < kMaxRequests; ++i) {
        request& r = requests[i];
        if (!r.inUse || r.passengerCount < 1 || r.vehicleAttached)
            continue;
        oxCList<int32_t> path;
        bool broken = false;
        if (!attributeMap::findZonePath(r.pickupZone, r.dropOffZone, path, broken, true))
            continue;
        for (uint32_t rider : r.passengers)
            if (commandObj* unit = live(rider))
                allClear(unit);
        closeRequest(i, false);
    }
}

// ---- the teleporter ---------------------------------------------------------------------------

void aiTransportManager::setTeleporter(uint32_t handle) {
    teleporter = handle;
}

bool aiTransportManager::tryTeleport(const objpos& destination, sob* unit, sob* target) {
    commandObj* gate = live(teleporter);
    // One trip at a time: the queue and the destination are shared by the whole trip, so a second
    // call before resetTeleporterQueue is refused.
    if (!gate || teleporterBusy || !gate->isTeleportReady())
        return false;
    objpos d = destination;
    if (unit && target) {
        // The point as far past the destination as the unit is short of it: from (10, 10) to (30,
        // 20) it is (50, 30). If that point lies in another zone than the destination, the group
        // arrives at the unit's own position instead.
        const objpos beyond(2.0f * destination.x - unit->position.x,
                            2.0f * destination.y - unit->position.y,
                            2.0f * destination.z - unit->position.z);
        if (zoneOf(beyond) != zoneOf(destination))
            d = unit->position;
    } else if (unit) {
        d = unit->position;
    }
    // Within 35 units of the gate a trip isn't worth making, so the caller is told no.
    if (d.distanceSquaredXZ(gate->position) < kTeleportReachSquared)
        return false;
    player* p = gate->owner;
    const int32_t targetType = target ? target->objType : kDefaultTargetType;
    std::vector<commandObj*> taken;
    if (theObjectMap) {
        theObjectMap->beginRadiusQuery(gate->position, kTeleportGather, 3);
        float distance = 0.0f;
        while (game_object* found = theObjectMap->nextInRadius(&distance)) {
            // Never takes more than the queue has slots, which keeps the writes to teleporterQueue
            // below within bounds.
            if (taken.size() >= kQueueSlots)
                continue;
            auto* candidate = dynamic_cast<commandObj*>(found);
            // Takes only idle units of types 1 to 19 that belong to the null battalion, stand on
            // land, are neither aboard nor bound for a carrier, and have a weapon for the target
            // type. Units under other battalions keep their tasks.
            if (!candidate || !p || !candidate->battalion ||
                candidate->battalion->owner != p->getNullBattalion() ||
                candidate->carrierHandle != 0 || candidate->inCargo != 0 ||
                candidate->orders.count != 0 || candidate->objType < 1 || candidate->objType > 19 ||
                !attributeMap::getGroundClass(candidate->position, attributeMap::kLand, 0, 0) ||
                selectWeaponIndex(OBJ_TYPE(candidate->objType), OBJ_TYPE(targetType)) < 0)
                continue;
            taken.push_back(candidate);
        }
    }
    if (taken.empty())
        return false;
    // Nothing is changed before this point, so each refusal above leaves the teleporter free for
    // another try.
    for (size_t i = 0; i < taken.size(); ++i) {
        teleporterQueue[i] = uint32_t(taken[i]->handleRecord.handle);
        queueWord(taken[i], ORDER_BOARD, int32_t(teleporter), ORDER_ADD_INTERRUPT);
    }
    teleportDestination = d;
    queue(gate, ORDER_AWAIT_ALL_CLEAR, 0);
    teleporterBusy = true;
    return true;
}

// Waits until all queued units are inside the gate, then sends them off. Units that died on the
// way are cleared from the queue, or they would hold up the rest for good.
void aiTransportManager::checkTeleporterLoaded(uint32_t handle) {
    for (uint32_t& queued : teleporterQueue) {
        if (queued == 0)
            continue;
        commandObj* unit = live(queued);
        if (!unit) {
            queued = 0;
            continue;
        }
        if (!insideCarrier(unit))
            return;
    }
    commandObj* gate = live(handle);
    if (!gate)
        return;
    // Moves the stored destination to free ground, and the unload order below carries the adjusted
    // position.
    findFreeSpaceAround(nullptr, teleportDestination, nullptr, 0.0f, true, 1.0f, true, nullptr);
    allClear(gate);
    orderPacket unload(ORDER_UNLOAD);
    unload.setPositionAt(0, teleportDestination);
    gate->orders.add(unload, 0);
}

// Ends a trip: until the busy mark is cleared here, tryTeleport refuses each new one.
void aiTransportManager::resetTeleporterQueue() {
    for (uint32_t& queued : teleporterQueue)
        queued = 0;
    teleporterBusy = false;
}

// ---- counts and the archive ------------------------------------------------------------------

int32_t aiTransportManager::countActive() const {
    int32_t n = 0;
    for (const request& r : requests)
        n += r.inUse ? 1 : 0;
    return n;
}

// Also compares each open request's rider count with its filled slots. Closed requests are passed
// over there.
bool aiTransportManager::countsAgree() const {
    if (countActive() != activeRequests)
        return false;
    for (const request& r : requests) {
        int32_t riders = 0;
        for (uint32_t handle : r.passengers)
            riders += handle != 0 ? 1 : 0;
        if (r.inUse && riders != r.passengerCount)
            return false;
    }
    return true;
}

// Writing and reading must keep the same order, sizes and padding, so a field added to one side
// needs its match on the other and a new block size. Loading stops at the first failure.
void aiTransportManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(activeRequests, loading);
    for (request& r : requests) {
        aiArchive::block b;
        if (!loading) {
            b.put(r.first);
            b.put(int32_t(r.vehicle));
            b.put(r.vehicleAttached);
            b.put(r.inUse);
            b.pad(2);
            b.put(r.passengerCount);
            for (uint32_t handle : r.passengers)
                b.put(int32_t(handle));
            for (bool mark : r.boarding)
                b.put(mark);
            aiArchive::putPosition(b, r.pickup);
            aiArchive::putPosition(b, r.dropOff);
            b.put(r.pickupZone);
            b.put(r.dropOffZone);
            b.put(r.tripsStarted);
            b.put(r.tripsCompleted);
            b.write(archive);
            continue;
        }
        if (!b.read(archive, kRequestBytes))
            return;
        int32_t vehicle = 0;
        if (!b.take(archive, r.first) || !b.take(archive, vehicle) ||
            !b.take(archive, r.vehicleAttached) || !b.take(archive, r.inUse) ||
            !b.skip(archive, 2) || !b.take(archive, r.passengerCount))
            return;
        r.vehicle = uint32_t(vehicle);
        for (uint32_t& handle : r.passengers) {
            int32_t h = 0;
            if (!b.take(archive, h))
                return;
            handle = uint32_t(h);
        }
        for (bool& mark : r.boarding)
            if (!b.take(archive, mark))
                return;
        if (!aiArchive::takePosition(archive, b, r.pickup) ||
            !aiArchive::takePosition(archive, b, r.dropOff) || !b.take(archive, r.pickupZone) ||
            !b.take(archive, r.dropOffZone) || !b.take(archive, r.tripsStarted) ||
            !b.take(archive, r.tripsCompleted))
            return;
        // Rider counts from the archive are checked against the filled slots, because joining,
        // striking and closing all depend on that number. Three riders recorded with two filled
        // slots fails the load.
        int32_t riders = 0;
        for (uint32_t handle : r.passengers)
            riders += handle != 0 ? 1 : 0;
        if (r.passengerCount < 0 || r.passengerCount > kMaxPassengers ||
            (r.inUse && riders != r.passengerCount)) {
            archive.fail("aiTransportManager: a request of %d passengers in %d slots",
                         int(r.passengerCount), int(riders));
            return;
        }
    }
    archive.serialize(transportBattalion, loading);
    {
        aiArchive::block b;
        if (loading) {
            int32_t gate = 0;
            if (!b.read(archive, kTeleporterBytes) || !b.take(archive, gate))
                return;
            teleporter = uint32_t(gate);
            for (uint32_t& queued : teleporterQueue) {
                int32_t h = 0;
                if (!b.take(archive, h))
                    return;
                queued = uint32_t(h);
            }
            if (!b.take(archive, teleporterBusy) || !b.skip(archive, 3) ||
                !aiArchive::takePosition(archive, b, teleportDestination))
                return;
        } else {
            b.put(int32_t(teleporter));
            for (uint32_t queued : teleporterQueue)
                b.put(int32_t(queued));
            b.put(teleporterBusy);
            b.pad(3);
            aiArchive::putPosition(b, teleportDestination);
            b.write(archive);
        }
    }
    archive.serialize(spareFlag, loading);
    // The count goes through a local copy, so loading doesn't alter the list's own count; the list
    // grows as the handles are added.
    int32_t bridges = brokenBridges.count;
    archive.serialize(bridges, loading);
    if (archive.isFailed())
        return;
    if (!loading) {
        for (int i = 0; i < brokenBridges.count; ++i) {
            int32_t h = int32_t(brokenBridges[i]);
            archive.serialize(h, loading);
        }
        return;
    }
    // Can be tested only now, as the total is stored ahead of the requests it counts.
    if (activeRequests < 0 || activeRequests > kMaxRequests || activeRequests != countActive()) {
        archive.fail("aiTransportManager: %d requests in use, %d counted", int(activeRequests),
                     int(countActive()));
        return;
    }
    // Checked at 4 bytes per handle before the loop, so a damaged count can't make the list grow
    // without limit.
    if (bridges < 0 || !archive.checkCount(uint64_t(bridges), 4, "aiTransportManager: bridges"))
        return;
    for (int32_t i = 0; i < bridges; ++i) {
        int32_t h = 0;
        archive.serialize(h, loading);
        if (archive.isFailed())
            return;
        brokenBridges.add(uint32_t(h));
    }
}

// ---- look-ups ---------------------------------------------------------------------------------

aiTransportManager* findTransportManager(player* owner) {
    aiBoltOnManagerManager* boltOns = owner ? owner->getBoltOns() : nullptr;
    return boltOns
               ? dynamic_cast<aiTransportManager*>(boltOns->find(aiBoltOnManager::kTransport, 0))
               : nullptr;
}

void removeFromTransportRequests(player* owner, int32_t handle) {
    if (aiTransportManager* transport = findTransportManager(owner))
        transport->removePassenger(handle);
}

bool checkTransportCounts(player* p) {
    aiTransportManager* transport = findTransportManager(p);
    // A player without a transport manager has nothing to disagree, so it passes.
    if (!transport || transport->countsAgree())
        return true;
    gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
    eCError::handle("aiTransportManager: %d requests counted in use, %d recorded",
                    int(transport->countActive()), int(transport->activeRequests));
    return false;
}
