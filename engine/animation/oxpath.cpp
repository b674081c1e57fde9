// oxCPath: waypoint editing, positions and directions along the route, carrying the children,
// the route's debug lines and the path block of the scripts.
#include "oxpath.h"

#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscriptblock.h"
#include "oxtrig.h"
#include "oxturn.h"
#include "oxvertex.h"
#include "oxviewport.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Keeps a route of timed waypoints and carries the child nodes along it. update turns the
// animator's time into a position for each child and, with the orient option, into a turn as well;
// the spline option decides whether both follow the curve or the straight segments. Turns are
// remembered in turn_memo, which editWaypoints drops on each change to the route. The script block
// stores waypoints in route order, and this table gives the option flags their keywords for both
// reading and writing.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_PATH_HIDE_LINES, oxID_INVISIBLE},
                                              {OX_PATH_ORIENT, oxID_ORIENT},
                                              {OX_PATH_BANK, oxID_BANK},
                                              {OX_PATH_SPLINE, oxID_SPLINE}};

// Colours of the debug display: the straight route and the spline through it.
const oxCColour kLineColour(128, 0, 128, 255);
const oxCColour kSplineColour(0, 128, 0, 255);

oxCVertex coloured(const oxCVector3d& p, const oxCColour& c) {
    oxCVertex v;
    v.setCoords(p);
    v.setColour(c, true);
    return v;
}

} // namespace

oxCPath::oxCPath() {
    setOption(OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION);
}

// turn_memo is not carried over; the copy works out its turns again from the waypoints, flags and
// bank amount it takes.
oxCPath::oxCPath(const oxCPath& other)
    : oxCNode(other), oxCAnimator(other), waypoints(other.waypoints),
      bank_amount(other.bank_amount), flags(other.flags) {}

oxCPath::~oxCPath() {
    editWaypoints().clear();
    deleteChildren();
}

// ---- waypoints ----------------------------------------------------------------------------------

oxCSpline3d& oxCPath::editWaypoints() {
    // The memo is keyed by time, flags and bank amount but not by the waypoints, so each edit has
    // to come through here. Changing waypoints directly would leave an outdated turn in use.
    turn_memo.valid = false;
    return waypoints;
}

// An index equal to the count appends: with 3 waypoints, 0 to 3 are accepted. The new waypoint
// sits at the origin at time 0 until the caller sets both.
bool oxCPath::insertWaypoint(int i) {
    if (i < 0 || i > getNumWaypoints())
        return false;
    editWaypoints().insertPoint(i, oxCVector3d(0.0f, 0.0f, 0.0f));
    editWaypoints().setRelativeTime(i, 0.0f);
    invalidateBoundingBox(true);
    return true;
}

void oxCPath::removeWaypoint(int i) {
    if (!validIndex(i))
        return;
    editWaypoints().removePoint(i);
    invalidateBoundingBox(true);
}

void oxCPath::clearAllWaypoints() {
    editWaypoints().clear();
    invalidateBoundingBox(true);
}

oxCVector3d oxCPath::getWaypointPosition(int i) const {
    return validIndex(i) ? waypoints.getPos(i) : oxCVector3d(0.0f, 0.0f, 0.0f);
}

void oxCPath::setWaypointPosition(int i, const oxCVector3d& position) {
    if (!validIndex(i))
        return;
    editWaypoints().setPos(i, position);
    invalidateBoundingBox(true);
}

float oxCPath::getWaypointRelativeTime(int i) const {
    return validIndex(i) ? waypoints.getRelativeTime(i) : 0.0f;
}

void oxCPath::setWaypointRelativeTime(int i, float t) {
    if (!validIndex(i))
        return;
    editWaypoints().setRelativeTime(i, t);
    invalidateBoundingBox(true);
}

void oxCPath::setLinearTime() {
    editWaypoints().setLinearTime();
    invalidateBoundingBox(true);
}

// Spaces the times by straight distance, so that children keep an even speed along the segments.
// Waypoints at x = 0, 1 and 4 have legs of 1 and 3, a total of 4, and get the times 0, 0.25 and 1.
void oxCPath::setProportionalTime() {
    const int n = getNumWaypoints();
    if (n == 1)
        editWaypoints().setRelativeTime(0, 0.0f);
    if (n <= 1)
        return;
    float total = 0.0f;
    for (int i = 0; i + 1 < n; ++i)
        total += (waypoints.getPos(i + 1) - waypoints.getPos(i)).length();
    // With all waypoints in one place there is no distance to share out, and along / total would
    // be 0 / 0.
    if (total == 0.0f) {
        setLinearTime();
        return;
    }
    float along = 0.0f;
    for (int j = 0; j + 1 < n; ++j) {
        editWaypoints().setRelativeTime(j, along / total);
        along += (waypoints.getPos(j + 1) - waypoints.getPos(j)).length();
    }
    // Set outright and not from the running sum, whose rounding could miss 1 by a little.
    editWaypoints().setRelativeTime(n - 1, 1.0f);
    invalidateBoundingBox(true);
}

// ---- positions along the route ------------------------------------------------------------------

int oxCPath::findSegment(float t) const {
    // Finds the first segment whose end time is not before t, which relies on the times ascending.
    // With the times 0, 0.25 and 1, t = 0.25 gives 0, t = 0.5 gives 1, and t = 1.2 gives 2, the
    // last waypoint, which starts no segment. The negated comparison sends a NaN to the last
    // waypoint too.
    const int n = getNumWaypoints();
    int k = 0;
    while (k < n - 1 && !(t <= waypoints.getRelativeTime(k + 1)))
        ++k;
    return k;
}

oxCVector3d oxCPath::alongLine(int a, int b, float t) const {
    const float ta = waypoints.getRelativeTime(a);
    const float tb = waypoints.getRelativeTime(b);
    const oxCVector3d& pa = waypoints.getPos(a);
    // Two waypoints at one time have no extent in time: the segment's start stands for it.
    if (tb == ta)
        return pa;
    // Not clamped, so a t outside the two times carries on along the line. From x = 1 at 0.25 to x
    // = 4 at 1, t = 0.5 gives x = 2.
    return pa + (waypoints.getPos(b) - pa) * ((t - ta) / (tb - ta));
}

oxCVector3d oxCPath::getInterpolatedPosition(float t) const {
    const int n = getNumWaypoints();
    if (n == 0)
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    if (n == 1 || t <= 0.0f)
        return waypoints.getPos(0);
    if (flags & OX_PATH_SPLINE)
        return waypoints.getInterpolatedPos(t);
    const int k = findSegment(t);
    // Past the last time the straight route stops at its last waypoint, and k + 1 would be no
    // waypoint.
    if (k == n - 1)
        return waypoints.getPos(n - 1);
    return alongLine(k, k + 1, t);
}

// Like getInterpolatedPosition, but it follows the straight segments whatever the spline option
// says and runs on beyond both ends. computeRotation needs that to get a direction near the ends.
oxCVector3d oxCPath::getInterpolatedPositionX(float t) const {
    const int n = getNumWaypoints();
    if (n <= 0)
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    if (n == 1)
        return waypoints.getPos(0);
    if (t <= 0.0f) {
        // The first segment continued backwards; written from its far end as a line through
        // both, so at equal times the first waypoint stands for it.
        if (waypoints.getRelativeTime(0) == waypoints.getRelativeTime(1))
            return waypoints.getPos(0);
        return alongLine(1, 0, t);
    }
    const int k = findSegment(t);
    // Extends the last segment: from x = 1 at 0.25 to x = 4 at 1, t = 1.2 gives x = 4.8.
    if (k == n - 1)
        return alongLine(n - 2, n - 1, t);
    return alongLine(k, k + 1, t);
}

oxCVector3d oxCPath::getInterpolatedRotation(float t) const {
    return rememberedTurn(t, false);
}

float oxCPath::getInterpolatedHeading(float t) const {
    return rememberedTurn(t, true).y;
}

// Holds the last turn worked out, which helps when several questions concern the same time. The
// reference is to the memo itself and the next call may overwrite it, so both callers return a
// copy.
const oxCVector3d& oxCPath::rememberedTurn(float t, bool headingAlone) const {
    uint32_t time_bits, bank_bits;
    // The bits are compared, not the floats: a NaN then matches itself and does not force a new
    // computation each time.
    std::memcpy(&time_bits, &t, sizeof t);
    std::memcpy(&bank_bits, &bank_amount, sizeof bank_amount);
    TurnMemo& m = turn_memo;
    // A full turn also answers a question for the heading, but a memo with the heading alone has
    // no pitch or bank and cannot answer for a full turn.
    if (!m.valid || m.time_bits != time_bits || m.flags != flags || m.bank_bits != bank_bits ||
        (m.headingAlone && !headingAlone))
        m = {true, headingAlone, time_bits, flags, bank_bits, computeRotation(t, headingAlone)};
    return m.turn;
}

oxCVector3d oxCPath::computeRotation(float t, bool headingAlone) const {
    const int n = getNumWaypoints();
    // A single waypoint gives no direction, and before the start no turn is applied.
    if (n <= 1 || t < 0.0f)
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    oxCVector3d v;
    float bank = 0.0f;
    if (flags & OX_PATH_SPLINE) {
        v = waypoints.getInterpolatedDir(t);
        // Banking exists only on the spline and is skipped when just the heading is wanted. Equal
        // x and z in w make 45 degrees, which a bank_amount of 0.5 turns into 22.5.
        if ((flags & OX_PATH_BANK) && !headingAlone) {
            const oxCVector3d w = waypoints.getInterpolatedBank(t);
            bank = oxRadToDeg(std::atan2(w.x, w.z)) * bank_amount;
        }
    } else {
        const float length = waypoints.getLength();
        if (length != 0.0f) {
            // The direction is taken between two points a little before and after t, which also
            // softens the turn at a corner. A length of 20 gives e = 0.02, so at t = 0.5 the
            // points are those at 0.48 and 0.52.
            const float e = 0.4f / length;
            v = getInterpolatedPositionX(t + e) - getInterpolatedPositionX(t - e);
        } else {
            // With no length there is no direction to take and 0.4 / length is undefined, so a
            // fixed vector stands in.
            v = oxCVector3d(0.0f, 1.0f, 0.0f);
        }
    }
    v.normalize();
    if (headingAlone)
        return oxCVector3d(0.0f, oxHeadingOf(v), 0.0f);
    float pitch = 0.0f, heading = 0.0f;
    v.toAngles(pitch, heading);
    return oxCVector3d(pitch, heading, bank);
}

// ---- frame passes -------------------------------------------------------------------------------

void oxCPath::update() {
    // The children are placed before updateChildren runs, so that their own update starts from
    // this frame's position.
    if (needToUpdate() && first_child) {
        float t = getInterpolatedTime();
        for (oxCNode* child = first_child; child; child = child->getNext()) {
            oxCVector3d position = getInterpolatedPosition(t);
            // Such a child follows the route in x and z only and keeps its own height.
            if (child->getOption(OX_NODE_ON_GROUND) || (flags & OX_PATH_KEEP_HEIGHT))
                position.y = child->getTranslation().y;
            child->setTranslation(position, OX_TRANSFORM_SET);
            if (flags & OX_PATH_ORIENT) {
                // A child aligned to the ground keeps its own pitch and roll.
                oxCVector3d turn;
                if (child->getOption(OX_NODE_ALIGN_TO_GROUND)) {
                    turn = child->getRotation();
                    turn.y = getInterpolatedHeading(t);
                } else {
                    turn = getInterpolatedRotation(t);
                }
                child->setRotation(turn, OX_TRANSFORM_SET);
            }
            // Each child trails the previous one by the phase, wrapped at 1: a time of 0.6 and a
            // phase of 0.25 give 0.6, 0.85 and 0.1.
            if (child->getNext())
                t = std::fmod(t + getPhase(), 1.0f);
        }
    }
    updateChildren();
}

void oxCPath::render(oxCRenderContext* ctx) {
    // With the lines hidden and no children there is nothing to draw. A path with hidden lines
    // still goes on to draw its children.
    if (!ctx || getOption(OX_NODE_HIDDEN) || ((flags & OX_PATH_HIDE_LINES) && !first_child))
        return;
    applyWorldMatrix(ctx);
    const int n = getNumWaypoints();
    if (!(flags & OX_PATH_HIDE_LINES)) {
        // The waypoints are drawn with the world matrix reset, as their coordinates stand. The
        // push and pop keep that reset and the clipping change away from the children drawn below.
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        if (oxCViewport* viewport = ctx->getViewport(-1))
            viewport->resetWorldMatrix();
        ctx->setClipping(true, 255);
        oxCMaterial material(true);
        material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
        material.select();
        if (n == 1)
            ctx->drawPoint3d(coloured(waypoints.getPos(0), kLineColour));
        for (int i = 0; i + 1 < n; ++i)
            ctx->drawLine3d(coloured(waypoints.getPos(i), kLineColour),
                            coloured(waypoints.getPos(i + 1), kLineColour));
        // Ten pieces per waypoint, so 4 waypoints give 40 pieces over the times 0 to 1. The curve
        // is shown whether or not the children follow it.
        const int steps = 10 * n;
        for (int i = 0; i < steps; ++i)
            ctx->drawLine3d(
                coloured(waypoints.getInterpolatedPos(float(i) / float(steps)), kSplineColour),
                coloured(waypoints.getInterpolatedPos(float(i + 1) / float(steps)), kSplineColour));
        ctx->popState();
    }
    // Tested only after the debug lines, so it decides about the children alone.
    if (!clipToView(ctx))
        return;
    renderChildren(ctx);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCPath::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        float values[4];
        switch (keyword) {
        case oxID_WAYPOINT: {
            // The four values are read before a waypoint is made, so a failed read leaves no
            // half-filled one behind.
            if (!oxblock::readFloats(s, values, 4))
                return oxblock::Entry::failed;
            // Taken before the insertion, which raises the count. Entries are appended in script
            // order, behind waypoints the path already has.
            const int i = getNumWaypoints();
            insertWaypoint(i);
            setWaypointPosition(i, oxCVector3d(values[0], values[1], values[2]));
            setWaypointRelativeTime(i, values[3]);
            break;
        }
        case oxID_BANK:
            if (!oxblock::readFloat(s, values[0]))
                return oxblock::Entry::failed;
            bank_amount = values[0];
            break;
        case oxID_OPTION:
            return oxblock::readOption(s, kOptionSymbols, flags);
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCPath::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_PATH) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    for (int i = 0; ok && i < getNumWaypoints(); ++i) {
        const oxCVector3d& p = waypoints.getPos(i);
        // Position first and time last, the order in which readScript takes its four values.
        ok = s->writeSymbol(oxID_WAYPOINT) && s->writeBeginList() && s->writeFloat(p.x, 10) &&
             s->writeFloat(p.y, 10) && s->writeFloat(p.z, 10) &&
             s->writeFloat(waypoints.getRelativeTime(i), 10) && s->writeEnd();
    }
    ok = ok && s->writeSymbolWithFloat(oxID_BANK, bank_amount, 10);
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    // The block is closed even after a failed write, which is why writeEnd comes before ok.
    ok = s->writeEnd() && ok;
    // The children are written after the path's block has been closed, not inside it, and also
    // when an earlier write failed.
    return writeChildren(s) && ok;
}
