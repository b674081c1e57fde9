// The immediate wire shapes, read back from the recording context's call log: the number of
// lines, their end points and their plane.
#include "oxdraw.h"
#include "recordingcontext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The two ends of one logged line, in the order in which they were drawn, so tests can check
// direction and joins.
struct Segment {
    oxCVector3d a, b;
};

class DrawHelpers : public testing::Test {
  protected:
    // Collects the lines in call order, which the tests rely on when they index segments. The
    // positions are copied out, so the result stays usable after the log is cleared.
    std::vector<Segment> lines() const {
        std::vector<Segment> out;
        for (const oxtest::Call* c : ctx.log().all("drawLine3d"))
            out.push_back({c->vertices[0].getCoords(), c->vertices[1].getCoords()});
        return out;
    }
    // The framework builds a new fixture for each test, so a test starts with a new context; one
    // that draws several shapes has to clear the log in between.
    oxtest::RecordingContext ctx;
};

void expectNear(const oxCVector3d& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(DrawHelpers, ACircleAroundYIsSixteenSegmentsInTheXZPlane) {
    oxRenderCircle(&ctx, 1.0f, OX_AXIS_Y, 0.0f);
    const auto segs = lines();
    ASSERT_EQ(segs.size(), 16u);
    // Angle 0 lies on the positive z axis, since x follows the sine and z the cosine. A sixteenth
    // of the turn is 22.5 degrees, where the first segment ends.
    expectNear(segs[0].a, 0, 0, 1);
    const float s = std::sin(22.5f * 3.1415927f / 180.0f),
                c = std::cos(22.5f * 3.1415927f / 180.0f);
    expectNear(segs[0].b, s, 0, c);
    for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_EQ(segs[i].a.y, 0.0f);
        EXPECT_NEAR(segs[i].a.length(), 1.0f, 1e-5f);
        if (i > 0) {
            // Compared exactly, without tolerance: the end of one segment has to be the very start
            // of the next.
            EXPECT_EQ(segs[i].a, segs[i - 1].b) << "the segments join";
        }
    }
    expectNear(segs[15].b, 0, 0, 1); // closed
    // The lines carry only a position: the vertex default colour.
    EXPECT_EQ(ctx.log().first("drawLine3d")->vertices[0].getColour(),
              oxCColour(255, 255, 255, 255));
}

// The axis names the coordinate that stays fixed, and the other two take a and b in x, y, z order.
// The first corner (1, 2) is therefore (0, 1, 2) for X, (1, 0, 2) for Y and (1, 2, 0) for Z.
TEST_F(DrawHelpers, FlatShapesLieInThePlaneOfTheOtherTwoAxes) {
    struct Case {
        oxAxis axis;
        oxCVector3d firstCorner; // (a, b) = (1, 2) at w = 0
    };
    const Case cases[] = {{OX_AXIS_X, {0, 1, 2}}, {OX_AXIS_Y, {1, 0, 2}}, {OX_AXIS_Z, {1, 2, 0}}};
    for (const Case& k : cases) {
        ctx.log().clear();
        oxRenderRect(&ctx, 1, 2, 3, 4, k.axis);
        const auto segs = lines();
        ASSERT_EQ(segs.size(), 4u);
        EXPECT_EQ(segs[0].a, k.firstCorner) << k.axis;
        // The fourth edge has to return to the first corner, which closes the outline.
        EXPECT_EQ(segs[3].b, k.firstCorner) << k.axis;
    }
    ctx.log().clear();
    oxRenderEllipse(&ctx, 2.0f, 1.0f, 90.0f, OX_AXIS_Z, 5.0f);
    const auto segs = lines();
    ASSERT_EQ(segs.size(), 16u);
    expectNear(segs[0].a, 2, 0, 5); // start angle 90: u = sin 90 * 2, v = cos 90 * 1
}

// Five points give ten segments, as outer and inner corners take turns: even segments run from
// radius 2 to 1, odd ones back. Lengths from the centre do not depend on rotation, so the same
// check serves each start angle, the negative one included.
TEST_F(DrawHelpers, AStarAlternatesBetweenItsRadiiWhateverTheStartAngle) {
    for (float start : {0.0f, 17.0f, -200.0f}) {
        ctx.log().clear();
        oxRenderStar(&ctx, 5, 2.0f, 1.0f, start, OX_AXIS_Y);
        const auto segs = lines();
        ASSERT_EQ(segs.size(), 10u);
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_NEAR(segs[i].a.length(), i % 2 == 0 ? 2.0f : 1.0f, 1e-5f);
            EXPECT_NEAR(segs[i].b.length(), i % 2 == 0 ? 1.0f : 2.0f, 1e-5f);
        }
    }
    ctx.log().clear();
    // A star without points draws nothing.
    oxRenderStar(&ctx, 0, 2.0f, 1.0f, 0.0f, OX_AXIS_Y);
    EXPECT_TRUE(lines().empty());
}

TEST_F(DrawHelpers, BoundsInCornerModeAreTwentyFourQuarterEdges) {
    // The box measures 4 x 2 x 8, so a quarter of its edges is 1, 0.5 and 2 along x, y and z.
    // Eight corners with one line per axis make the 24.
    const oxCBox3d box(-1, 0, 2, 3, 2, 10);
    oxRenderBounds(&ctx, box, true);
    const auto segs = lines();
    ASSERT_EQ(segs.size(), 24u);
    int alongX = 0, alongY = 0, alongZ = 0;
    for (const Segment& s : segs) {
        const oxCVector3d d = s.b - s.a;
        // Each starts at a corner and runs a quarter of the edge inward.
        EXPECT_TRUE(s.a.x == -1 || s.a.x == 3);
        EXPECT_TRUE(s.a.y == 0 || s.a.y == 2);
        EXPECT_TRUE(s.a.z == 2 || s.a.z == 10);
        const int moving = int(d.x != 0) + int(d.y != 0) + int(d.z != 0);
        // Ensures that just one of the three branches below counts this segment.
        ASSERT_EQ(moving, 1);
        if (d.x != 0) {
            EXPECT_EQ(std::fabs(d.x), 1.0f);
            ++alongX;
        }
        if (d.y != 0) {
            EXPECT_EQ(std::fabs(d.y), 0.5f);
            ++alongY;
        }
        if (d.z != 0) {
            EXPECT_EQ(std::fabs(d.z), 2.0f);
            ++alongZ;
        }
        // The lengths above are absolute, so this is what shows that the line runs into the box
        // and not away from it.
        EXPECT_TRUE(box.contains(s.b));
    }
    EXPECT_EQ(alongX, 8);
    EXPECT_EQ(alongY, 8);
    EXPECT_EQ(alongZ, 8);

    ctx.log().clear();
    oxRenderBounds(&ctx, box, false);
    const auto edges = lines();
    ASSERT_EQ(edges.size(), 12u);
    for (const Segment& s : edges) {
        const oxCVector3d d = s.b - s.a;
        EXPECT_EQ(int(d.x != 0) + int(d.y != 0) + int(d.z != 0), 1) << "a whole edge";
    }
}

TEST_F(DrawHelpers, LineCountsOfTheSolidShapes) {
    struct Case {
        const char* shape;
        void (*draw)(oxCRenderContext*);
        size_t lines;
    };
    // The lambdas capture nothing and so convert to plain function pointers, which lets shapes
    // with different parameters share one table. The cone's 20 are 16 for its circle and 4 from
    // the apex; the arrow's 9 are the shaft, 4 from the tip and 4 around the head. A label adds no
    // lines.
    const Case cases[] = {
        {"sphere", [](oxCRenderContext* c) { oxRenderSphere(c, 1.0f); }, 48},
        {"cube", [](oxCRenderContext* c) { oxRenderCube(c, 0, 0, 0, 1, 1, 1); }, 12},
        {"cone", [](oxCRenderContext* c) { oxRenderCone(c, 1.0f, 2.0f, OX_AXIS_Y); }, 20},
        {"cylinder", [](oxCRenderContext* c) { oxRenderCylinder(c, 1.0f, 2.0f, OX_AXIS_Y); }, 36},
        {"arrow", [](oxCRenderContext* c) { oxRenderArrow(c, 4.0f, OX_AXIS_Z); }, 9},
        {"label", [](oxCRenderContext* c) { oxRenderLabel(c, "text"); }, 0},
    };
    for (const Case& k : cases) {
        ctx.log().clear();
        k.draw(&ctx);
        EXPECT_EQ(lines().size(), k.lines) << k.shape;
    }
}

TEST_F(DrawHelpers, TheArrowHeadSitsAtThreeQuartersWithTheTipAtTheLength) {
    oxRenderArrow(&ctx, 4.0f, OX_AXIS_Z);
    const auto segs = lines();
    ASSERT_EQ(segs.size(), 9u);
    EXPECT_EQ(segs[0].a, oxCVector3d(0, 0, 0));
    EXPECT_EQ(segs[0].b, oxCVector3d(0, 0, 4));
    // Segments 1 to 4 run from the tip to the corners of the head, and 5 to 8 form its square. For
    // a length of 4 the corners lie at z = 3, a quarter of the length off the axis in x and y.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(segs[i].a, oxCVector3d(0, 0, 4));
        EXPECT_EQ(segs[i].b.z, 3.0f);
        EXPECT_EQ(std::fabs(segs[i].b.x), 1.0f);
        EXPECT_EQ(std::fabs(segs[i].b.y), 1.0f);
    }
    EXPECT_EQ(segs[8].b, segs[5].a) << "the head's square is closed";
}

TEST_F(DrawHelpers, TheConeRunsFromItsApexToTheBaseCircle) {
    oxRenderCone(&ctx, 2.0f, 3.0f, OX_AXIS_X);
    const auto segs = lines();
    ASSERT_EQ(segs.size(), 20u);
    // The circle comes first in the log and the four apex lines follow, so the index separates the
    // two groups.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(segs[size_t(i)].a.x, 3.0f) << "the base circle at w = height";
    for (size_t i = 16; i < 20; ++i) {
        EXPECT_EQ(segs[i].a, oxCVector3d(0, 0, 0));
        EXPECT_EQ(segs[i].b.x, 3.0f);
        // The side lines meet the circle on its diagonals, about 1.414 off the axis for radius 2.
        // The tolerance is tighter than the gap of about 1.6e-6 that a more exact root of one half
        // would leave, so the shortened factor 0.707106 is part of what is checked.
        EXPECT_NEAR(std::fabs(segs[i].b.y), 2.0f * 0.707106f, 1e-6f);
        EXPECT_NEAR(std::fabs(segs[i].b.z), 2.0f * 0.707106f, 1e-6f);
    }
}

} // namespace
