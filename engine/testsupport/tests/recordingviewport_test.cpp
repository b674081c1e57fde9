// The recording context's viewport maths against independent computations: clip codes of
// boxes against a brute-force test of their corners in eye space, the ray of screenToWorld
// against the projection's ray, and the window's placement in virtual units.
#include "oxlight.h"
#include "recordingcontext.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

oxCMatrix4d translation(float x, float y, float z) {
    oxCMatrix4d m;
    m.translation(oxCVector3d(x, y, z));
    return m;
}

oxCMatrix4d rotationY(float degrees) {
    oxCMatrix4d m;
    m.rotationY(degrees);
    return m;
}

oxCMatrix4d rotationX(float degrees) {
    oxCMatrix4d m;
    m.rotationX(degrees);
    return m;
}

// A context in virtual 640 x 480 units on a 640 x 480 screen, with a camera placed and turned
// in the world and an object transform, as a scene render sets them up.
class ViewportMaths : public testing::Test {
  protected:
    void SetUp() override {
        ctx.open(nullptr, 640, 480, 3, true, 640, 480);
        viewport = ctx.createViewport("camera");
        ctx.selectWindow(nullptr);
        ctx.selectViewport(viewport);
        camera = translation(5, 2, -10) * rotationY(30) * rotationX(-10);
        viewport->setViewMatrix(camera.inverse());
        world = translation(1, 0.5f, 3) * rotationY(20);
        viewport->setWorldMatrix(world);
        ctx.setClipping(1, 255);
    }

    // The clip code of a box from its corners in eye space, against the view volume that the
    // projection box (near 1, far 100, x limits +-1) and the window's aspect describe.
    uint32_t bruteForceCode(const oxCBox3d& box, uint32_t mask) const {
        const float n = 1.0f, far = 100.0f, r = 480.0f / 640.0f;
        const oxCMatrix4d toEye = camera.inverse() * world;
        uint32_t all = ~0u, any = 0;
        for (int i = 0; i < 8; ++i) {
            const oxCVector3d corner(i & 1 ? box.getMaxX() : box.getMinX(),
                                     i & 2 ? box.getMaxY() : box.getMinY(),
                                     i & 4 ? box.getMaxZ() : box.getMinZ());
            const oxCVector3d e = toEye * corner;
            uint32_t code = 0;
            if (n * e.x + e.z <= 0)
                code |= 1;
            if (e.z - n * e.x <= 0)
                code |= 2;
            if (e.z - n <= 0.0001f)
                code |= 4;
            if (far - e.z <= 0)
                code |= 8;
            if (r * e.z - n * e.y <= 0)
                code |= 16;
            if (n * e.y + r * e.z <= 0)
                code |= 32;
            code &= mask;
            all &= code;
            any |= code;
        }
        return all ? 256u : any;
    }

    // Whether any corner lies within a hair of a plane, where rounding may decide either way.
    bool nearAPlane(const oxCBox3d& box) const {
        const float n = 1.0f, far = 100.0f, r = 0.75f;
        const oxCMatrix4d toEye = camera.inverse() * world;
        for (int i = 0; i < 8; ++i) {
            const oxCVector3d corner(i & 1 ? box.getMaxX() : box.getMinX(),
                                     i & 2 ? box.getMaxY() : box.getMinY(),
                                     i & 4 ? box.getMaxZ() : box.getMinZ());
            const oxCVector3d e = toEye * corner;
            const float d[6] = {n * e.x + e.z, e.z - n * e.x,     e.z - n,
                                far - e.z,     r * e.z - n * e.y, n * e.y + r * e.z};
            for (float v : d)
                if (std::fabs(v) < 1e-3f)
                    return true;
        }
        return false;
    }

    // A box around the object-space point that the eye-space point p maps to.
    oxCBox3d boxAroundEyePoint(const oxCVector3d& p, float half) const {
        const oxCVector3d c = (camera.inverse() * world).inverse() * p;
        return oxCBox3d(c.x - half, c.y - half, c.z - half, c.x + half, c.y + half, c.z + half);
    }

    oxtest::RecordingContext ctx;
    oxCViewport* viewport = nullptr;
    oxCMatrix4d camera, world;
};

TEST_F(ViewportMaths, BoxClipCodesEqualTheBruteForceTestOfTheirCorners) {
    struct Case {
        const char* what;
        oxCVector3d eyeCentre;
        float half;
        uint32_t expected;
    };
    const Case cases[] = {
        {"in front, inside", {0, 0, 20}, 1, 0},
        {"behind the camera", {0, 0, -20}, 1, 256},
        {"across the near plane", {0, 0, 1}, 0.3f, 4},
        {"beyond the far plane", {0, 0, 150}, 5, 256},
        {"across the far plane", {0, 0, 100}, 5, 8},
        {"across the left plane", {-10, 0, 10}, 1, 1},
        {"across the right plane", {10, 0, 10}, 1, 2},
        {"across the top plane", {0, 7.5f, 10}, 1, 16},
        {"across the bottom plane", {0, -7.5f, 10}, 1, 32},
        {"across a corner", {10, 7.5f, 10}, 1, 2 | 16},
        {"wholly left", {-30, 0, 10}, 1, 256},
    };
    for (const Case& c : cases) {
        const oxCBox3d box = boxAroundEyePoint(c.eyeCentre, c.half);
        ASSERT_FALSE(nearAPlane(box)) << c.what;
        EXPECT_EQ(bruteForceCode(box, 255), c.expected) << c.what << " (the brute force itself)";
        EXPECT_EQ(uint32_t(ctx.clipTest(box)), c.expected) << c.what;
    }

    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-40, 120), size(0.1f, 20);
    int tested = 0, crossing = 0;
    for (int i = 0; i < 2000 && tested < 500; ++i) {
        const oxCVector3d e(position(random) * 0.5f, position(random) * 0.4f, position(random));
        const oxCBox3d box = boxAroundEyePoint(e, size(random));
        if (nearAPlane(box))
            continue;
        ++tested;
        const uint32_t expected = bruteForceCode(box, 255);
        crossing += expected != 0 && expected != 256;
        ASSERT_EQ(uint32_t(ctx.clipTest(box)), expected) << "box " << i;
    }
    EXPECT_EQ(tested, 500);
    EXPECT_GT(crossing, 50) << "the random boxes exercise the planes";
}

TEST_F(ViewportMaths, ClipCodesHonourTheMaskAndTheUserPlanes) {
    const oxCBox3d acrossLeftAndTop = boxAroundEyePoint({-10, 7.5f, 10}, 1);
    ctx.setClipping(1, 16);
    EXPECT_EQ(ctx.clipTest(acrossLeftAndTop), 16);
    ctx.setClipping(1, 0);
    EXPECT_EQ(ctx.clipTest(acrossLeftAndTop), 0);
    EXPECT_EQ(ctx.clipTest(boxAroundEyePoint({0, 0, -20}, 1)), 0) << "mask 0: nothing is outside";

    // A user plane through the object's origin keeping x > 0 of the world; only the user
    // planes in the mask, since the object's origin need not be in view.
    ctx.setClipping(1, 64 | 128);
    viewport->setClipPlane(0, world * oxCVector3d(0, 0, 0), oxCVector3d(1, 0, 0));
    const oxCVector3d origin = world * oxCVector3d(0, 0, 0);
    const oxCMatrix4d toObject = world.inverse();
    const oxCVector3d a = toObject * (origin + oxCVector3d(-2, 0, 0));
    const oxCVector3d b = toObject * (origin + oxCVector3d(2, 0, 0));
    EXPECT_EQ(viewport->clipTestMinMax(b, a) & 64u, 64u) << "a box across the plane";
    EXPECT_EQ(viewport->clipTestPoint(a), 64u);
    EXPECT_EQ(viewport->clipTestPoint(b), 0u);
    viewport->disableClipPlane(0);
    EXPECT_EQ(viewport->clipTestPoint(a), 0u);
}

TEST_F(ViewportMaths, SpheresOutsideAPlaneByMoreThanTheirRadiusAreOutside) {
    oxCList<oxCVector3d> centres;
    oxCList<float> radii;
    oxCList<int32_t> results;
    const oxCMatrix4d toObject = (camera.inverse() * world).inverse();
    const struct {
        oxCVector3d eye;
        float radius;
        int32_t expected;
    } cases[] = {{{0, 0, 20}, 1, 0},
                 {{0, 0, -5}, 1, 256},
                 {{0, 0, -0.5f}, 2, 0},
                 {{-40, 0, 10}, 5, 256},
                 {{-12, 0, 10}, 5, 0}};
    for (const auto& c : cases) {
        centres.add(toObject * c.eye);
        radii.add(c.radius);
        results.add(-1);
    }
    EXPECT_EQ(viewport->clipTestSpheres(centres, radii, results), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(results[i], cases[i].expected) << "sphere " << i;
}

TEST_F(ViewportMaths, ScreenToWorldFollowsTheProjectionsRayAtZoomOne) {
    viewport->resetWorldMatrix();
    const oxCVector3d eye = camera * oxCVector3d(0, 0, 0);
    // The screen's outermost pixels map just outside the view volume (x' = 320 / 319), so the
    // grid keeps clear of them.
    for (float y = 15; y <= 465; y += 50) {
        for (float x = 20; x <= 620; x += 75) {
            oxCVector3d onPlane;
            viewport->screenToWorld(x, y, &onPlane);
            oxCVector3d ray = onPlane - eye;
            ray.normalize();

            // The projection's own ray: its matrix inverted by hand for this window (a = 1,
            // b = 0.75 at near 1) and the screen mapping of the virtual 640 x 480 units.
            oxCVector3d exact((x - 320) / 319.0f, (240 - y) / 239.0f * 0.75f, 1.0f);
            exact = camera * exact - eye;
            exact.normalize();
            EXPECT_LT((ray - exact).length(), 0.002f) << "at " << x << ", " << y;

            // And projected back, a point on the ray lands on the screen point.
            float px = 0, py = 0;
            ASSERT_TRUE(viewport->projectPoint(eye + ray * 30.0f, &px, &py)) << x << ", " << y;
            EXPECT_NEAR(px, x, 0.002f * 320) << "at " << x << ", " << y;
            EXPECT_NEAR(py, y, 0.002f * 240) << "at " << x << ", " << y;
        }
    }
}

TEST_F(ViewportMaths, ProjectVertexRefusesClippedPointsButIgnoresTheFirstUserPlane) {
    viewport->resetWorldMatrix();
    const oxCMatrix4d toWorld = camera;
    oxCVertex behind;
    behind.coords = toWorld * oxCVector3d(0, 0, -5);
    float x = -1, y = -1, w = -1;
    EXPECT_FALSE(viewport->projectVertex(behind, &x, &y, &w));
    EXPECT_EQ(x, -1.0f) << "nothing is written for a clipped vertex";

    oxCVertex ahead;
    ahead.coords = toWorld * oxCVector3d(0, 0, 10);
    viewport->setClipPlane(0, ahead.coords + oxCVector3d(0, 0, 1), oxCVector3d(0, 0, 1));
    ASSERT_EQ(viewport->clipTestPoint(ahead.coords), 64u);
    ASSERT_TRUE(viewport->projectVertex(ahead, &x, &y, &w));
    EXPECT_NEAR(x, 320, 1e-3);
    EXPECT_NEAR(y, 240, 1e-3);
    EXPECT_NEAR(w, 1.0f / 10.0f, 1e-6) << "1 / w of the projected point is 1 / its depth";
}

TEST_F(ViewportMaths, CornerRaysAreTheScreenToWorldOfTheFourCorners) {
    oxCVector3d a, b, c, d, expected;
    viewport->getScreenCornerRays(10, 20, 600, 400, &a, &b, &c, &d);
    viewport->screenToWorld(600, 20, &expected);
    EXPECT_EQ(b, expected);
    viewport->screenToWorld(10, 400, &expected);
    EXPECT_EQ(c, expected);
}

TEST(RecordingWindow, VirtualUnitsScaleToTheScreenAndSizesNeverGoNegative) {
    oxtest::RecordingContext ctx;
    ctx.setScreenSize(800, 600);
    oxCWindow* window = ctx.createWindow("panel");
    window->setPosition(320, 240, true);
    EXPECT_EQ(window->getX(), 400);
    EXPECT_EQ(window->getY(), 300);
    window->setSize(-5, 10, false);
    EXPECT_EQ(window->getWidth(), 0);
    EXPECT_EQ(window->getHeight(), 10);
    window->setSize(640, 480, true);
    EXPECT_EQ(window->getWidth(), 800);
    EXPECT_EQ(window->getHeight(), 600);
}

TEST(RecordingContext, ClipTestWithoutAViewportAnswersOutside) {
    oxtest::RecordingContext ctx;
    EXPECT_EQ(ctx.clipTest(oxCBox3d(-1, -1, -1, 1, 1, 1)), 256);
    EXPECT_EQ(ctx.getWindowWidth(), 0) << "no window selected yet";
}

// As the driver does, a light that is off takes no slot of the viewport; one that is on does.
TEST_F(ViewportMaths, ALightThatIsOffIsNotAdded) {
    auto* v = static_cast<oxtest::RecordingViewport*>(viewport);
    oxCLight off, on;
    off.setState(OX_LIGHT_OFF);
    v->addLight(&off, oxCVector3d(0, 1, 0), oxCVector3d(0, -1, 0));
    EXPECT_TRUE(v->lights().empty());
    v->addLight(&on, oxCVector3d(0, 2, 0), oxCVector3d(0, -1, 0));
    ASSERT_EQ(v->lights().size(), 1u);
    EXPECT_EQ(v->lights()[0].light, &on);
}

} // namespace
