// cargoVehicle: the base of the vehicles that carry robots and light vehicles (the armoured
// personnel carrier and the helicopter family). The passengers ride hidden on the model's fire
// nodes; the vehicle drives to an unload order's position and lets them out one every 16
// frames around its exit point, or around itself when that lies in another region.
#pragma once

#include "world/vehicle.h"

#include "oxlist.h"

#include <cstdint>

class oxCNode;

class cargoVehicle : public vehicle {
  public:
    static constexpr int32_t kApc = 15;
    // The Bug helicopter keeps no space account: only its passenger count limits it.
    static constexpr int32_t kBug = 23;

    // The vehicle part, then the model's fire nodes: as many passengers and as much space as
    // there are fire nodes (the leaf classes set their own capacities afterwards).
    cargoVehicle(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    cargoVehicle();
    // Every passenger is marked dead and shown, the owner's transport manager is told (not for
    // an object the archive made).
    ~cargoVehicle() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides of earlier operations ----
    bool isCarrier() override { return true; }
    // Drops the first entry of the handle and gives its space back; the unit's marks stay.
    void removeCargo(int handle) override;
    // Any robot.
    bool canCarry(game_object* object) override;
    int getCargoCount() override { return passengers.count; }
    int getCargoLimit() override { return cargoLimit; }
    int getCargoSpace() override { return freeSpace; }
    // A click on a passenger's icon sends the unload of that passenger (not while unloading).
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    // At the end of an unload order's drive the vehicle starts unloading.
    bool onPathEnd() override;

    // ---- the cargo holders' own operations, in slot order ----
    virtual void setCargoLimit(int16_t limit);
    // Sets the initial and the free space.
    virtual void setCargoSpace(int16_t space);
    // The passenger at the index; null beyond the count or for a stale handle.
    virtual commandObj* getCargo(int index);

    // ---- the rest ----
    // Takes the unit of the handle aboard; false when full by count or by space.
    bool loadPassenger(int handle, bool announce);
    // One call per frame of an unload: the first passenger leaves every 16 calls; an empty
    // vehicle stands and drops the order. The passenger that left, or null.
    commandObj* releaseCargo();
    // Lets the passenger of the handle out at once.
    void unloadSingle(int handle);
    // The handle at the index; 0 beyond the count.
    int getCargoHandle(int index);
    // Whether a passenger can attack the target with its current weapon from where it sits.
    bool canPassengersHit(commandObj* target);
    // Every frame (transport helicopter, Bug, APC): the passengers ride on the fire nodes.
    void updatePassengerPositions();
    // The state handlers the leaf classes enter: GS_UNLOAD and GS_AWAIT_ALL_CLEAR.
    int unloadStep();
    int awaitAllClearStep();

    // ---- fields ----
    // Set by setCargoSpace; saved, nothing else reads it.
    int16_t initialSpace = 0;
    // Room left; each passenger takes its type's cargo size (not in the Bug).
    int16_t freeSpace = 0;
    // Most passengers at a time.
    int16_t cargoLimit = 0;
    // Calls of releaseCargo until the next passenger may leave.
    int16_t releaseCountdown = 0;
    // An unload is in progress (the unload order sets it, an empty vehicle clears it).
    bool unloading = false;
    // The model has at least one "d_firenode*" node.
    bool hasFireNodes = false;
    // The passengers' handles in boarding order.
    oxCList<uint32_t> passengers;
    // The model's fire nodes in the node iterator's order; not saved, found again on load.
    oxCNode** fireNodes = nullptr;
    int32_t fireNodeCount = 0;

  private:
    void findFireNodes(bool setCapacity);
    // Where a passenger goes out: the exit point, or the vehicle's own position when the exit
    // lies in another region.
    objpos exitTarget(commandObj* passenger);
    // The passenger's way out: shown, unmarked (first placed at the vehicle's position when
    // fromVehicle), placed at the entry point and routed to a free spot near its exit target,
    // its aggression reset.
    void letOut(commandObj* passenger, bool fromVehicle);
};
