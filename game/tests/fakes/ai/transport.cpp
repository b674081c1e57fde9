// Fake of the transport manager (ai/transport.h) until Computer player AI III lands: the players
// that have one and its answers are the test's; calls go to the journal.
#include "ai/transport.h"

#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "world/cargovehicle.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

// Replaces the transport manager with one shared object and no transport logic behind it. Callers
// obtain it through findTransportManager(), which gives it only to players the test put in State's
// transportOwners. Calls on it are journaled, and the two that ask for a ride or a teleport return
// the answer set in State.
void removeFromTransportRequests(player*, int32_t handle) {
    jxtest::note("removeFromTransportRequests " + std::to_string(handle));
}

void aiTransportManager::removePassenger(int32_t handle) {
    jxtest::note("aiTransportManager::removePassenger " + std::to_string(handle));
}

// Nothing is queued, so an accepted request leads to no later pickup; only the entry and the
// preset answer remain.
bool aiTransportManager::requestTransport(uint32_t unit, const objpos& from, const objpos& to) {
    char text[160];
    std::snprintf(text, sizeof text, "aiTransportManager::requestTransport %u %g %g %g %g", unit,
                  double(from.x), double(from.z), double(to.x), double(to.z));
    jxtest::note(text);
    return fakes::ai::state().transportAccepted;
}

// The answer doesn't depend on the arguments. Null unit or target is written as handle 0.
bool aiTransportManager::tryTeleport(const objpos& destination, sob* unit, sob* target) {
    char text[160];
    std::snprintf(text, sizeof text, "aiTransportManager::tryTeleport %g %g %d %d",
                  double(destination.x), double(destination.z),
                  unit ? int(unit->handleRecord.handle) : 0,
                  target ? int(target->handleRecord.handle) : 0);
    jxtest::note(text);
    return fakes::ai::state().teleportAccepted;
}

void aiTransportManager::vehicleAwaitingAllClear(int32_t handle) {
    jxtest::note("aiTransportManager::vehicleAwaitingAllClear " + std::to_string(handle));
}

void aiTransportManager::vehicleReachedPoint(int32_t handle) {
    jxtest::note("aiTransportManager::vehicleReachedPoint " + std::to_string(handle));
}

// A null vehicle is accepted and journaled as handle 0.
void aiTransportManager::vehicleDestroyed(cargoVehicle* vehicle) {
    jxtest::note("aiTransportManager::vehicleDestroyed " +
                 std::to_string(vehicle ? vehicle->handleRecord.handle : 0));
}

void aiTransportManager::dropRequestsWithPath(int32_t bridgeHandle) {
    jxtest::note("aiTransportManager::dropRequestsWithPath " + std::to_string(bridgeHandle));
}

// The null check comes first, so no owner means no manager even if the set held a null. The static
// object belongs to this function and must not be deleted.
aiTransportManager* findTransportManager(player* owner) {
    static aiTransportManager manager;
    return owner && fakes::ai::state().transportOwners.count(owner) ? &manager : nullptr;
}
