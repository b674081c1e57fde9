// cargoBuilding: boarding, the unload one passenger every 16 frames, single unloads, the
// passengers' attacks from inside, and the saved form.
#include "world/cargobuilding.h"

#include "audio/sfxtable.h"
#include "ingame/userinterface.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/cargohold.h"
#include "world/combat.h"
#include "world/door.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxnode.h"

#include "oxlockstep.h"

namespace {

// The objType value that makes loadPassenger take automatic targeting away from a boarding unit
// instead of adding it.
constexpr int32_t kTeleporter = 44;
constexpr int32_t kTeleportSound = 332;
// Calls of releaseCargo between two passengers leaving, less one.
constexpr int16_t kReleaseInterval = 15;
constexpr int64_t kDoorOpenMs = 2000;
constexpr float kReleaseRadius = 1.0f;
constexpr float kTeleportRadius = 3.0f;
constexpr float kSingleUnloadRadius = 2.0f;
constexpr float kClearRadius = 1.0f;

// Accepts types 1 to 9, both ends included. Null gives false, so canCarry can read the object's
// owner after this test.
bool isRobot(const game_object* object) {
    return object && object->objType >= 1 && object->objType <= 9;
}

// Undoes the hiding and the cleared ground option of loadPassenger. It runs before the passenger
// is placed outside, on both ways of leaving.
void markLeaving(commandObj* passenger) {
    passenger->show();
    if (oxCNode* n = passenger->getNode())
        n->setOption(OX_NODE_ON_GROUND);
}

} // namespace

cargoBuilding::cargoBuilding(int type, const objpos& at, player* newOwner)
    : building(type, at, newOwner) {
    // A model with 6 fire nodes gives a limit of 6 and a free space of 6; initialSpace stays 0
    // until setCargoSpace is called.
    findFireNodes(true);
}

cargoBuilding::cargoBuilding() = default;

cargoBuilding::~cargoBuilding() {
    // With dyn set, the passengers named in the list are left untouched; otherwise they are killed
    // along with the building.
    if (!dyn)
        cargoHold::killPassengers(passengers);
    delete[] fireNodes;
    fireNodes = nullptr;
}

// Frees the previous array first, so it can run again on the same object. The array holds pointers
// to nodes it does not own; the array itself belongs to this building and goes in the destructor.
void cargoBuilding::findFireNodes(bool setCapacity) {
    delete[] fireNodes;
    fireNodes = cargoHold::findFireNodes(node, fireNodeCount);
    hasFireNodes = fireNodeCount > 0;
    if (setCapacity)
        cargoLimit = freeSpace = int16_t(fireNodeCount);
}

void cargoBuilding::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    // The order of these calls is the saved layout, shared by both directions: a field moved here
    // shifts every value read after it.
    building::serialize(archive, loading);
    archive.serialize(releaseCountdown, loading);
    archive.serialize(unloading, loading);
    // Capacities are left alone here because the limit and free space come from the archive just
    // below. Taking them from the node count would ignore a leaf class's own capacities and the
    // room already used.
    if (loading)
        findFireNodes(false);
    cargoHold::serializeCapacities(archive, loading, cargoLimit, freeSpace, passengers,
                                   initialSpace, "cargoBuilding");
}

// ---- capacities and queries --------------------------------------------------------------------

void cargoBuilding::setCargoLimit(int16_t limit) {
    // Changes the passenger count limit alone; the room measured in cargo sizes is set separately
    // by setCargoSpace.
    cargoLimit = limit;
}

void cargoBuilding::setCargoSpace(int16_t space) {
    // Overwrites the free space without subtracting passengers already aboard, so it belongs
    // before the first boarding.
    initialSpace = freeSpace = space;
}

commandObj* cargoBuilding::getCargo(int index) {
    return cargoHold::passengerAt(passengers, index);
}

int cargoBuilding::getCargoHandle(int index) {
    return cargoHold::handleAt(passengers, index);
}

bool cargoBuilding::canCarry(game_object* object) {
    if (!isRobot(object))
        return false;
    // Player number 0 is the neutral player. A building with no owner at all falls to the
    // comparison, which then accepts robots that have no owner either.
    const bool neutralOwner = owner && owner->getPlayerNumber() == 0;
    return neutralOwner || object->owner == owner;
}

bool cargoBuilding::canPassengersHit(commandObj* target) {
    return cargoHold::anyPassengerCanHit(passengers, target);
}

// ---- boarding ------------------------------------------------------------------------------------

bool cargoBuilding::loadPassenger(int handle, bool announce) {
    commandObj* unit = obj_index_list::getObject(handle);
    // Two separate limits apply: the number of passengers here, and the room by cargo size below.
    // With a limit of 4, 3 aboard and 1 space left, a unit of size 2 passes this test and fails
    // the next.
    if (!unit || passengers.count >= cargoLimit)
        return false;
    commandObj::removeFromGroups(handle);
    const int size = cargoHold::cargoSize(unit);
    if (freeSpace < size)
        return false;
    cargoHold::markCarried(unit, handleRecord.handle);
    if (hasFireNodes) {
        // Brings the model up to date before seatPassenger reads a fire node's position from it.
        if (node)
            node->update();
        // The count before the add is the new passenger's seat: with 2 aboard, the unit takes
        // index 2, the third fire node.
        cargoHold::seatPassenger(this, unit, fireNodes, fireNodeCount, passengers.count);
        if (oxCNode* n = unit->getNode())
            n->clearOption(OX_NODE_ON_GROUND);
    }
    if (objType == kTeleporter) {
        unit->combat->removeAggression(AGGRESSION_AUTO_TARGET);
        if (announce)
            playInterfaceSound(kTeleportSound);
    } else {
        // Passengers of the other holders may pick targets themselves. afterLeaving resets the
        // aggression set here and below.
        unit->combat->addAggression(AGGRESSION_AUTO_TARGET);
    }
    unit->combat->addAggression(AGGRESSION_STAND_GROUND);
    cargoHold::leaveSelection(unit);
    unit->hide();
    freeSpace = int16_t(freeSpace - size);
    refreshCommandPanel();
    // Added at the end, so that releaseCargo, which takes index 0, lets passengers out in boarding
    // order.
    passengers.add(uint32_t(handle));
    return true;
}

// ---- leaving ---------------------------------------------------------------------------------------

void cargoBuilding::letOut(commandObj* passenger, float radius, bool atEntryFirst) {
    // The exit point is asked for per passenger, so the two orders can differ: a timed unload
    // moves the unit to the entry point before asking, a single unload asks while it is still on
    // its seat. Either way it starts its walk from the entry point.
    if (atEntryFirst)
        cargoHold::placeAt(passenger, objpos(getEntryPoint()));
    objpos spot = getExitPointFor(passenger);
    findFreeSpaceAround(passenger, spot, nullptr, radius, true, kClearRadius, true, nullptr);
    if (!atEntryFirst)
        cargoHold::placeAt(passenger, objpos(getEntryPoint()));
    // The walk to the free spot exists for sob units; another kind of passenger gets no
    // leaveBuilding call.
    if (auto* unit = dynamic_cast<sob*>(passenger))
        unit->leaveBuilding(this, spot);
}

void cargoBuilding::afterLeaving(commandObj* passenger) {
    passenger->inCargo = 0;
    passenger->combat->resetAggression();
    // Gives back the amount loadPassenger took, since both read the size from the passenger's
    // type.
    freeSpace = int16_t(freeSpace + cargoHold::cargoSize(passenger));
    passenger->carrierHandle = 0;
    refreshCommandPanel();
    if (doors) {
        // Each further passenger pushes the closing time on, to 2000 ms after the latest one left.
        doors->open(this);
        doorCloseTime = gameClock.getTime() + kDoorOpenMs;
    }
}

commandObj* cargoBuilding::releaseCargo(bool teleport) {
    // Tested before the countdown, so the call right after the last passenger leaves ends the
    // unload and moves to the next order without waiting out the interval.
    if (passengers.count == 0) {
        setState(GS_WORK, __FILE__, __LINE__);
        unloading = false;
        orders.nextOrder(0);
        return nullptr;
    }
    // From 0 the first call reaches -1 and lets a passenger out at once. The countdown then
    // restarts at 15: the next 15 calls bring it down to 0 and return null, and the 16th reaches
    // -1 again.
    if (--releaseCountdown >= 0)
        return nullptr;
    releaseCountdown = kReleaseInterval;
    const int32_t handle = int32_t(passengers[0]);
    // Taken off the list before the lookup, so a stale handle uses up one turn and cannot block
    // the passengers behind it.
    passengers.removeAt(0);
    commandObj* passenger = obj_index_list::getObject(handle);
    if (!passenger)
        return nullptr;
    markLeaving(passenger);
    if (teleport) {
        // The building's own position serves as the target when no order is left.
        objpos target = orders.head ? orders.head->packet.getPosition() : position;
        cargoHold::placeAt(passenger, target);
        findFreeSpaceAround(passenger, target, nullptr, kTeleportRadius, true, kClearRadius, true,
                            nullptr);
        // The teleported passenger skips letOut: it is put straight at the target and given a move
        // order there, with no walk from the entry point.
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, target);
        passenger->orders.add(move, 0);
    } else {
        letOut(passenger, kReleaseRadius, true);
    }
    afterLeaving(passenger);
    return passenger;
}

void cargoBuilding::unloadSingle(int handle) {
    const int before = passengers.count;
    // A handle that is not aboard (a stale or foreign order) lets nobody out.
    if (passengers.removeAll(uint32_t(handle)) == before)
        return;
    commandObj* passenger = obj_index_list::getObject(handle);
    if (!passenger)
        return;
    markLeaving(passenger);
    // Leaves releaseCountdown alone, so a single unload neither waits for the interval nor
    // restarts it.
    letOut(passenger, kSingleUnloadRadius, false);
    afterLeaving(passenger);
}

// Takes the unit off the books without letting it out: it is not shown, moved or given its
// aggression back, unlike in unloadSingle.
void cargoBuilding::removeCargo(int handle) {
    const int before = passengers.count;
    const bool removed = passengers.removeAll(uint32_t(handle)) != before;
    if (removed) {
        if (commandObj* unit = obj_index_list::getObject(handle)) {
            cargoHold::markCarried(unit, 0);
            freeSpace = int16_t(freeSpace + cargoHold::cargoSize(unit));
        }
    }
    refreshCommandPanel();
}

// ---- orders and states ---------------------------------------------------------------------------

void cargoBuilding::panelOrder(int kind, int code, int arg, bool alt, int index) {
    // A non-zero arg is a passenger's handle. During an unload the click goes to the base class
    // like any other panel order.
    if (arg != 0 && state != GS_UNLOAD) {
        theJx.orders.sendUnloadSingle(OM_UNLOAD_SINGLE, ORDER_UNLOAD_SINGLE, handleRecord.handle,
                                      arg);
        return;
    }
    building::panelOrder(kind, code, arg, alt, index);
}

void cargoBuilding::stopPassengerAttacks() {
    for (int i = 0; i < passengers.count; ++i)
        if (commandObj* passenger = getCargo(i))
            passenger->combat->stopAttack();
}

int cargoBuilding::unloadStep() {
    // A stunned or infected building pauses its unload: releaseCargo is not called, so the
    // countdown keeps its value and goes on from there afterwards.
    if (getStun() || isInfected())
        return 0;
    releaseCargo(false);
    return 0;
}

int cargoBuilding::attackStep() {
    const order* current = orders.head;
    if (!current) {
        setState(GS_WORK, __FILE__, __LINE__);
        return 0;
    }
    // An order of another type leaves both the state and the passengers' targets as they are.
    if (current->packet.type != ORDER_ATTACK_NME)
        return 0;
    commandObj* target = obj_index_list::getObject(current->packet.getInt(0));
    // The target is looked up by handle on every step, so once it no longer exists the order is
    // dropped and the building returns to work.
    if (!target) {
        orders.nextOrder(0);
        setState(GS_WORK, __FILE__, __LINE__);
        return 0;
    }
    const objpos at = target->getGlobalCentre();
    for (int i = 0; i < passengers.count; ++i) {
        commandObj* passenger = getCargo(i);
        float distSq = 0.0f;
        // Each passenger is judged by itself: it needs a weapon for the target's type and the
        // target within distance of its own seat. One that fails keeps the target it had.
        if (passenger && selectWeaponIndex(passenger->objType, target->objType) != -1 &&
            distanceToTarget(passenger, at, &distSq))
            passenger->combat->setBothTargets(target);
    }
    return 0;
}
