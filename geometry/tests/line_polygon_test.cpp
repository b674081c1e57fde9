// Line segments and polygons: angles, directions, ray and segment tests with edge margins.
#include "geomtest.h"

// Checks 2-D and 3-D segments, polygons and an ellipse on small cases that can be worked out by
// hand. The polygon tests share a unit square that rays and segments meet at y = 0. Where outputs
// matter on a miss, they are pre-filled with values no case produces, which shows what was
// written: a ray that meets the plane outside the square still sets t, a parallel one sets
// nothing.
TEST(Line, TwoDimensional) {
    const oxCLine2d diagonal(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(diagonal.angle(), 45.0f);
    EXPECT_FLOAT_EQ(diagonal.direction().x, 0.7071068f);
    EXPECT_FLOAT_EQ(diagonal.direction().y, 0.7071068f);
    EXPECT_FLOAT_EQ(diagonal.length(), 1.4142135f);
    EXPECT_FLOAT_EQ(oxCLine2d(0, 0, -1, 0).angle(), 180.0f);
    EXPECT_FLOAT_EQ(oxCLine2d(0, 0, 0, -1).angle(), -90.0f);
    // A segment of zero length yields the zero vector, not the NaN that dividing 0 by 0 would
    // give.
    EXPECT_EQ(oxCLine2d(1, 1, 1, 1).direction(), oxCVector2d());
    oxCLine2d l;
    l.setA(1, 2);
    l.setB(oxCVector2d(4, 6));
    EXPECT_FLOAT_EQ(l.length(), 5.0f);
    EXPECT_EQ(textOf(l), "(1,2)-(4,6)");
    // Input is plain numbers separated by blanks, unlike the bracketed form written above.
    std::istringstream is("5 6 7 8");
    is >> l;
    EXPECT_EQ(l.getA(), oxCVector2d(5, 6));
    EXPECT_EQ(l.getB(), oxCVector2d(7, 8));
}

TEST(Line, ThreeDimensionalTreatsZAsUpForElevation) {
    const oxCLine3d l(0, 0, 0, 1, 0, 1);
    EXPECT_FLOAT_EQ(l.angle(), 0.0f);
    EXPECT_FLOAT_EQ(l.elevation(), 45.0f);
    EXPECT_EQ(oxCLine3d(0, 0, 0, 2, 4, 6).interp(0.5f), oxCVector3d(1, 2, 3));
    EXPECT_TRUE(vecNear(oxCLine3d(1, 1, 1, 1, 1, 4).direction(), oxCVector3d(0, 0, 1), 1e-5f));
    EXPECT_EQ(oxCLine3d(1, 1, 1, 1, 1, 1).direction(), oxCVector3d());
    EXPECT_FLOAT_EQ(oxCLine3d(1, 1, 1, 1, 4, 5).length(), 5.0f);
    EXPECT_EQ(textOf(oxCLine3d(1, 2, 3, 4, 5, 6)), "(1,2,3)-(4,5,6)");
}

namespace {

// The unit square in the plane y = 0; its first three points give the normal (0, -1, 0).
oxCPolygon3d square() {
    // Edge i runs from point i to the next one: edge 0 is x = 0, edge 1 is z = 1, edge 2 is x = 1
    // and edge 3, closing the ring, is z = 0.
    return oxCPolygon3d(oxCVector3d(0, 0, 0), oxCVector3d(0, 0, 1), oxCVector3d(1, 0, 1),
                        oxCVector3d(1, 0, 0));
}

} // namespace

TEST(Polygon, NormalFollowsTheFirstThreePoints) {
    oxCPolygon3d p = square();
    EXPECT_EQ(p.getNumPoints(), 4);
    // The sign matters: first edge cross second edge is (0, 0, 1) x (1, 0, 0) = (0, 1, 0), and the
    // polygon's normal is the opposite of that.
    EXPECT_TRUE(vecNear(p.getNormal(), oxCVector3d(0, -1, 0), 1e-5f));
    oxCPolygon3d two;
    two.addPoint(oxCVector3d(0, 0, 0));
    two.addPoint(oxCVector3d(1, 0, 0));
    EXPECT_EQ(two.getNormal(), oxCVector3d());
}

// One ray against the square. t counts in lengths of dir, not in units of distance: from y = -2
// with dir (0, 2, 0) the plane is met at t = 1. edge is the nearest edge closer than margin, or -1
// if none is; edge and hit are compared only when hits is true.
struct RayCase {
    const char* name;
    oxCVector3d origin, dir;
    float margin;
    bool hits;
    float t;
    int edge;
    oxCVector3d hit;
};

TEST(Polygon, RayTestWithEdgeMargins) {
    const RayCase cases[] = {
        {"centre, no edge within margin",
         {0.5f, 5, 0.5f},
         {0, -1, 0},
         0.4f,
         true,
         5,
         -1,
         {0.5f, 0, 0.5f}},
        {"centre, all edges equally near: the first wins",
         {0.5f, 5, 0.5f},
         {0, -1, 0},
         0.6f,
         true,
         5,
         0,
         {0.5f, 0, 0.5f}},
        {"near edge 1 (z = 1)", {0.5f, 5, 0.9f}, {0, -1, 0}, 0.5f, true, 5, 1, {0.5f, 0, 0.9f}},
        {"near edge 2 (x = 1)", {0.8f, 5, 0.5f}, {0, -1, 0}, 0.5f, true, 5, 2, {0.8f, 0, 0.5f}},
        {"from below, other side",
         {0.5f, -2, 0.25f},
         {0, 2, 0},
         0.3f,
         true,
         1,
         3,
         {0.5f, 0, 0.25f}},
        {"outside", {2, 5, 2}, {0, -1, 0}, 0.1f, false, 5, -1, {}},
        {"behind", {0.5f, 5, 0.5f}, {0, 1, 0}, 0.1f, false, -5, -1, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const oxCPolygon3d p = square();
        // 99 and (7, 7, 7) occur in no expected result, so an output left alone can be told from
        // one that was written.
        float t = 99.0f;
        int edge = 99;
        oxCVector3d hit(7, 7, 7);
        EXPECT_EQ(p.intersectRay(c.origin, c.dir, t, edge, c.margin, hit), c.hits);
        EXPECT_FLOAT_EQ(t, c.t); // written as soon as the plane is met
        if (c.hits) {
            EXPECT_EQ(edge, c.edge);
            EXPECT_TRUE(vecNear(hit, c.hit, 1e-6f));
        } else {
            EXPECT_EQ(hit, oxCVector3d(7, 7, 7));
        }
    }
}

// The direction (1, 0, 0) is at right angles to the normal, so there is no t at all, whereas a
// miss beside the square still reports one.
TEST(Polygon, ParallelRayWritesNothing) {
    const oxCPolygon3d p = square();
    float t = 99.0f;
    int edge = 99;
    oxCVector3d hit(7, 7, 7);
    EXPECT_FALSE(
        p.intersectRay(oxCVector3d(0.5f, 5, 0.5f), oxCVector3d(1, 0, 0), t, edge, 1.0f, hit));
    EXPECT_EQ(t, 99.0f);
    EXPECT_EQ(edge, 99);
    EXPECT_EQ(hit, oxCVector3d(7, 7, 7));
}

TEST(Polygon, FewerThanThreePointsNeverHit) {
    oxCPolygon3d two;
    two.addPoint(oxCVector3d(0, 0, 0));
    two.addPoint(oxCVector3d(1, 0, 0));
    // t and edge start without a value because only the return values are checked here.
    float t;
    int edge;
    oxCVector3d hit;
    EXPECT_FALSE(two.intersectRay(oxCVector3d(0.5f, 5, 0), oxCVector3d(0, -1, 0), t, edge, 1, hit));
    // A cleared polygon keeps its old normal but has no area any more.
    oxCPolygon3d cleared = square();
    (void)cleared.getNormal();
    cleared.clear();
    EXPECT_EQ(cleared.getNumPoints(), 0);
    EXPECT_FALSE(
        cleared.intersectRay(oxCVector3d(0.5f, 5, 0.5f), oxCVector3d(0, -1, 0), t, edge, 1, hit));
    EXPECT_FALSE(
        cleared.intersectLine(oxCVector3d(0.5f, 5, 0.5f), oxCVector3d(0.5f, -5, 0.5f), hit));
}

TEST(Polygon, SegmentTestIncludesBothEnds) {
    const oxCPolygon3d p = square();
    oxCVector3d hit(7, 7, 7);
    // This segment stops at y = 1, short of the plane, and must leave hit alone; the next one runs
    // on to y = -1 and crosses after 5/6 of its length.
    EXPECT_FALSE(p.intersectLine(oxCVector3d(0.5f, 5, 0.5f), oxCVector3d(0.5f, 1, 0.5f), hit));
    EXPECT_EQ(hit, oxCVector3d(7, 7, 7));
    EXPECT_TRUE(p.intersectLine(oxCVector3d(0.5f, 5, 0.5f), oxCVector3d(0.5f, -1, 0.5f), hit));
    EXPECT_TRUE(vecNear(hit, oxCVector3d(0.5f, 0, 0.5f), 1e-5f));
    // The start point lies in the plane itself, so the crossing at parameter 0 has to count.
    EXPECT_TRUE(p.intersectLine(oxCVector3d(0.25f, 0, 0.75f), oxCVector3d(0.25f, -3, 0.75f), hit));
    // Crosses the plane halfway, but at x = 1.5, beyond the square.
    EXPECT_FALSE(p.intersectLine(oxCVector3d(1.5f, 1, 0.5f), oxCVector3d(1.5f, -1, 0.5f), hit));
    EXPECT_FALSE(p.intersectLine(oxCVector3d(0, 1, 0), oxCVector3d(1, 1, 0), hit)); // parallel
}

TEST(Polygon, ANinthPointIsRefused) {
    oxCPolygon3d p;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(p.addPoint(oxCVector3d(float(i), 0, 0)));
    EXPECT_FALSE(p.addPoint(oxCVector3d(99, 99, 99)));
    EXPECT_EQ(p.getNumPoints(), 8);
    EXPECT_EQ(p.getPoint(7), oxCVector3d(7, 0, 0));

    oxCVector3d many[10];
    for (int i = 0; i < 10; ++i)
        many[i] = oxCVector3d(float(i), 1, 0);
    // Ten points go in and the first eight are kept, without a failure being reported.
    const oxCPolygon3d fromArray(10, many);
    EXPECT_EQ(fromArray.getNumPoints(), 8);
    const oxCPolygon3d copy = fromArray;
    EXPECT_EQ(copy.getNumPoints(), 8);
    EXPECT_EQ(copy.getPoint(5), oxCVector3d(5, 1, 0));
}

TEST(Ellipse, CopiesAllFour) {
    oxCEllipse e;
    EXPECT_EQ(e.centreX, 0.0f);
    EXPECT_EQ(e.centreY, 0.0f);
    e.radiusX = 3.0f;
    e.radiusY = 4.0f;
    const oxCEllipse f = e;
    EXPECT_EQ(f.radiusX, 3.0f);
    EXPECT_EQ(f.radiusY, 4.0f);
}
