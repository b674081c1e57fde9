// The one viewport maths: screen-to-world with either y divisor against the projection's own
// ray, and window placement in layout units.
#include "oxviewportmaths.h"

#include <gtest/gtest.h>

namespace {

// A window of 800 x 600 pixels at the screen's corner, the default projection box and a field
// of view of 90 degrees; the camera looks along +z from (2, 1, -3).
class ViewportMathsTest : public testing::Test {
  protected:
    void SetUp() override {
        maths.setFieldOfView(90);
        maths.computeProjection(0, 0, 800, 600);
        eyeToWorld.translation(oxCVector3d(2, 1, -3));
        maths.setView(eyeToWorld.inverse(), 800, 600);
    }
    oxCVector3d eye() const { return eyeToWorld * oxCVector3d(0, 0, 0); }

    oxCViewportMaths maths;
    oxCMatrix4d eyeToWorld;
    static constexpr int kHalfWidth = 400, kHalfHeight = 300;
};

TEST_F(ViewportMathsTest, ScreenToWorldByTheHalfWidthLiesOnTheRayTheProjectionMapsBack) {
    const float points[][2] = {{400, 300}, {30, 20}, {770, 580}, {120, 450}};
    for (auto [x, y] : points) {
        const oxCVector3d p =
            maths.screenToWorld(x, y, kHalfWidth, kHalfHeight, oxScreenYDivisor::HALF_WIDTH);
        float px = 0, py = 0, w = 0;
        ASSERT_TRUE(
            maths.projectPoint(eye() + (p - eye()) * 20.0f, kHalfWidth, kHalfHeight, &px, &py, &w))
            << x << ", " << y;
        EXPECT_NEAR(px, x, 0.5f);
        EXPECT_NEAR(py, y, 0.5f);
    }
}

TEST_F(ViewportMathsTest, ScreenToWorldByTheHalfHeightScalesTheYAxisOnItsOwn) {
    // The eye-space point is ((x - hw) / (hw - 1), (hh - y) / (hh - 1), focal): the top row of
    // the screen lands at y' = 1 (near 300 / 299), beyond the view volume's top at 0.75.
    const oxCVector3d top =
        maths.screenToWorld(400, 0, kHalfWidth, kHalfHeight, oxScreenYDivisor::HALF_HEIGHT);
    const oxCVector3d inEye = eyeToWorld.inverse() * top;
    EXPECT_FLOAT_EQ(inEye.x, 0.0f);
    EXPECT_FLOAT_EQ(inEye.y, 300.0f / 299.0f);
    EXPECT_FLOAT_EQ(inEye.z, maths.getFocalFactor());
    // The same row by the half width stays at the view volume's aspect.
    const oxCVector3d byWidth =
        maths.screenToWorld(400, 0, kHalfWidth, kHalfHeight, oxScreenYDivisor::HALF_WIDTH);
    EXPECT_FLOAT_EQ((eyeToWorld.inverse() * byWidth).y, 300.0f / 399.0f);
    // Projected back, the half-height point lands above the screen point it came from.
    float px = 0, py = 0, w = 0;
    const oxCVector3d lower =
        maths.screenToWorld(400, 150, kHalfWidth, kHalfHeight, oxScreenYDivisor::HALF_HEIGHT);
    ASSERT_TRUE(
        maths.projectPoint(eye() + (lower - eye()) * 20.0f, kHalfWidth, kHalfHeight, &px, &py, &w));
    EXPECT_LT(py, 150.0f - 40.0f);
}

TEST_F(ViewportMathsTest, BothDivisorsAgreeOnASquareScreen) {
    const oxCVector3d a = maths.screenToWorld(10, 20, 300, 300, oxScreenYDivisor::HALF_WIDTH);
    const oxCVector3d b = maths.screenToWorld(10, 20, 300, 300, oxScreenYDivisor::HALF_HEIGHT);
    EXPECT_EQ(a, b);
}

TEST(LayoutUnits, ScaleTheLayoutOntoTheScreenSize) {
    EXPECT_EQ(oxLayoutToScreenX(800, 320), 400);
    EXPECT_EQ(oxLayoutToScreenY(600, 240), 300);
    EXPECT_EQ(oxLayoutToScreenX(640, 639), 639) << "the layout's own size maps onto itself";
    EXPECT_EQ(oxLayoutToScreenY(480, 479), 479);
    EXPECT_EQ(oxLayoutToScreenX(1024, -64), -102) << "truncated toward zero";
}

} // namespace
