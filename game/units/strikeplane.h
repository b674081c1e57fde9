// strikePlane: what the fighter and the stealth bomber share. A plane flies no ground routes:
// an attack order builds a strike path through the target (vehicle::createStrikePath) and closes
// the order queue; the plane flies the path once, marks the target for its owner on this machine
// until it drops, plays its firing loop during the run, and is removed when the path ends. It is
// never stunned and never on the ground.
#pragma once

#include "units/firingloop.h"
#include "world/turret.h"
#include "world/vehicle.h"

#include <cstdint>

class strikePlane : public vehicle {
  public:
    static constexpr int kStateCount = 3;

    // The vehicle of the type, the gun mount on the model's node of the pattern (lower case),
    // the combat component, GS_STAND, the live-object list, the place; then the restore steps.
    strikePlane(int32_t type, const objpos& position, player* owner, const char* gunNode);
    // For the archive only; anywhere else it reports the misuse.
    strikePlane();
    // Silences the loop and gives the marker back (not while the archive deletes what it made).
    ~strikePlane() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override;
    int executeOrder() override;
    void stun(int) override {}
    bool isOnGround() override { return false; }

    // GS_STAND: nothing.
    int standStill() { return 0; }
    // GS_ATTACK: the class's strike.
    int strike();

    static const stateHandler kStates[kStateCount];

    // Part of the object, saved.
    gun mount;
    objpos strikeTarget;
    bool bombDropped = false;
    // The target marker of the local player's plane (an effect model); not saved.
    oxCNode* targetMarker = nullptr;
    // The firing loop: the class's shared slots and the unit's loop. Not saved.
    loopSamples* firingSamples = nullptr;
    firingLoop loop;

  protected:
    // The class's own steps.
    virtual int markerModel() const = 0;
    // Before the drop, once the marker is up: the class's drop or its wait.
    virtual void approach() = 0;
    // The model's nodes again (after construction and loading).
    virtual void restoreNodes() = 0;
    // The maximum range of the weapon of the plane's weapon type; 0 without one.
    float weaponRange(int weapon);
    void resetLoop();

  private:
    void enterState(uint16_t newState);
    void showMarker();
    void dropMarker();
};
