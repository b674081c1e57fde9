// cargoVehicle: boarding, riding on the fire nodes, the unload at the end of a drive one
// passenger every 16 frames, single unloads, the transport managers' calls, and the saved form.
#include "world/cargovehicle.h"

#include "ai/aimanagers.h"
#include "ai/transport.h"
#include "audio/sfxtable.h"
#include "ingame/userinterface.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "world/cargohold.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/objindex.h"

#include "oxnode.h"

#include "oxlockstep.h"

namespace {

// Carries passengers as a list of handles in boarding order, where a passenger's index also picks
// its fire node. Boarding marks, seats and hides the unit, the position update moves it along with
// the vehicle, and both ways out end in letOut. For an unload order, onPathEnd enters GS_UNLOAD,
// whose step calls releaseCargo until the list is empty; that call stands the vehicle and moves on
// to the next order. Outside the Bug, freeSpace has to mirror the list: what boarding takes,
// leaving gives back.
constexpr int32_t kBoardSound = 368;
// Calls of releaseCargo between two passengers leaving, less one.
constexpr int16_t kReleaseInterval = 15;
constexpr float kReleaseRadius = 1.0f;
constexpr float kClearRadius = 1.0f;
// The computer player's transport waits for the all-clear with this word 0.
constexpr int32_t kTransportWait = 2;

// Types 1 to 9 count as robots; a null object does not.
bool isRobot(const game_object* object) {
    return object && object->objType >= 1 && object->objType <= 9;
}

} // namespace

cargoVehicle::cargoVehicle(int32_t type, const objpos& at, player* newOwner)
    : vehicle(type, at, newOwner) {
    // The search starts from node, which the base constructor has to deal with first.
    findFireNodes(true);
}

cargoVehicle::cargoVehicle() = default;

cargoVehicle::~cargoVehicle() {
    // The passengers are separate objects known by handle, so nothing else in this destructor
    // would reach them.
    if (!dyn) {
        cargoHold::killPassengers(passengers);
        if (aiTransportManager* manager = findTransportManager(owner))
            manager->vehicleDestroyed(this);
    }
    // Frees the array of pointers; the nodes themselves belong to the model.
    delete[] fireNodes;
    fireNodes = nullptr;
}

// Can be run again, since the previous array is freed first. With setCapacity, a model with 4 fire
// nodes gets a limit of 4 and a space of 4.
void cargoVehicle::findFireNodes(bool setCapacity) {
    delete[] fireNodes;
    fireNodes = cargoHold::findFireNodes(node, fireNodeCount);
    hasFireNodes = fireNodeCount > 0;
    if (setCapacity)
        cargoLimit = freeSpace = int16_t(fireNodeCount);
}

void cargoVehicle::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    vehicle::serialize(archive, loading);
    // The search needs the node, so it follows the base part. Capacities are left alone here
    // because the saved ones are read below.
    if (loading)
        findFireNodes(false);
    archive.serialize(releaseCountdown, loading);
    archive.serialize(unloading, loading);
    cargoHold::serializeCapacities(archive, loading, cargoLimit, freeSpace, passengers,
                                   initialSpace, "cargoVehicle");
}

// ---- capacities and queries --------------------------------------------------------------------

void cargoVehicle::setCargoLimit(int16_t limit) {
    cargoLimit = limit;
}

// Takes no account of passengers already aboard, so calling it on a loaded vehicle would upset the
// balance that loadPassenger and removeCargo keep.
void cargoVehicle::setCargoSpace(int16_t space) {
    initialSpace = freeSpace = space;
}

commandObj* cargoVehicle::getCargo(int index) {
    return cargoHold::passengerAt(passengers, index);
}

int cargoVehicle::getCargoHandle(int index) {
    return cargoHold::handleAt(passengers, index);
}

bool cargoVehicle::canCarry(game_object* object) {
    return isRobot(object);
}

bool cargoVehicle::canPassengersHit(commandObj* target) {
    return cargoHold::anyPassengerCanHit(passengers, target);
}

// ---- boarding and riding ---------------------------------------------------------------------------

bool cargoVehicle::loadPassenger(int handle, bool announce) {
    commandObj* unit = obj_index_list::getObject(handle);
    if (!unit || passengers.count >= cargoLimit)
        return false;
    commandObj::removeFromGroups(handle);
    const int size = cargoHold::cargoSize(unit);
    // Boarding does not lower freeSpace in the Bug, so there this turns away just a unit larger
    // than the whole space.
    if (freeSpace < size)
        return false;
    cargoHold::markCarried(unit, handleRecord.handle);
    // The current count is the index that add gives the unit below: with two aboard, the newcomer
    // is seated at index 2 and listed at index 2.
    cargoHold::seatPassenger(this, unit, fireNodes, fireNodeCount, passengers.count);
    if (oxCNode* n = unit->getNode())
        n->clearOption(OX_NODE_ON_GROUND);
    // Passengers of an APC pick targets by themselves; in the other carriers they lose that trait.
    // Standing ground is added for both.
    if (objType == kApc)
        unit->combat->addAggression(AGGRESSION_AUTO_TARGET);
    else
        unit->combat->removeAggression(AGGRESSION_AUTO_TARGET);
    unit->combat->addAggression(AGGRESSION_STAND_GROUND);
    cargoHold::leaveSelection(unit);
    unit->hide();
    if (objType != kBug)
        freeSpace = int16_t(freeSpace - size);
    refreshCommandPanel();
    passengers.add(uint32_t(handle));
    // The owner is tested first so that a unit without an owner cannot match a missing local
    // player.
    if (announce && unit->owner && unit->owner == getLocalPlayer())
        playSfxForObject(kBoardSound, unit, false);
    return true;
}

// The list index chooses the fire node, so once a passenger leaves, those behind it move up one
// node at the next call.
void cargoVehicle::updatePassengerPositions() {
    for (int i = 0; i < passengers.count; ++i) {
        commandObj* passenger = getCargo(i);
        // A stale handle is skipped but keeps its index, so the others stay on their own nodes.
        if (!passenger)
            continue;
        objpos at = position;
        cargoHold::fireNodePosition(fireNodes, fireNodeCount, i, at);
        cargoHold::placeAt(passenger, at);
    }
}

// ---- leaving ---------------------------------------------------------------------------------------

objpos cargoVehicle::exitTarget(commandObj* passenger) {
    // Copied, because commandObj's version returns a reference to a static that its next call
    // overwrites.
    const objpos exit = getExitPointFor(passenger);
    if (cargoHold::regionAt(exit) != cargoHold::regionAt(position))
        return position;
    return exit;
}

void cargoVehicle::letOut(commandObj* passenger, bool fromVehicle) {
    passenger->show();
    if (oxCNode* n = passenger->getNode())
        n->setOption(OX_NODE_ON_GROUND);
    // Done before exitTarget, which may depend on where the passenger stands: commandObj's exit
    // point lies in the direction of the passenger.
    if (fromVehicle)
        cargoHold::placeAt(passenger, position);
    passenger->inCargo = 0;
    objpos target = exitTarget(passenger);
    findFreeSpaceAround(passenger, target, nullptr, kReleaseRadius, true, kClearRadius, true,
                        nullptr);
    const objpos entry = getEntryPoint();
    // The target is settled by now, so moving the passenger to the entry point no longer affects
    // it.
    cargoHold::placeAt(passenger, entry);
    // A passenger that is not a sob has no walk out and stays at the entry point.
    if (auto* unit = dynamic_cast<sob*>(passenger))
        unit->leaveBuilding(this, target);
    // Boarding changed the aggression bits to suit the ride, so they are reset for life outside.
    passenger->combat->resetAggression();
}

commandObj* cargoVehicle::releaseCargo() {
    if (passengers.count == 0) {
        setState(GS_STAND, __FILE__, __LINE__);
        unloading = false;
        orders.nextOrder(0);
        return nullptr;
    }
    // With the countdown at 0 this call lets a passenger out and sets 15; the next 15 calls count
    // down to 0 and return null, and the 16th reaches -1 and releases again.
    if (--releaseCountdown >= 0)
        return nullptr;
    releaseCountdown = kReleaseInterval;
    const int32_t handle = int32_t(passengers[0]);
    // Removed before the lookup, so a handle whose object is gone cannot block the passengers
    // behind it.
    passengers.removeAt(0);
    commandObj* passenger = obj_index_list::getObject(handle);
    if (!passenger)
        return nullptr;
    letOut(passenger, true);
    if (objType != kBug)
        freeSpace = int16_t(freeSpace + cargoHold::cargoSize(passenger));
    passenger->carrierHandle = 0;
    refreshCommandPanel();
    return passenger;
}

void cargoVehicle::unloadSingle(int handle) {
    // The handle must be on the list before it is looked up, so an order for a unit that is not
    // aboard does nothing. The release countdown plays no part here.
    int last = -1;
    for (int i = 0; i < passengers.count; ++i)
        if (int32_t(passengers[i]) == handle)
            last = i;
    commandObj* passenger = last >= 0 ? obj_index_list::getObject(handle) : nullptr;
    if (!passenger)
        return;
    letOut(passenger, false);
    passenger->carrierHandle = 0;
    removeCargo(handle);
}

void cargoVehicle::removeCargo(int handle) {
    // An unknown handle changes neither the list nor the space. The size comes from the unit, so
    // it has to resolve for the space to be returned.
    const int index = passengers.find(uint32_t(handle));
    if (index >= 0) {
        passengers.removeAt(index);
        if (objType != kBug)
            if (commandObj* unit = obj_index_list::getObject(handle))
                freeSpace = int16_t(freeSpace + cargoHold::cargoSize(unit));
    }
    refreshCommandPanel();
}

// Any sob may call this: for one that is not a cargoVehicle the cast gives null and the loop does
// not start.
void sob::forEachCargoCombat() {
    auto* holder = dynamic_cast<cargoVehicle*>(this);
    for (int i = 0; holder && i < holder->passengers.count; ++i)
        if (commandObj* passenger = holder->getCargo(i))
            passenger->combat->stopAttack();
}

// ---- orders, arrival and states ----------------------------------------------------------------------

void cargoVehicle::panelOrder(int kind, int code, int arg, bool alt, int index) {
    // A nonzero arg is the passenger's handle. The request goes out as an order instead of calling
    // unloadSingle directly.
    if (arg != 0 && state != GS_UNLOAD) {
        theJx.orders.sendUnloadSingle(OM_UNLOAD_SINGLE, ORDER_UNLOAD_SINGLE, handleRecord.handle,
                                      arg);
        return;
    }
    vehicle::panelOrder(kind, code, arg, alt, index);
}

bool cargoVehicle::onPathEnd() {
    notifyHeroAlightBlocks();
    // The order stays at the head while the vehicle unloads; releaseCargo drops it once the list
    // is empty.
    if (orders.head && orders.head->packet.type == ORDER_UNLOAD) {
        setState(GS_UNLOAD, __FILE__, __LINE__);
        return true;
    }
    return vehicle::onPathEnd();
}

int cargoVehicle::unloadStep() {
    // A stunned vehicle does not call releaseCargo, so the countdown stands still too and resumes
    // where it stopped.
    if (!getStun())
        releaseCargo();
    return 0;
}

int cargoVehicle::awaitAllClearStep() {
    const order* current = orders.head;
    // Other orders, or another word 0, leave the manager untold. The order is not ended here, so
    // the report repeats at each step while it stays at the head.
    if (!current || current->packet.type != ORDER_AWAIT_ALL_CLEAR ||
        current->packet.getInt(0) != kTransportWait)
        return 0;
    if (aiTransportManager* manager = findTransportManager(owner))
        manager->vehicleAwaitingAllClear(handleRecord.handle);
    return 0;
}
