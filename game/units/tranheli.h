// tranheli: the transport helicopter (object type 22), the computer players' transport. It
// carries any unit of cargo size up to 8 (a hero transport only heroes and carriers of a mission
// object), opens its door (to -60 degrees) when it stands on dry ground with room aboard, and
// lands on a free patch of ground it searches around the spot.
#pragma once

#include "units/heli.h"

#include <cstdint>

class door;

class tranheli : public heli {
  public:
    static constexpr int32_t kType = 22;
    static constexpr int16_t kCapacity = 8;
    static constexpr int kLandingTries = 40;
    static constexpr float kDoorSeconds = 0.25f;
    static constexpr float kDoorOpenAngle = -60.0f;
    static constexpr int kStateCount = 9;

    tranheli(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    tranheli() = default;
    // Deletes the rotors and the door (not while the archive deletes what it made).
    ~tranheli() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override;
    void bindModelNodes(bool loading) override;
    int executeOrder() override;
    bool isCarrier() override { return true; }
    bool canCarry(game_object* candidate) override;
    // Both answers live in one static position: each call overwrites the last one's.
    objpos& getEntryPoint() override;
    objpos& getExitPointFor(commandObj* passenger) override;
    // It never pursues.
    void pursueTarget(bool) override {}
    void checkPursuit() override {}

    // Up to 40 tries on a widening spiral from the spot's cell (the start angle drawn from the
    // gameplay generator): the first cell whose 19-cell footprint is standable ground of the
    // spot's zone with no unit within 2 but itself and its passengers, else the first whose
    // footprint passes. False, the spot
    // unchanged, when no footprint passes.
    bool findLandingSpot(objpos& spot);
    // Whether the 19 cells around the cell (cx, cz) are standable ground of the zone.
    bool footprintPasses(int cx, int cz, uint16_t zone);
    // Whether a unit or building other than the helicopter and its passengers stands within 2
    // of the candidate.
    bool othersNear(const objpos& candidate);

    int stand();
    int unloadHandler() { return unloadStep(); }
    int allClearHandler() { return awaitAllClearStep(); }

    static const stateHandler kStates[kStateCount];

    // Owned; the door nodes under the model.
    door* hatch = nullptr;

  protected:
    bool landingSpot(objpos& spot) override { return findLandingSpot(spot); }

  private:
    void enterState(uint16_t newState);
};
