// oxCPath: waypoint editing and times, positions and directions along straight and spline
// routes, children carried along the cycle, the debug lines and the path block.
#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "nodescript.h"
#include "oxpath.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using oxanimtest::AnimTest;

// Builds routes from waypoints with relative times and checks the positions, turns, child
// placements, debug lines and script blocks that oxCPath makes of them. Most tests call fill and
// then query the path directly. PathUpdate instead goes through the animator, where setTime and
// then path.update place the children. Positions come in two forms, one that stops at the ends of
// the route and one that runs on past them. The path remembers its last turn, so the turn tests
// compare its answers with those of a fresh copy, bit for bit.
void expectNear(const oxCVector3d& got, const oxCVector3d& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// A path through the points with the given times.
void fill(oxCPath& path, std::initializer_list<oxCVector3d> points,
          std::initializer_list<float> times) {
    // Clearing first lets a test fill the same path again without waypoints left over from the
    // route before.
    path.clearAllWaypoints();
    int i = 0;
    for (const oxCVector3d& p : points) {
        // Inserting at the current count appends. A new waypoint starts at the origin with time 0,
        // so its position is set afterwards.
        EXPECT_TRUE(path.insertWaypoint(i));
        path.setWaypointPosition(i, p);
        ++i;
    }
    i = 0;
    // Waypoints for which no time is given keep time 0; an empty list leaves them all there.
    for (float t : times)
        path.setWaypointRelativeTime(i++, t);
}

TEST(oxCPath, ANewPathIsAnEmptyLockedAnimatedNode) {
    std::unique_ptr<oxCNode> made(oxCNode::createNode(OX_NODE_TYPE_PATH));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getNodeType(), OX_NODE_TYPE_PATH);
    EXPECT_STREQ(made->getTypeString(), "path");
    EXPECT_NE(made->getAnimator(), nullptr);
    EXPECT_TRUE(made->getOption(OX_NODE_LOCK_TRANSLATION));
    EXPECT_TRUE(made->getOption(OX_NODE_LOCK_ROTATION));
    auto* path = static_cast<oxCPath*>(made.get());
    EXPECT_EQ(path->getNumWaypoints(), 0);
    EXPECT_EQ(path->getBankAmount(), 0.0f);
    // Without waypoints there is nothing to index, so both forms answer the origin.
    expectNear(path->getInterpolatedPosition(0.5f), oxCVector3d(0, 0, 0));
    expectNear(path->getInterpolatedPositionX(0.5f), oxCVector3d(0, 0, 0));
}

TEST(oxCPath, WaypointEditingChecksItsIndexes) {
    oxCPath path;
    // Valid places run from 0 to the count, where the count itself appends. On an empty path only
    // 0 is allowed.
    EXPECT_FALSE(path.insertWaypoint(1)) << "count + 1";
    EXPECT_FALSE(path.insertWaypoint(-1));
    EXPECT_EQ(path.getNumWaypoints(), 0);
    fill(path, {{1, 0, 0}, {2, 0, 0}}, {0.0f, 1.0f});
    EXPECT_FALSE(path.insertWaypoint(3));
    EXPECT_EQ(path.getNumWaypoints(), 2);
    // Inserting between two waypoints moves the later one up: (2, 0, 0) goes from index 1 to index
    // 2.
    ASSERT_TRUE(path.insertWaypoint(1));
    expectNear(path.getWaypointPosition(1), oxCVector3d(0, 0, 0));
    EXPECT_EQ(path.getWaypointRelativeTime(1), 0.0f);
    expectNear(path.getWaypointPosition(2), oxCVector3d(2, 0, 0));

    // Writing outside the range is ignored, and reading there gives zeros.
    path.setWaypointPosition(5, oxCVector3d(9, 9, 9));
    path.setWaypointRelativeTime(-1, 0.5f);
    expectNear(path.getWaypointPosition(5), oxCVector3d(0, 0, 0));
    EXPECT_EQ(path.getWaypointRelativeTime(-1), 0.0f);
    // With three waypoints index 3 is just past the end, so nothing is removed.
    path.removeWaypoint(3);
    EXPECT_EQ(path.getNumWaypoints(), 3);
    path.removeWaypoint(1);
    expectNear(path.getWaypointPosition(1), oxCVector3d(2, 0, 0));
    path.clearAllWaypoints();
    EXPECT_EQ(path.getNumWaypoints(), 0);
}

// Proportional times divide the distance travelled by the whole length; linear times divide the
// index by the last index.
TEST(oxCPath, TimesFollowTheDistanceOrTheIndex) {
    const struct {
        const char* what;
        std::initializer_list<oxCVector3d> points;
        bool proportional;
        // For x = 0, 1, 3 the middle waypoint lies 1 of 3 along, time 1/3. If all points coincide
        // the length is 0, so the times fall back to even steps. The linear case has gaps of 1, 2
        // and 7, which must not influence its thirds.
        std::initializer_list<float> expected;
    } cases[] = {
        {"x = 0, 1, 3", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, true, {0.0f, 1.0f / 3.0f, 1.0f}},
        {"all at one point", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, true, {0.0f, 0.5f, 1.0f}},
        {"one waypoint", {{5, 0, 0}}, true, {0.0f}},
        {"linear",
         {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {10, 0, 0}},
         false,
         {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        oxCPath path;
        fill(path, c.points, {});
        // Every time starts at 0.7, a value no case expects, so a time that was not written would
        // show.
        for (int i = 0; i < path.getNumWaypoints(); ++i)
            path.setWaypointRelativeTime(i, 0.7f);
        if (c.proportional)
            path.setProportionalTime();
        else
            path.setLinearTime();
        int i = 0;
        // The index has already moved on when the message is built, hence the i - 1.
        for (float t : c.expected)
            EXPECT_NEAR(path.getWaypointRelativeTime(i++), t, 1e-6f) << c.what << " " << i - 1;
    }
}

TEST(oxCPath, StraightSegmentsHoldAtTheEndsUnlessExtended) {
    oxCPath path;
    fill(path, {{0, 0, 0}, {2, 0, 0}, {2, 0, 4}}, {0.0f, 0.5f, 1.0f});
    const struct {
        float t;
        // The last segment covers 4 units of z in 0.5 of time, 8 per unit of time, so 0.2 past the
        // end adds 1.6 and gives 5.6. Before the start the first segment runs back at 4 per unit,
        // so -0.5 gives x -2.
        oxCVector3d held, extended;
    } cases[] = {
        {0.25f, {1, 0, 0}, {1, 0, 0}},
        {0.75f, {2, 0, 2}, {2, 0, 2}}, // halfway along the second segment
        {1.0f, {2, 0, 4}, {2, 0, 4}},
        {1.2f, {2, 0, 4}, {2, 0, 5.6f}},
        {0.0f, {0, 0, 0}, {0, 0, 0}},
        {-0.5f, {0, 0, 0}, {-2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        expectNear(path.getInterpolatedPosition(c.t), c.held);
        expectNear(path.getInterpolatedPositionX(c.t), c.extended);
    }
}

// Two waypoints at the same time leave a segment without duration, and dividing by that would give
// NaN or infinity. The position must be the segment's start, at whatever time is asked.
TEST(oxCPath, WaypointsAtOneTimeGiveTheStartOfTheirSegment) {
    oxCPath path;
    fill(path, {{1, 0, 0}, {5, 0, 0}}, {0.5f, 0.5f});
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.75f, 2.0f}) {
        SCOPED_TRACE(t);
        const oxCVector3d x = path.getInterpolatedPositionX(t);
        EXPECT_TRUE(std::isfinite(x.x));
        expectNear(x, oxCVector3d(1, 0, 0));
        // Here the turn only has to be finite; its value is left open.
        const oxCVector3d r = path.getInterpolatedRotation(t);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    }
    // The last segment, from (3, 0, 0) to (3, 0, 3), has no duration. Running on past the end has
    // no speed to use, so it stays at the segment's start.
    fill(path, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}}, {0.0f, 1.0f, 1.0f});
    expectNear(path.getInterpolatedPositionX(1.5f), oxCVector3d(3, 0, 0));
}

TEST(oxCPath, TheSplineFlagFollowsTheCurveThroughTheWaypoints) {
    oxCPath path;
    fill(path, {{0, 0, 0}, {4, 0, 4}, {8, 0, 0}}, {0.0f, 0.5f, 1.0f});
    path.setFlag(OX_PATH_SPLINE);
    expectNear(path.getInterpolatedPosition(0.5f), oxCVector3d(4, 0, 4));
    // The straight segment would have z 2 here, halfway to the middle waypoint.
    const oxCVector3d quarter = path.getInterpolatedPosition(0.25f);
    EXPECT_GT(quarter.z, 2.0f) << "the curve bulges past the straight segment";
    expectNear(path.getInterpolatedPosition(1.5f), oxCVector3d(8, 0, 0));
}

TEST(oxCPath, TheRotationPointsAlongTheRoute) {
    oxCPath path;
    fill(path, {{7, 1, 2}}, {0.0f});
    // One waypoint gives no direction, so the turn is zero at every time.
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f})
        expectNear(path.getInterpolatedRotation(t), oxCVector3d(0, 0, 0));

    fill(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {0.0f, 0.5f, 1.0f});
    // Heading is measured from +z towards +x, in degrees: +z is 0 and +x is 90.
    EXPECT_NEAR(path.getInterpolatedRotation(0.25f).y, 90.0f, 1e-3f) << "along +x";
    EXPECT_NEAR(path.getInterpolatedRotation(0.75f).y, 0.0f, 1e-3f) << "along +z";
    EXPECT_EQ(path.getInterpolatedRotation(0.25f).z, 0.0f) << "no bank on straight segments";
    // Before the start the position stands still, so there is no direction and the turn is zero.
    expectNear(path.getInterpolatedRotation(-0.1f), oxCVector3d(0, 0, 0));

    // A curve banks by the bank amount in degrees of the curvature's angle.
    path.setFlag(OX_PATH_SPLINE | OX_PATH_BANK);
    path.setBankAmount(0.0f);
    EXPECT_EQ(path.getInterpolatedRotation(0.5f).z, 0.0f);
    path.setBankAmount(1.0f);
    const float bank = path.getInterpolatedRotation(0.5f).z;
    path.setBankAmount(2.0f);
    // Twice zero is still zero, so the bank must be nonzero for the comparison below to say
    // anything.
    EXPECT_NE(bank, 0.0f);
    EXPECT_NEAR(path.getInterpolatedRotation(0.5f).z, 2.0f * bank, 1e-3f);
}

std::array<uint32_t, 3> bitsOf(const oxCVector3d& v) {
    std::array<uint32_t, 3> bits;
    std::memcpy(&bits[0], &v.x, 4);
    std::memcpy(&bits[1], &v.y, 4);
    std::memcpy(&bits[2], &v.z, 4);
    return bits;
}

// The path remembers its last turn: after any change of what the turn reads, it answers what a
// copy that never remembered anything computes, and that answer differs from the one before.
TEST(oxCPath, TheRememberedTurnFollowsEveryChangeOfTheRoute) {
    const struct {
        const char* what;
        // The time at which the turn is asked, chosen so that the edit changes the turn there.
        // Moving waypoint 1 from time 0.5 to 0.2, for example, shifts 0.25 from the first segment
        // to the second.
        float t;
        // The setup runs before the first question, the edit between the two. For the linear and
        // proportional cases the setup puts waypoint 1 at 0.8, so 0.6 lies on the +x segment. The
        // edit brings it back to 0.5, and 0.6 then lies on the +z segment.
        std::function<void(oxCPath&)> setup, edit;
    } cases[] = {
        {"a waypoint moves", 0.25f, nullptr,
         [](oxCPath& p) { p.setWaypointPosition(1, oxCVector3d(10, 5, 0)); }},
        {"a waypoint's time", 0.25f, nullptr,
         [](oxCPath& p) { p.setWaypointRelativeTime(1, 0.2f); }},
        {"a waypoint is inserted", 0.75f, nullptr, [](oxCPath& p) { p.insertWaypoint(2); }},
        {"a waypoint is removed", 0.25f, nullptr, [](oxCPath& p) { p.removeWaypoint(1); }},
        {"the waypoints are cleared", 0.25f, nullptr, [](oxCPath& p) { p.clearAllWaypoints(); }},
        {"linear times", 0.6f, [](oxCPath& p) { p.setWaypointRelativeTime(1, 0.8f); },
         [](oxCPath& p) { p.setLinearTime(); }},
        {"proportional times", 0.6f, [](oxCPath& p) { p.setWaypointRelativeTime(1, 0.8f); },
         [](oxCPath& p) { p.setProportionalTime(); }},
        {"the spline flag", 0.25f, nullptr, [](oxCPath& p) { p.setFlag(OX_PATH_SPLINE); }},
        {"the bank flag", 0.25f,
         [](oxCPath& p) {
             // The curve and the bank amount are in place beforehand, so the flag alone makes the
             // difference.
             p.setFlag(OX_PATH_SPLINE);
             p.setBankAmount(1.0f);
         },
         [](oxCPath& p) { p.setFlag(OX_PATH_BANK); }},
        {"the bank amount", 0.25f,
         [](oxCPath& p) {
             p.setFlag(OX_PATH_SPLINE | OX_PATH_BANK);
             p.setBankAmount(1.0f);
         },
         [](oxCPath& p) { p.setBankAmount(2.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oxCPath path;
        fill(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {0.0f, 0.5f, 1.0f});
        if (c.setup)
            c.setup(path);
        // This first question is what makes the path remember a turn.
        const oxCVector3d before = path.getInterpolatedRotation(c.t);
        c.edit(path);
        const oxCVector3d after = path.getInterpolatedRotation(c.t);
        // Copied after the edit, so it has the new route but has to work out its turn itself.
        const oxCPath fresh(path);
        EXPECT_EQ(bitsOf(after), bitsOf(fresh.getInterpolatedRotation(c.t)));
        // If an edit did not affect the turn, an outdated answer would equal the new one and the
        // comparison above would prove nothing.
        EXPECT_NE(bitsOf(after), bitsOf(before)) << "the change must show in the turn";
    }
}

// The heading alone is the turn's heading bit for bit, and a turn asked for after the heading
// alone at the same time still has its pitch and bank: on straight, spline, banked, standing
// and one-point routes, before, along and past them, in either order.
TEST(oxCPath, TheHeadingAloneIsTheTurnsHeading) {
    const struct {
        const char* what;
        std::function<void(oxCPath&)> make;
    } routes[] = {
        {"climbing corner",
         [](oxCPath& p) {
             fill(p, {{0, 0, 0}, {10, 4, 0}, {10, 1, -10}}, {0.0f, 0.5f, 1.0f});
         }},
        {"banked spline",
         [](oxCPath& p) {
             fill(p, {{0, 0, 0}, {10, 3, 5}, {-5, 0, 10}, {0, 2, 20}}, {0.0f, 0.3f, 0.6f, 1.0f});
             p.setFlag(OX_PATH_SPLINE | OX_PATH_BANK);
             p.setBankAmount(1.5f);
         }},
        {"standing",
         [](oxCPath& p) {
             fill(p, {{3, 1, 3}, {3, 1, 3}}, {0.0f, 1.0f});
         }},
        {"one point",
         [](oxCPath& p) {
             fill(p, {{3, 1, 3}}, {0.0f});
         }},
    };
    // Covers times before, on and past the route. The two zeros compare equal but differ in their
    // bits.
    const float times[] = {-0.1f, -0.0f, 0.0f, 0.25f, 0.5f, 0.8f, 1.0f, 1.5f};
    for (const auto& r : routes)
        for (float t : times)
            for (bool headingFirst : {true, false}) {
                SCOPED_TRACE(std::string(r.what) + " at " + std::to_string(t) +
                             (headingFirst ? ", heading first" : ", turn first"));
                // A new path for each combination, so nothing is remembered from the time or the
                // order tried before.
                oxCPath path;
                r.make(path);
                // Copied before the path is asked anything, and asked only for the turn, so it
                // gives the reference value.
                const oxCPath fresh(path);
                const oxCVector3d want = fresh.getInterpolatedRotation(t);
                float heading = 0.0f;
                oxCVector3d turn;
                if (headingFirst) {
                    heading = path.getInterpolatedHeading(t);
                    turn = path.getInterpolatedRotation(t);
                } else {
                    turn = path.getInterpolatedRotation(t);
                    heading = path.getInterpolatedHeading(t);
                }
                EXPECT_EQ(bitsOf(turn), bitsOf(want));
                // The heading is put into a vector only to reuse bitsOf; element 1 is the y
                // component.
                EXPECT_EQ(bitsOf(oxCVector3d(0, heading, 0))[1], bitsOf(want)[1]);
            }
}

// A straight route of 10 units with a duration of 1, looping, with two children. One unit of time
// is one cycle, so ten times the cycle position is the expected x.
class PathUpdate : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        fill(path, {{0, 0, 0}, {10, 0, 0}}, {0.0f, 1.0f});
        path.setDuration(1.0f);
        path.setPhase(0.25f);
        path.setMode(oxANIMATOR_LOOPFORWARD);
        first = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "first");
        second = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "second");
        path.addChild(first);
        path.addChild(second);
        // The event list is shared between tests, so it is emptied before the path is updated.
        oxtest::frameEvents().clear();
    }
    // Counts the "update" entries the named child has left in the shared event list.
    static int updatesOf(const char* name) {
        int n = 0;
        for (const auto& e : oxtest::frameEvents())
            n += e == std::string("update ") + name;
        return n;
    }
    oxCPath path;
    oxtest::FrameNode* first = nullptr;
    oxtest::FrameNode* second = nullptr;
};

TEST_F(PathUpdate, ChildrenFollowEachOtherAtThePhaseSpacing) {
    const struct {
        // The first child is one phase of 0.25 ahead of the clock, the second two. Clock 0.3 gives
        // 0.55 and 0.8, so x 5.5 and 8. Clock 0.9 gives 1.15 and 1.4, which wrap to 0.15 and 0.4,
        // so x 1.5 and 4.
        float clock, first, second;
    } cases[] = {
        {0.3f, 5.5f, 8.0f}, {0.9f, 1.5f, 4.0f}, // both past the end of the cycle, wrapped
    };
    for (const auto& c : cases) {
        oxCAnimator::setTime(c.clock, false);
        path.update();
        EXPECT_NEAR(first->getTranslation().x, c.first, 1e-4f) << c.clock;
        EXPECT_NEAR(second->getTranslation().x, c.second, 1e-4f) << c.clock;
    }
    EXPECT_EQ(updatesOf("first"), 2) << "children are updated too";
}

TEST_F(PathUpdate, ChildrenKeepWhatTheirOptionsAndThePathFlagsSay) {
    path.clearAllWaypoints();
    // A climbing route, so that a child that keeps its height can be told from one that follows
    // the path.
    fill(path, {{0, 0, 0}, {10, 10, 0}}, {0.0f, 1.0f});
    first->setTranslation(oxCVector3d(0, 3, 0), OX_TRANSFORM_SET);
    first->setOption(OX_NODE_ON_GROUND);
    first->setRotation(oxCVector3d(11, 22, 33), OX_TRANSFORM_SET);
    second->setRotation(oxCVector3d(11, 22, 33), OX_TRANSFORM_SET);
    second->setOption(OX_NODE_ALIGN_TO_GROUND);
    oxCAnimator::setTime(0.25f, false); // first at t = 0.5, second at 0.75
    path.update();
    EXPECT_NEAR(first->getTranslation().x, 5.0f, 1e-4f);
    EXPECT_EQ(first->getTranslation().y, 3.0f) << "keeps its height";
    EXPECT_NEAR(second->getTranslation().y, 7.5f, 1e-4f);
    expectNear(first->getRotation(), oxCVector3d(11, 22, 33)); // not turned without the flag

    path.setFlag(OX_PATH_ORIENT);
    // The clock has not moved; only the new flag can change the rotations.
    path.update();
    // The route is one straight segment with the same turn everywhere, so the turn at 0.5 also
    // serves for the second child at 0.75.
    const oxCVector3d along = path.getInterpolatedRotation(0.5f);
    expectNear(first->getRotation(), along, 1e-3f);
    EXPECT_NEAR(second->getRotation().x, 11.0f, 1e-4f) << "keeps its pitch and roll";
    EXPECT_NEAR(second->getRotation().y, along.y, 1e-3f);
    EXPECT_NEAR(second->getRotation().z, 33.0f, 1e-4f);

    // The flag form of the height rule.
    first->clearOption(OX_NODE_ON_GROUND);
    path.setFlag(OX_PATH_KEEP_HEIGHT);
    // The second child never had the ground option, so only the path's flag can preserve this
    // height. The path itself would put it at 7.5.
    second->setTranslation(oxCVector3d(0, -2, 0), OX_TRANSFORM_SET);
    path.update();
    EXPECT_EQ(second->getTranslation().y, -2.0f);
}

TEST_F(PathUpdate, APathWithoutChildrenOrUpdateLeavesThemAlone) {
    path.setUpdateMode(oxANIMATOR_PERIODIC);
    // With a step of 2 the path is left out on the odd frame reached by the next setTime, so the
    // children are not placed.
    path.setFrameStep(2);
    oxCAnimator::setTime(0.3f, false); // frame 1: not this frame
    path.update();
    EXPECT_EQ(first->getTranslation().x, 0.0f);
    EXPECT_EQ(updatesOf("first"), 1) << "children update in any case";
}

// ---- render -------------------------------------------------------------------------------------

class PathRender : public oxtest::ActiveContextTest {};

TEST_F(PathRender, TheRouteIsDrawnAsLinesAndTheSplineAsTenStepsAWaypoint) {
    oxCPath path;
    fill(path, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, {0.0f, 0.5f, 1.0f});
    path.render(rc);
    // Two straight segments, and ten spline steps for each of the three waypoints. Both are drawn
    // although the spline flag is not set.
    EXPECT_EQ(rc->log().count("drawLine3d"), 2u + 30u) << rc->log().dump();
    // The waypoints must be drawn with the world matrix reset, and that change has to stay between
    // the push and the pop.
    EXPECT_TRUE(rc->log().inOrder(
        {"multiplyWorldMatrix", "pushState", "resetWorldMatrix", "drawLine3d", "popState"}))
        << rc->log().dump();

    fill(path, {{1, 1, 1}}, {0.0f});
    rc->log().clear();
    path.render(rc);
    // A single waypoint has no segment, so it is drawn as a point; its ten spline steps are still
    // there.
    EXPECT_EQ(rc->log().count("drawPoint3d"), 1u);
    EXPECT_EQ(rc->log().count("drawLine3d"), 10u);

    const struct {
        // Hiding the lines leaves nothing to draw on a path without children. Hiding the node must
        // silence its child as well, so only that case is given one.
        uint32_t flags, option;
        bool children;
    } silent[] = {{OX_PATH_HIDE_LINES, 0, false}, {0, OX_NODE_HIDDEN, true}};
    for (const auto& c : silent) {
        oxCPath quiet;
        fill(quiet, {{0, 0, 0}, {1, 0, 0}}, {0.0f, 1.0f});
        quiet.setFlag(c.flags);
        quiet.setOption(c.option);
        if (c.children)
            quiet.addChild(new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "child"));
        rc->log().clear();
        quiet.render(rc);
        EXPECT_TRUE(rc->log().empty()) << rc->log().dump();
    }
}

TEST_F(PathRender, HiddenLinesStillDrawTheChildren) {
    oxCPath path;
    path.setFlag(OX_PATH_HIDE_LINES);
    auto* child = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "child");
    // The box places the child inside the view, so that culling cannot be the reason for it not
    // being drawn.
    child->setOwnBox(oxCBox3d(oxCVector3d(-1, -1, 9), oxCVector3d(1, 1, 11))); // in view
    path.addChild(child);
    path.render(rc);
    EXPECT_EQ(rc->log().count("drawLine3d"), 0u);
    EXPECT_EQ(child->renders, 1);
}

// ---- script -------------------------------------------------------------------------------------

TEST_F(AnimTest, ThePathBlockRoundTripsInBothForms) {
    // The reader is not told which form the file has; it must recognise text and binary itself.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        oxCScene scene;
        auto* path = new oxCPath;
        scene.addChild(path);
        path->rename(oxCName("route"));
        fill(*path, {{1.5f, 2, 3}, {4, 5, 6.25f}, {-7, 8, 9}}, {0.0f, 0.3f, 1.0f});
        path->setBankAmount(0.75f);
        path->setFlag(OX_PATH_HIDE_LINES | OX_PATH_ORIENT | OX_PATH_BANK | OX_PATH_SPLINE |
                      OX_PATH_KEEP_HEIGHT);
        path->setDuration(12.0f);
        // A path inside a path checks that the inner block ends where it should and does not mix
        // with the outer one.
        auto* child = new oxCPath;
        child->rename(oxCName("inner"));
        path->addChild(child);
        ASSERT_TRUE(oxanimtest::writeNode(path, "path.oxs", binary, &scene));

        oxCScene into;
        const auto r = oxanimtest::readNodes("path.oxs", into);
        ASSERT_TRUE(r.ok);
        // The nodes come back with the parent first, then its child.
        ASSERT_EQ(r.nodes.size(), 2u);
        auto* read = static_cast<oxCPath*>(r.nodes[0]);
        EXPECT_EQ(read->getName(), oxCName("route"));
        ASSERT_EQ(read->getNumWaypoints(), 3);
        for (int i = 0; i < 3; ++i) {
            expectNear(read->getWaypointPosition(i), path->getWaypointPosition(i));
            // Times must come back exactly, 0.3 included, in the text form as well; positions are
            // compared with a small tolerance.
            EXPECT_EQ(read->getWaypointRelativeTime(i), path->getWaypointRelativeTime(i));
        }
        EXPECT_EQ(read->getBankAmount(), 0.75f);
        // Five flags were set and four come back.
        EXPECT_EQ(read->getFlags(),
                  uint32_t(OX_PATH_HIDE_LINES | OX_PATH_ORIENT | OX_PATH_BANK | OX_PATH_SPLINE))
            << "the height flag is not stored";
        EXPECT_EQ(read->getDuration(), 12.0f);
        EXPECT_EQ(r.nodes[1]->getName(), oxCName("inner"));
    }
}

TEST_F(AnimTest, APathBlockWithABadFlagOrEntryIsAnError) {
    const struct {
        const char* text;
        // The kind of failure differs: a bad option value and a foreign keyword each set an error
        // code, while the waypoint with three numbers fails the read with the code still at none.
        // This is why ok and the error are checked separately.
        oxScriptError error;
    } cases[] = {
        {"path (\n\toption(loop)\n)\n", oxSCRIPTERROR_VALUE},
        {"path (\n\tfov(1.0)\n)\n", oxSCRIPTERROR_KEYWORD},
        {"path (\n\twaypoint(1.0, 2.0, 3.0)\n)\n", oxSCRIPTERROR_NONE},
    };
    for (const auto& c : cases) {
        oxtest::writeBytes("bad.oxs", c.text);
        oxCScene scene;
        const auto r = oxanimtest::readNodes("bad.oxs", scene);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

} // namespace
