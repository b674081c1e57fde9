// oxCPath: a scene node holding a route of waypoints, each a position with a relative time
// 0..1, joined by straight segments or a Hermite spline. Over its animation cycle it carries its
// children along the route, optionally turning and banking them; the game also keeps plain
// routes (unit paths, camera flights) in it and asks it for positions and directions.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"
#include "oxspline.h"

#include <cstdint>

enum oxPathFlag : uint32_t {
    OX_PATH_HIDE_LINES = 0x1,
    OX_PATH_ORIENT = 0x2,      // children are turned along the route
    OX_PATH_BANK = 0x4,        // and banked in curves (spline routes)
    OX_PATH_SPLINE = 0x8,      // spline through the waypoints, else straight segments
    OX_PATH_KEEP_HEIGHT = 0x10 // children keep their own height; not stored in scripts
};

class oxCPath : public oxCNode, public oxCAnimator {
  public:
    // Translation and rotation locked; no waypoints.
    oxCPath();
    // Node part, animator part, flags, waypoints and bank amount; no tree links.
    oxCPath(const oxCPath& other);
    oxCPath& operator=(const oxCPath&) = delete;
    // Deletes the children.
    ~oxCPath() override;

    // The path block after its keyword.
    bool readScript(oxCScript* script) override;
    // "path", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_PATH; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "path"; }
    void render(oxCRenderContext* ctx) override;
    // Carries the children along the route, then updates them.
    void update() override;

    // ---- waypoints ------------------------------------------------------------------------------
    int getNumWaypoints() const { return waypoints.getNumPoints(); }
    // For 0 <= i <= count: a waypoint at the origin with time 0 before position i.
    bool insertWaypoint(int i);
    // Indexes outside the waypoints do nothing.
    void removeWaypoint(int i);
    void clearAllWaypoints();
    // (0, 0, 0) and 0 outside the waypoints; the setters ignore such indexes.
    oxCVector3d getWaypointPosition(int i) const;
    void setWaypointPosition(int i, const oxCVector3d& position);
    float getWaypointRelativeTime(int i) const;
    void setWaypointRelativeTime(int i, float t);
    // Waypoint i gets i / (count - 1); a single one 0.
    void setLinearTime();
    // Times in proportion to the distance along the straight segments.
    void setProportionalTime();

    void setBankAmount(float amount) { bank_amount = amount; }
    float getBankAmount() const { return bank_amount; }
    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }
    uint32_t getFlags() const { return flags; }

    // ---- positions along the route ---------------------------------------------------------
    // Held at the first waypoint before the start and at the last one after the end.
    oxCVector3d getInterpolatedPosition(float t) const;
    // Straight segments, the first and last continued beyond the ends.
    oxCVector3d getInterpolatedPositionX(float t) const;
    // (pitch, heading, bank) in degrees of the direction of travel at t.
    oxCVector3d getInterpolatedRotation(float t) const;
    // getInterpolatedRotation(t).y, without the pitch and bank.
    float getInterpolatedHeading(float t) const;

  private:
    // The route for changing: every edit goes through here, which forgets the remembered turn.
    oxCSpline3d& editWaypoints();
    // The turn at t; with the heading alone, pitch and bank are left 0.
    oxCVector3d computeRotation(float t, bool headingAlone) const;
    // The remembered turn at t, worked out again when it is not the one for t or lacks the
    // pitch and bank that are asked for.
    const oxCVector3d& rememberedTurn(float t, bool headingAlone) const;
    // The segment k..k+1 holding t > 0 (k = count - 1 beyond the last time).
    int findSegment(float t) const;
    // The point on the line through waypoints a and b at time t, measured from a; a itself when
    // their times are equal.
    oxCVector3d alongLine(int a, int b, float t) const;
    bool validIndex(int i) const { return i >= 0 && i < getNumWaypoints(); }

    oxCSpline3d waypoints;
    float bank_amount = 0.0f;
    uint32_t flags = 0;

    // The last turn asked for: a unit's turret asks again for the turn at the time the path has
    // just carried the unit to, which saves two atan2 a unit and frame. Keyed on the bits of the
    // time, the flags and the bank amount; an edit of the waypoints forgets it. A unit aligned
    // to the ground and its turret want the heading alone, which spares the pitch's atan2.
    struct TurnMemo {
        bool valid = false;
        bool headingAlone = false;
        uint32_t time_bits = 0;
        uint32_t flags = 0;
        uint32_t bank_bits = 0;
        oxCVector3d turn;
    };
    mutable TurnMemo turn_memo;
};
