// The shape every unit class is built to, once: what its constructor does beside its own parts,
// the report of a default constructor used outside loading, the idle countdown a unit draws as it
// comes to stand, the bobbing slider of the floating and flying classes, and the wait for a route
// that the robots and the helicopter base share (the vehicles have the vehicle's own).
#pragma once

#include "oxvector.h"

#include <cstdint>

class commandObj;
class drawnObj;
class objpos;
class oxCNode;
class sob;
class tiCCountdownTimer;

namespace unitShape {

// Reports "Default constructor only for use by serialization" through the archive's error
// object unless a factory is making the object.
void reportDefaultUse();

// The unit's route record takes the class's gradient multiplier (its type's row).
void applyGradient(sob& unit);
// A class with a combat component of its own makes one and attaches it, unless the neutral
// player owns the unit.
void attachOwnCombat(commandObj& unit);
// The unit asks for GS_STAND (taken over at its first update) from GS_NO_STATE and joins the
// end of the live-object list.
void enterWorld(sob& unit);

// Restarts the countdown with (the gameplay generator's get(range) + base) seconds, truncated to
// whole milliseconds.
void restartIdleCountdown(tiCCountdownTimer& countdown, float range, float base);
// The unit is aboard a carrier that still lives: its cargo mark names it (a unit on its way to
// board names the carrier only in its carrier handle).
bool isAboard(const commandObj& unit);
// The neutral player (slot 0), or none.
bool isNeutralOwned(const commandObj& unit);

// A building (32..70) or a territory flag (138): what takes a walk to a free space beside it.
bool isBuildingOrFlag(int32_t type);
// The object of the handle while it lives; null for 0, a negative or a stale handle.
commandObj* liveObject(int32_t handle);

// Where the unit's sounds play: its node's place, read without touching its kept position.
objpos soundPlace(const drawnObj& unit);

// Puts a slider between the unit's model node and its parent ("bob_" and the model's name): the
// model's translation moves to the slider, which bobs between the two offsets on the y axis over
// the seconds in the animator mode and names the unit as its owner; the unit's node becomes the
// slider. The slider, or null for a unit without a model.
oxCNode* insertBobbingSlider(sob& unit, const oxCVector3d& minimum, const oxCVector3d& maximum,
                             float seconds, int mode);

// What waits for its route: a robot walks it (GS_WALK); a helicopter turns to it, and only once
// it flies at its cruising height.
enum class routeFollower { robot, heli };

// The GS_WAIT_FOR_PATH handler the robot classes and the helicopter base share; the trace text of
// a missing route names the class ("laser::wait_for_path() : no path"). Always 0.
int waitForPath(sob& unit, routeFollower follower, const char* noPathTrace);
// Its steps for a failed route (a ride asked for, the battalion left, the unit stands) and for a
// ready one (moving, or arrival when there is nothing to follow); the construction robot takes
// them into its own wait.
void routeFailed(sob& unit, routeFollower follower);
void routeReady(sob& unit, routeFollower follower);

} // namespace unitShape
