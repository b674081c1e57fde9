// cargoBuilding: the base of the structures that hold robots (bunker, defence tower, tech centre,
// interrogation and intelligence buildings, prison, senate, vault, comms tower, Viper HQ and
// teleporter). The passengers stay live world objects, hidden on the model's fire nodes; they
// board by count and by cargo size, leave one every 16 frames of an unload or one at once, and
// fire from inside the bunker and the defence tower.
#pragma once

#include "world/building.h"

#include "oxlist.h"

#include <cstdint>

class oxCNode;

class cargoBuilding : public building {
  public:
    // The building part, then the model's fire nodes: as many passengers and as much space as
    // there are fire nodes (the leaf classes set their own capacities afterwards).
    cargoBuilding(int type, const objpos& position, player* newOwner);
    // For the archive only; anywhere else it reports the misuse.
    cargoBuilding();
    // Every passenger is marked dead and shown (not for an object the archive made).
    ~cargoBuilding() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides of earlier operations ----
    bool isCarrier() override { return true; }
    // Drops every entry of the handle; the space comes back only for a removed entry.
    void removeCargo(int handle) override;
    // A robot of the building's owner, or any robot while the neutral player owns it.
    bool canCarry(game_object* object) override;
    int getCargoCount() override { return passengers.count; }
    int getCargoLimit() override { return cargoLimit; }
    int getCargoSpace() override { return freeSpace; }
    // A click on a passenger's icon sends the unload of that passenger (not while unloading).
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;

    // ---- the cargo holders' own operations, in slot order ----
    virtual void setCargoLimit(int16_t limit);
    // Sets the initial and the free space.
    virtual void setCargoSpace(int16_t space);
    // The passenger at the index; null beyond the count or for a stale handle.
    virtual commandObj* getCargo(int index);
    // One call per frame of an unload: the first passenger leaves every 16 calls; an empty
    // holder ends the unload. teleport sends it to the current order's position. The passenger
    // that left, or null.
    virtual commandObj* releaseCargo(bool teleport);

    // ---- the rest ----
    // Takes the unit of the handle aboard; false when full by count or by space.
    bool loadPassenger(int handle, bool announce);
    // Lets the passenger of the handle out at once.
    void unloadSingle(int handle);
    // The handle at the index; 0 beyond the count.
    int getCargoHandle(int index);
    // Whether a passenger can attack the target with its current weapon from where it sits.
    bool canPassengersHit(commandObj* target);
    // Every passenger's combat component stops its attack.
    void stopPassengerAttacks();
    // The state handlers the leaf classes enter: GS_UNLOAD (and the teleporter's state 40),
    // GS_ATTACK (bunker and defence tower).
    int unloadStep();
    int attackStep();

    // ---- fields ----
    // Set by setCargoSpace; saved, nothing else reads it.
    int16_t initialSpace = 0;
    // Room left; each passenger takes its type's cargo size.
    int16_t freeSpace = 0;
    // Most passengers at a time.
    int16_t cargoLimit = 0;
    // Calls of releaseCargo until the next passenger may leave.
    int16_t releaseCountdown = 0;
    // An unload is in progress (the unload order sets it, an empty holder clears it).
    bool unloading = false;
    // The model has at least one "d_firenode*" node.
    bool hasFireNodes = false;
    // The passengers' handles in boarding order.
    oxCList<uint32_t> passengers;
    // The model's fire nodes in the node iterator's order; not saved, found again on load.
    oxCNode** fireNodes = nullptr;
    int32_t fireNodeCount = 0;

  private:
    // The fire nodes of the model; at construction also the limit and the space.
    void findFireNodes(bool setCapacity);
    // The passenger's way out: placed at the entry point (before or after its exit point is
    // taken) and routed to a free spot within radius of the exit point.
    void letOut(commandObj* passenger, float radius, bool atEntryFirst);
    // What every leaving passenger has in common at the end: the marks cleared, its aggression
    // reset and its room given back, the doors opened for 2 s.
    void afterLeaving(commandObj* passenger);
};
