// heli: the base of the five helicopter classes (the scout, attack and transport helicopters, the
// Bug and the wasp). A helicopter follows the ground vehicles' routes with its model floating above
// them: an altitude model holds it at a hover height over the ground or the water and tilts it with
// its motion. The base adds the landed flag (take-off and landing in GS_TAKEOFF), direct flights,
// its own moves, reloads and land-or-take-off orders, the hover slider and the downdraft force.
#pragma once

#include "world/cargovehicle.h"

#include <cstdint>

class rotor3D;

class heli : public cargoVehicle {
  public:
    static constexpr int32_t kScoutCopter = 20;
    static constexpr int32_t kAttackCopter = 21;
    static constexpr int32_t kTransportCopter = 22;
    static constexpr int32_t kWasp = 24;
    // The building type every helicopter but the Bug is serviced at.
    static constexpr int32_t kAirHanger = 34;
    // The effect model of the downdraft force under the model.
    static constexpr int kDowndraftModel = 343;

    // A landed helicopter of the type for the owner at the height of its spot.
    heli(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    heli();
    ~heli() override = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides ----
    int executeOrder() override;
    bool isOnGround() override;
    bool isCarrier() override { return false; }
    uint32_t getCannotGoOn() override;
    // Only a helicopter on the ground can be stunned.
    void stun(int duration) override;
    bool onPathEnd() override;
    bool isAtCruiseHeight() override;

    // ---- heli's own operations ----
    // The hover slider, the shadow and the options of the model; the leaf classes add their
    // rotors and fire nodes. Loading: the model was made anew from the saved unit node.
    virtual void bindModelNodes(bool loading);
    // One step of the altitude and tilt model, once per tick after the state table.
    virtual void updateAltitude();

    // Plays the type's landing or take-off sound when the flag changes.
    void setLanded(bool on);
    bool isLanded() const { return landed; }
    // A route to the target: a straight one when direct, else a searched one; GS_WAIT_FOR_PATH.
    void startFlightTo(const objpos& target, bool direct);

    // The state handlers the leaf classes take into their tables.
    int wait_for_path();
    int heliDrive();
    int takeOffOrLand();
    // GS_RELOAD: repaired and rearmed at the service building.
    int reloadStep() {
        repairAndRearm();
        return 0;
    }

    // ---- fields, in saved order ----
    // Created by the leaf classes; owned.
    rotor3D* rotorA = nullptr;
    rotor3D* rotorB = nullptr;
    // On the ground or descending to it.
    bool landed = true;
    float groundClearance = 0.5f;
    float cruiseHeight = 5.0f;
    // Half the hover slider's amplitude at cruise height.
    float bobHeight = 0.1f;
    // The ground (raised to the water) under the unit at the last altitude step.
    float groundHeight = 0.0f;
    // Height above groundHeight.
    float altitude = 0.0f;
    float climbSpeed = 0.0f;
    // The lagging point the tilt chases, and its velocity.
    float driftX = 0.0f;
    float driftZ = 0.0f;
    float driftVelocityX = 0.0f;
    float driftVelocityZ = 0.0f;

  protected:
    // Deletes the rotors (not while the archive deletes what it made).
    void deleteRotors();
    // ORDER_UNLOAD of the carriers: with a destination, the flight there (direct); without (its
    // arrival landed the carrier and cleared it), the unloading. False for any other order.
    bool executeUnloadOrder();
    // A point d behind the unit's node along its heading (turned by extra degrees), at the
    // unit's height.
    objpos pointBehind(float distance, float extraDegrees) const;
    // Where a land order sets down near the spot (moved there); false when no place was found.
    // The Bug lands where it is; the transport helicopter searches its own way.
    virtual bool landingSpot(objpos& spot);

  private:
    // The ground height at the point; 0 without an engine.
    static float groundAt(float x, float z);
    static float waterLevel();
    // The ground under the unit's node, or its kept position.
    objpos nodePlace() const;
    // A free spot near the point for a landing (the point itself when none).
    objpos freeSpotNear(const objpos& at);
    // Both true when they started something (a take-off, a landing, a flight).
    bool executeGoUpDown();
    bool executeReload(int32_t buildingHandle);
};
