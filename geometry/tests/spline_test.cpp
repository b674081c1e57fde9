// Splines: tangents, length, evaluation at and between the points, editing.
#include "geomtest.h"

namespace {

// Builds small splines by appending points and spacing their times evenly, then checks oxCSpline3d
// against cubic segments worked out by hand. Each segment is shaped by its two end points and
// their tangents, with u running from 0 to 1 inside it. Edits such as insertPoint, setPos and
// removePoint refresh tangents and length at once, so the tests read them back without any further
// call.
oxCSpline3d splineOf(std::initializer_list<oxCVector3d> points) {
    oxCSpline3d s;
    for (const oxCVector3d& p : points)
        s.insertPoint(s.getNumPoints(), p);
    // Inserted points start at time 0, so without this they would all coincide in time. Three
    // points get 0, 0.5 and 1.
    s.setLinearTime();
    return s;
}

} // namespace

TEST(Spline, TwoPointsHaveUnitTangents) {
    const oxCSpline3d s = splineOf({oxCVector3d(0, 0, 0), oxCVector3d(2, 0, 0)});
    EXPECT_EQ(s.getRelativeTime(1), 1.0f);
    // With just two points the tangents are the unit direction, although the points are 2 apart.
    // In longer splines an end tangent is the full difference to its neighbour.
    EXPECT_TRUE(vecNear(s.getTangent(0), oxCVector3d(1, 0, 0), 1e-5f));
    EXPECT_TRUE(vecNear(s.getTangent(1), oxCVector3d(1, 0, 0), 1e-5f));
    EXPECT_TRUE(vecNear(s.getInterpolatedPos(0.5f), oxCVector3d(1, 0, 0), 1e-5f));
    EXPECT_FLOAT_EQ(s.getLength(), 2.0f);
}

TEST(Spline, CatmullRomTangentsAndSegments) {
    const oxCSpline3d s =
        splineOf({oxCVector3d(0, 0, 0), oxCVector3d(1, 0, 0), oxCVector3d(1, 1, 0)});
    EXPECT_EQ(s.getRelativeTime(0), 0.0f);
    EXPECT_EQ(s.getRelativeTime(1), 0.5f);
    EXPECT_EQ(s.getRelativeTime(2), 1.0f);
    EXPECT_EQ(s.getTangent(0), oxCVector3d(1, 0, 0));
    // An inner tangent is half the difference of the two neighbours: ((1, 1, 0) - (0, 0, 0)) / 2.
    EXPECT_EQ(s.getTangent(1), oxCVector3d(0.5f, 0.5f, 0));
    EXPECT_EQ(s.getTangent(2), oxCVector3d(0, 1, 0));
    EXPECT_EQ(s.getInterpolatedPos(0.5f), oxCVector3d(1, 0, 0));
    // The length is the sum of the straight distances between points, 1 + 1, not the length of the
    // curve.
    EXPECT_FLOAT_EQ(s.getLength(), 2.0f);
    // Second segment at u = 0.5: P0/2 + P1/2 + T0/8 - T1/8.
    EXPECT_TRUE(vecNear(s.getInterpolatedPos(0.75f), oxCVector3d(1.0625f, 0.4375f, 0), 1e-6f));
    // First segment at u = 0.5: first derivative -1.5 P0 + 1.5 P1 - T0/4 - T1/4, second
    // derivative -T0 + T1.
    EXPECT_TRUE(vecNear(s.getInterpolatedDir(0.25f), oxCVector3d(1.125f, -0.125f, 0), 1e-6f));
    // Both derivatives are taken with respect to u. The segment lasts 0.5, but the results are not
    // scaled up by that duration.
    EXPECT_TRUE(vecNear(s.getInterpolatedBank(0.25f), oxCVector3d(-0.5f, 0.5f, 0), 1e-6f));
}

TEST(Spline, EvaluationOutsideTheTimes) {
    const oxCSpline3d s =
        splineOf({oxCVector3d(0, 0, 0), oxCVector3d(1, 0, 0), oxCVector3d(1, 1, 0)});
    // Position and direction are clamped to the end points and their tangents when the time lies
    // outside the spline.
    EXPECT_EQ(s.getInterpolatedPos(1.5f), oxCVector3d(1, 1, 0));
    EXPECT_EQ(s.getInterpolatedPos(-1.0f), oxCVector3d(0, 0, 0));
    EXPECT_EQ(s.getInterpolatedDir(-1.0f), s.getTangent(0));
    EXPECT_EQ(s.getInterpolatedDir(2.0f), s.getTangent(2));
    // Bank: beyond the end, the last segment at u = 1: 6 P1 - 6 P2 + 2 T1 + 4 T2.
    EXPECT_TRUE(vecNear(s.getInterpolatedBank(2.0f), oxCVector3d(1, -1, 0), 1e-6f));
    // Before the start there is no special case: segment 0 at u = -1,
    // -18 P0 + 18 P1 - 10 T0 - 8 T1.
    EXPECT_TRUE(vecNear(s.getInterpolatedBank(-0.5f), oxCVector3d(4, -4, 0), 1e-5f));

    const oxCSpline3d empty;
    EXPECT_EQ(empty.getInterpolatedPos(0.5f), oxCVector3d());
    // With no points the direction falls back to the z axis, so a caller still gets a unit vector,
    // while position and bank are zero.
    EXPECT_EQ(empty.getInterpolatedDir(0.5f), oxCVector3d(0, 0, 1));
    EXPECT_EQ(empty.getInterpolatedBank(0.5f), oxCVector3d());
    const oxCSpline3d one = splineOf({oxCVector3d(3, 4, 5)});
    EXPECT_EQ(one.getRelativeTime(0), 0.0f);
    EXPECT_EQ(one.getInterpolatedPos(0.7f), oxCVector3d(3, 4, 5));
    EXPECT_EQ(one.getInterpolatedBank(0.7f), oxCVector3d());
}

TEST(Spline, CoincidentEndsGiveThatPoint) {
    oxCSpline3d s = splineOf(
        {oxCVector3d(0, 0, 0), oxCVector3d(1, 1, 1), oxCVector3d(1, 1, 1), oxCVector3d(2, 0, 0)});
    // The tangent here is (0.5, 0.5, 0.5), so the cubic alone would swing away from the point and
    // back. The times are 0, 1/3, 2/3 and 1, which puts all three samples in the middle segment,
    // where the equal ends must win.
    ASSERT_NE(s.getTangent(1), oxCVector3d());
    for (float t : {0.34f, 0.5f, 0.6f})
        EXPECT_EQ(s.getInterpolatedPos(t), oxCVector3d(1, 1, 1)) << t;
}

TEST(Spline, EditingRebuilds) {
    oxCSpline3d s = splineOf({oxCVector3d(0, 0, 0), oxCVector3d(1, 0, 0), oxCVector3d(1, 1, 0)});
    // The result is true even though nothing was inserted, so it can't be used to tell whether the
    // point went in; the count can.
    EXPECT_TRUE(s.insertPoint(5, oxCVector3d(9, 9, 9))); // outside 0 .. count: nothing
    EXPECT_EQ(s.getNumPoints(), 3);
    EXPECT_TRUE(s.insertPoint(0, oxCVector3d(-1, 0, 0)));
    EXPECT_EQ(s.getNumPoints(), 4);
    EXPECT_EQ(s.getPos(0), oxCVector3d(-1, 0, 0));
    EXPECT_EQ(s.getPos(1), oxCVector3d(0, 0, 0));
    EXPECT_EQ(s.getRelativeTime(0), 0.0f); // a new point has time 0
    EXPECT_FLOAT_EQ(s.getLength(), 3.0f);
    s.setPos(3, oxCVector3d(1, 2, 0));
    // Moving the last point from (1, 1, 0) to (1, 2, 0) stretches the final stretch to 2, so the
    // total is 1 + 1 + 2.
    EXPECT_FLOAT_EQ(s.getLength(), 4.0f);
    EXPECT_EQ(s.getTangent(3), oxCVector3d(0, 2, 0));
    s.removePoint(0);
    s.removePoint(7); // not there: nothing but a rebuild
    EXPECT_EQ(s.getNumPoints(), 3);
    EXPECT_FLOAT_EQ(s.getLength(), 3.0f);
    s.setRelativeTime(1, 0.25f);
    EXPECT_EQ(s.getRelativeTime(1), 0.25f);
    s.setProportionalTime(); // keeps the times
    EXPECT_EQ(s.getRelativeTime(1), 0.25f);
    s.setMode(1, OX_SPLINE_POINT_DEFAULT);
    EXPECT_EQ(s.getMode(1), OX_SPLINE_POINT_DEFAULT);

    oxCSpline3d two = splineOf({oxCVector3d(0, 0, 0), oxCVector3d(2, 0, 0)});
    two.removePoint(0);
    EXPECT_EQ(two.getNumPoints(), 1);
    // A single remaining point has no segments, so the earlier length of 2 must not linger.
    EXPECT_EQ(two.getLength(), 0.0f);
    two.clear();
    EXPECT_EQ(two.getNumPoints(), 0);
}

TEST(Spline, CopiesAreIndependentAndKeepTheLength) {
    oxCSpline3d s = splineOf({oxCVector3d(0, 0, 0), oxCVector3d(3, 4, 0)});
    oxCSpline3d copy;
    copy = s;
    EXPECT_FLOAT_EQ(copy.getLength(), 5.0f);
    // Changing the source after the assignment shows that the copy has its own points. The
    // source's length becomes 10, which the copy constructed below must carry over.
    s.setPos(1, oxCVector3d(6, 8, 0));
    EXPECT_EQ(copy.getPos(1), oxCVector3d(3, 4, 0));
    const oxCSpline3d constructed(s);
    EXPECT_FLOAT_EQ(constructed.getLength(), 10.0f);
}

TEST(Spline, ZeroDurationSegmentDoesNotDivideByZero) {
    oxCSpline3d s;
    s.insertPoint(0, oxCVector3d(0, 0, 0));
    s.insertPoint(1, oxCVector3d(1, 0, 0)); // both times 0
    const oxCVector3d b = s.getInterpolatedBank(0.0f);
    // The segment's duration is 0, so working out u by plain division would give infinity or NaN.
    // The test asks for finite components and leaves their values open.
    EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z));
}
