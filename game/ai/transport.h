// aiTransportManager (bolt-on type 22): a computer player's carrier of ground units where they
// cannot walk. Riders with the same start and goal share one of 20 requests; an APC or a
// transport helicopter of the manager's own battalion fetches them, carries them and lets them
// out. It also plans one teleporter for a strong player and sends idle units through it, and
// lists the broken bridges on the routes its requests need.
#pragma once

#include "ai/aimanagers.h"
#include "world/objpos.h"

#include "oxlist.h"

#include <cstdint>

class battalion;
class cargoVehicle;
class commandObj;
class player;
class sob;

// ---- Used by the command objects' destruction ----
// The computer player's transport manager drops the handle from every request (nothing for
// other players).
void removeFromTransportRequests(player* owner, int32_t handle);

class aiTransportManager : public aiBoltOnManager {
  public:
    static constexpr int32_t kMaxRequests = 20;
    static constexpr int32_t kMaxPassengers = 12;
    static constexpr int32_t kRequestBytes = 124;
    static constexpr int32_t kTeleporterBytes = 40;
    static constexpr int32_t kQueueSlots = 4;
    static constexpr int32_t kApc = 15;
    static constexpr int32_t kHelicopter = 22;
    static constexpr int32_t kTeleporter = 44;

    struct request {
        int32_t first = 0;
        uint32_t vehicle = 0;
        bool vehicleAttached = false;
        bool inUse = false;
        int32_t passengerCount = 0;
        uint32_t passengers[kMaxPassengers] = {};
        bool boarding[kMaxPassengers] = {};
        objpos pickup;
        objpos dropOff;
        int32_t pickupZone = 0;
        int32_t dropOffZone = 0;
        int32_t tripsStarted = 0;
        int32_t tripsCompleted = 0;

        bool atPickup() const { return tripsStarted == tripsCompleted; }
    };

    // For the archive's factory only.
    aiTransportManager();
    explicit aiTransportManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    const char* getName() const override { return "Transport Manager"; }
    void restartTimer() override;
    void setParameter(int32_t, int32_t) override {}
    void process(player* p) override;

    // The zone of a position: the ground region at whole x and z, 0 outside 0..255.
    static int32_t zoneOf(const objpos& position);

    // ---- Used by the vehicles ----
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
    void vehicleDestroyed(uint32_t handle);
    // ---- End of the cargo holders ----
    // The transport of the handle reached its pickup or drop-off point.
    void vehicleReachedPoint(uint32_t handle);
    // ---- Used by the bridges ----
    // The bridge of the handle stands again: every open request whose two ends a ground path
    // now joins is closed.
    void dropRequestsWithPath(int32_t bridgeHandle);
    // ---- End of the bridges ----
    // ---- The teleporter's ----
    void setTeleporter(uint32_t handle);
    // A unit entered the teleporter: once every queued unit is in, it sends them.
    void checkTeleporterLoaded(uint32_t handle);
    void resetTeleporterQueue();
    void resetTeleporterQueue(int32_t) { resetTeleporterQueue(); }
    // Destroyed bridges on the routes the requests need (the bridge repairs read it).
    oxCList<uint32_t>& getBrokenBridges() { return brokenBridges; }

    // The passengers in the requests in use, counted; and whether the counts agree with the
    // records (the checking build asks every frame).
    int32_t countActive() const;
    bool countsAgree() const;

    int32_t activeRequests = 0;
    request requests[kMaxRequests];
    battalion* transportBattalion = nullptr;
    uint32_t teleporter = 0;
    uint32_t teleporterQueue[kQueueSlots] = {};
    bool teleporterBusy = false;
    objpos teleportDestination;
    bool spareFlag = false;
    oxCList<uint32_t> brokenBridges;

  private:
    void closeRequest(int32_t index, bool destroyed);
    // The vehicle for the request; null when none is free (one may be wanted).
    commandObj* findVehicle(int32_t index);
    // A place for the vehicle near the position (moved there); false when none.
    static bool findParking(commandObj* vehicle, objpos& position);
    int32_t requestOfVehicle(uint32_t handle) const;
    void strikePassenger(request& r, int32_t slot);
    void collectBrokenBridges(const request& r);
    void planTeleporter(player* p);
};
// The owner's transport manager; null for a player without one.
aiTransportManager* findTransportManager(player* owner);

// The player's transport manager's counts agree with its requests (true without one): the
// checking build asks every frame and reports a disagreement through the game's error object.
bool checkTransportCounts(player* p);
