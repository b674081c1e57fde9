// vehicle: the base of the ground vehicles, aircraft and ships (object types 10 to 31). It moves
// a unit along its route: a turn on the spot toward the first waypoint, then the route's path
// node handed to the engine as an animation with the unit's node under it, ended when the
// animation is over. Beside that the ground vehicles' dust, the aircraft's attack runs, the
// ships' water-level paths and idle wander, the speed, and the change of owner.
#pragma once

#include "world/sob.h"

#include "oxlist.h"

#include <cstdint>

class oxCNode;
class oxCPath;
class oxCTrailGenerator;

class vehicle : public sob {
  public:
    // The effect model key of the dust a driving ground vehicle raises.
    static constexpr int kDustModel = 77;
    // Degrees a vehicle turns per second on the spot.
    static constexpr float kTurnRate = 200.0f;

    // A vehicle of the type for the owner, placed at the position.
    vehicle(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    vehicle();
    // Takes the flight path down (the vehicle's node back under the scene root).
    ~vehicle() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides ----
    bool isOperational() override { return true; }
    void makeNeutral() override;
    bool transferTo(player* newOwner) override;
    int captureBy(game_object* captor) override;
    void idleUpdate() override;
    void startMove() override;
    float getSpeed() override;

    // ---- vehicle's own operations, after sob's ----
    virtual void extraHook9(int) {}
    // The GS_TURN handler: turns on the spot toward waypoint 1 of the path, then GS_DRIVE.
    virtual int turnTowardsPath();

    // Puts the unit on its path node: relinked under it, timed by the path's length and the
    // unit's speed, the animation started. Ships (atWaterLevel) follow the water's surface.
    void moveAlongPath(bool atWaterLevel);
    // The same for any mobile unit: robots walk their routes so.
    static void moveUnitAlongPath(sob* unit, bool atWaterLevel);
    // The state handlers the unit classes enter in their tables.
    int vehWaitForPath();
    int vehDrive();
    int vehSail();
    int vehAttack();
    // Forwards to the mobile unit's target line (called each frame by the unit classes).
    int showTargetMarker() { return sob::showTargetMarker(); }
    // The aircraft's dive over the target: a new flight path the vehicle's node follows.
    void buildAttackRun(const objpos& target);
    // The planes' strike: the node under a new path of fifteen waypoints through the target,
    // turned by the ground line from the service building (else the owner's base) to the
    // target, 6 to 16 above the target's ground; played once at the plane's speed (at least 1).
    void createStrikePath(const objpos& target);

    // ---- fields ----
    // First what a driving or attacking vehicle's frame reads.
    // The dust effect under the model; not saved.
    oxCNode* dustNode = nullptr;
    // The attack-run path of an aircraft, owned; null none.
    oxCPath* flightPath = nullptr;
    // Degrees still to turn in GS_TURN; 0 = to be computed.
    float turnRemaining = 0.0f;
    // Saved; not otherwise used.
    float spareFloat = 0.0f;
    // The model node's rotation right after construction.
    float initialRotation[3] = {};
    // Saved, never set or read.
    float circleHeading = 0.0f;
    float circleRadius = 0.0f;
    int32_t circleStep = 0;
    bool circling = false;
    // The tracks, wakes and vapour trails under the model node (they belong to it); not saved.
    oxCList<oxCTrailGenerator*> trails;

  private:
    // The route's path node is the parent of the unit's node.
    bool isFollowingPath() const;
    void hideDust();
    // The dust model under the model's "d_fxdust*" node, once the local player sees the unit.
    void raiseDust();
    // The drive's shared steps after the firing: the end of the animation and the pursuit.
    void finishDriveStep();
    // Takes the flight path down: the vehicle's node back to the scene root.
    void removeFlightPath();
    // A new empty flight path with the vehicle's node under it, unturned; null none.
    oxCPath* startRunPath();
    // Timed by its length and the speed, played once; false (nothing played) for a speed of 0
    // or less.
    bool playRunPath(oxCPath* run, float speed);
    // The books of the old and the new owner around setOwner.
    void changeOwnerBooks(player* newOwner);
};
