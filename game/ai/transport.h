// aiTransportManager: the computer player's carrier of units by helicopter, transport and
// teleporter (bolt-on type 22). Declared here as far as the world and the battalions use it; its
// code comes with the transport manager.
#pragma once

#include <cstdint>

class cargoVehicle;
class objpos;
class player;
class sob;

// ---- Used by the command objects' destruction ----
// The computer player's transport manager drops the handle from every request (nothing for
// other players).
void removeFromTransportRequests(player* owner, int32_t handle);

// ---- Used by the vehicles ----
class aiTransportManager {
  public:
    // The unit no longer waits for or rides with the manager's transports.
    void removePassenger(int32_t handle);
    // ---- Used by the damage reactions ----
    // The unit of the handle wants a ride from one point to another: true when a transport
    // will come.
    bool requestTransport(uint32_t unit, const objpos& from, const objpos& to);
    // The unit wants to reach the target (either may be null) through the owner's teleporter
    // toward the destination: true when it is sent.
    bool tryTeleport(const objpos& destination, sob* unit, sob* target);
    // ---- End of the damage reactions' block ----
    // ---- Used by the cargo holders ----
    // The transport of the handle waits for the all-clear.
    void vehicleAwaitingAllClear(int32_t handle);
    // The transport is gone.
    void vehicleDestroyed(cargoVehicle* vehicle);
    // The transport of the handle has landed where it was sent.
    void vehicleReachedPoint(int32_t handle);
    // ---- End of the cargo holders ----
    // ---- Used by the bridges ----
    // The bridge of the handle stands again: every open request whose two ends a ground path
    // now joins is closed.
    void dropRequestsWithPath(int32_t bridgeHandle);
    // ---- End of the bridges ----
};
// The owner's transport manager; null for a player without one.
aiTransportManager* findTransportManager(player* owner);
// ---- End of the vehicles' block ----
