// Windows and viewports: placement in layout units, the device viewport a window makes, clip
// codes, the projection against the engine's recording context, screen mapping, user clip
// planes and lights.
#include "dx8fixture.h"
#include "oxdx8viewport.h"
#include "oxdx8window.h"
#include "oxlight.h"
#include "oxvertex.h"
#include "recordingcontext.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using dx8test::countCalls;
using dx8test::deviceRenderState;
using dx8test::DX8Context;

// In a product of these matrices the right-hand factor acts first: translation(3, 4, -2) times the
// origin gives (3, 4, -2). A camera is placed as translation * rotation, and the inverse of that
// product is its view matrix.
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

// A viewport selected on the default window, camera at the origin looking down +z.
class DX8Viewport : public DX8Context {
  protected:
    // The base set-up comes first because it provides ctx. The viewport is selected before
    // setClipping, which is called on the context and not on a viewport.
    void SetUp() override {
        DX8Context::SetUp();
        viewport = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
        ctx->selectViewport(viewport);
        ctx->setClipping(1, 255);
    }
    oxCDX8Viewport* viewport = nullptr;
};

// A clip code is 0 for a box wholly inside, 256 for one wholly outside, and otherwise the or of
// one bit for each plane the box crosses. The cases show 1 for left, 4 for near and 16 for top.
TEST_F(DX8Viewport, ClipCodesOfBoxes) {
    struct Case {
        const char* what;
        oxCBox3d box;
        uint32_t mask;
        int expected;
    };
    // At a depth of about 10 the left plane passes between x = -12 and x = -8, so that box crosses
    // it. Planes left out of the mask are not tested at all: with mask 0 even the box behind the
    // camera gives 0. The last box crosses left and top, which would be 1 | 16 = 17; without bit 1
    // in the mask, 16 remains.
    const Case cases[] = {
        {"inside", oxCBox3d(-1, -1, 10, 1, 1, 12), 255, 0},
        {"behind the near plane", oxCBox3d(-1, -1, -5, 1, 1, 0.5f), 255, 256},
        {"across the left plane", oxCBox3d(-12, -1, 9, -8, 1, 11), 255, 1},
        {"across the near plane", oxCBox3d(-0.2f, -0.2f, 0.5f, 0.2f, 0.2f, 2), 255, 4},
        {"beyond the far plane", oxCBox3d(-1, -1, 150, 1, 1, 160), 255, 256},
        {"behind, mask 0", oxCBox3d(-1, -1, -5, 1, 1, 0.5f), 0, 0},
        {"across the left plane, mask 0", oxCBox3d(-12, -1, 9, -8, 1, 11), 0, 0},
        {"across left and top, left masked", oxCBox3d(-12, 5, 9, -8, 9, 11), 255 & ~1u, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        viewport->setClipMask(c.mask);
        // The context and the selected viewport must give the same code for a box. Note that
        // clipTestMinMax is handed the maximum corner first.
        EXPECT_EQ(ctx->clipTest(c.box), c.expected);
        EXPECT_EQ(int(viewport->clipTestMinMax(c.box.getMax(), c.box.getMin())), c.expected);
    }
}

TEST_F(DX8Context, ClipTestWithoutAViewportIsOutsideAndWindowSizeWithoutAWindowIsZero) {
    // With no viewport selected the answer is 256, the code for wholly outside, rather than 0.
    EXPECT_EQ(ctx->clipTest(oxCBox3d(-1, -1, 10, 1, 1, 12)), 256);
    EXPECT_EQ(ctx->getWindowWidth(), 0);
    EXPECT_EQ(ctx->getWindowHeight(), 0);
    // Selecting null means the default window, which is as large as the 640 pixel wide screen;
    // index -1 returns the window that is current.
    ctx->selectWindow(nullptr);
    EXPECT_EQ(ctx->getWindowWidth(), 640);
    EXPECT_EQ(ctx->getWindow(-1), ctx->getDefaultWindow());
}

TEST_F(DX8Viewport, ClipTestsOfPointsRectanglesAndSpheres) {
    EXPECT_EQ(viewport->clipTestPoint(oxCVector3d(0, 0, 10)), 0u);
    // The mask picks out the near bit, since a point behind the eye may carry the bits of other
    // planes too.
    EXPECT_EQ(viewport->clipTestPoint(oxCVector3d(0, 0, -1)) & OX_CLIP_NEAR,
              uint32_t(OX_CLIP_NEAR));
    // Two corners left of the view, two inside: their codes are or-ed.
    EXPECT_EQ(viewport->clipTestRect({-20, 0, 10}, {-20, 1, 10}, {0, 0, 10}, {0, 1, 10}), 1u);
    // Here all four corners lie left of the view, so the whole rectangle is outside and the code
    // becomes 256 instead of the left bit.
    EXPECT_EQ(viewport->clipTestRect({-20, 0, 10}, {-20, 1, 10}, {-30, 0, 10}, {-30, 1, 10}), 256u);
    oxCList<oxCVector3d> centres;
    oxCList<float> radii;
    oxCList<int32_t> results;
    centres.add({0, 0, 10});
    radii.add(1);
    centres.add({-30, 0, 10});
    radii.add(1);
    centres.add({-11, 0, 10});
    radii.add(2);
    // The result list gets a slot for each sphere before the call. The -1 is none of the codes
    // expected, so a slot left unwritten would show.
    for (int i = 0; i < 3; ++i)
        results.add(-1);
    // The return value is 3 for three spheres, the one outside included. Unlike a box, a sphere
    // that crosses a plane gets 0 and not that plane's bit.
    EXPECT_EQ(viewport->clipTestSpheres(centres, radii, results), 3);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 256);
    EXPECT_EQ(results[2], 0); // crosses the left plane: not wholly outside
}

TEST_F(DX8Viewport, ProjectVertexRefusesPointsBehindAndIgnoresUserPlane0) {
    oxCVertex v;
    // The -1 values show whether the call wrote anything: after the refusal x still holds -1.
    float x = -1, y = -1, w = -1;
    v.coords = oxCVector3d(0, 0, -5);
    EXPECT_FALSE(viewport->projectVertex(v, &x, &y, &w));
    EXPECT_EQ(x, -1.0f);
    v.coords = oxCVector3d(0, 0, 10);
    ASSERT_TRUE(viewport->projectVertex(v, &x, &y, &w));
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    // The third output is one over the depth, 1 / 10 here. A point on the view axis lands in the
    // middle of the 640 by 480 screen.
    EXPECT_FLOAT_EQ(w, 0.1f);
    // Keep only points with z > 20: the point is outside user plane 0 but still projects.
    viewport->setClipPlane(0, oxCVector3d(0, 0, 20), oxCVector3d(0, 0, 1));
    // The plane goes through z = 20 with its normal along +z, so a point at z = 10 is at signed
    // distance 10 - 20 = -10, on the side cut away. clipTestPoint reports that; projectVertex does
    // not take it as a reason to refuse.
    EXPECT_EQ(viewport->clipTestPoint(v.coords), uint32_t(OX_CLIP_USER0));
    EXPECT_TRUE(viewport->projectVertex(v, &x, &y, &w));
}

TEST_F(DX8Viewport, UserClipPlanesReachTheDevice) {
    viewport->setClipPlane(0, oxCVector3d(0, 2, 0), oxCVector3d(0, 1, 0));
    float plane[4];
    ASSERT_EQ(device->getClipPlane(0, plane), gfxOk);
    EXPECT_EQ(plane[1], 1.0f);
    // The plane is sent as normal and offset, and the offset is minus the dot product of normal
    // and point: -(1 * 2) = -2.
    EXPECT_EQ(plane[3], -2.0f);
    EXPECT_EQ(deviceRenderState(device, gfxRsClipPlaneEnable), 1u);
    viewport->setClipPlane(1, oxCVector3d(0, 0, 0), oxCVector3d(1, 0, 0));
    // The enable state holds one bit per plane, bit 0 for plane 0 and bit 1 for plane 1. Both
    // planes give 1 | 2 = 3, and switching off plane 0 leaves 2.
    EXPECT_EQ(deviceRenderState(device, gfxRsClipPlaneEnable), 3u);
    EXPECT_TRUE(viewport->isClipPlaneEnabled(1));
    viewport->disableClipPlane(0);
    EXPECT_EQ(deviceRenderState(device, gfxRsClipPlaneEnable), 2u);
    viewport->disableClipPlane(1);
    EXPECT_EQ(deviceRenderState(device, gfxRsClipPlaneEnable), 0u);
    // Planes the viewport does not have are ignored.
    viewport->setClipPlane(2, oxCVector3d(0, 0, 0), oxCVector3d(1, 0, 0));
    EXPECT_FALSE(viewport->isClipPlaneEnabled(2));
}

TEST_F(DX8Viewport, TransformsReachTheDeviceInItsRowLayout) {
    const oxCMatrix4d view = (translation(1, 2, 3) * rotationY(30)).inverse();
    viewport->setViewMatrix(view);
    viewport->setWorldMatrix(translation(4, 5, 6));
    gfxMatrix m;
    device->getTransform(gfxTransformView, &m);
    // The device matrix is the transpose of the engine's: row r, column c of the engine is found
    // at m[c][r].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(m.m[c][r], view.getElement(r, c));
    device->getTransform(gfxTransformWorld, &m);
    // The y translation sits in row 1, column 3 of the engine's matrix and so in m[3][1] on the
    // device.
    EXPECT_FLOAT_EQ(m.m[3][1], 5.0f);
    device->getTransform(gfxTransformProjection, &m);
    const oxCMatrix4d& p = viewport->getProjection();
    EXPECT_FLOAT_EQ(m.m[0][0], p.getElement(0, 0));
    EXPECT_FLOAT_EQ(m.m[3][2], p.getElement(2, 3));
    // This element copies the view depth into w, which is what later divides the picture by
    // distance.
    EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
}

// The same calls on this driver and on the engine's recording context give the same maths.
TEST_F(DX8Context, TheProjectionAgreesWithTheRecordingContext) {
    oxtest::RecordingContext rec;
    ASSERT_TRUE(rec.open(nullptr, 640, 480, 3, true, 640, 480));
    oxCRenderContext* both[2] = {ctx, &rec};
    oxCViewport* views[2];
    const oxCMatrix4d camera = translation(5, 2, -10) * rotationY(30) * rotationX(-10);
    const oxCMatrix4d world = translation(1, 0.5f, 3) * rotationY(20);
    // Both contexts get the same calls in the same order, so a difference further down comes from
    // the maths and not from the set-up.
    for (int i = 0; i < 2; ++i) {
        oxCRenderContext* c = both[i];
        views[i] = c->createViewport("camera");
        c->selectWindow(nullptr);
        c->selectViewport(views[i]);
        // The box is uneven, -1 to 1.2 across and -0.8 to 1 up, so that mixing up left and right
        // or top and bottom would change the results. A symmetrical box would hide it.
        views[i]->setProjectionBox(oxCBox3d(-1, -0.8f, 2, 1.2f, 1, 500));
        views[i]->setFieldOfView(70);
        views[i]->setViewMatrix(camera.inverse());
        views[i]->setWorldMatrix(world);
        c->setClipping(1, 255);
    }
    auto* mine = static_cast<oxCDX8Viewport*>(views[0]);
    auto* theirs = static_cast<oxtest::RecordingViewport*>(views[1]);
    EXPECT_EQ(mine->getProjection(), theirs->projection());
    // Bits 1, 2, 4, 8, 16 and 32 name the six planes of the view volume, one at a time.
    for (uint32_t bit = 1; bit <= 32; bit <<= 1) {
        const oxCVector4d a = mine->getFrustumPlane(bit), b = theirs->frustumPlane(bit);
        EXPECT_FLOAT_EQ(a.x, b.x) << bit;
        EXPECT_FLOAT_EQ(a.w, b.w) << bit;
    }

    // The fixed seed repeats the same sequence on each run, so a failure printed with its index i
    // can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(-60, 60), size(0.1f, 8), screen(0, 640);
    for (int i = 0; i < 300; ++i) {
        // The low corners spread over x from -60 to 60, y from -20 to 20 and z from -20 to 100,
        // which puts boxes on both sides of the camera as well as in view.
        const oxCVector3d lo(coord(random), coord(random) / 3, coord(random) + 40);
        const oxCVector3d hi = lo + oxCVector3d(size(random), size(random), size(random));
        const oxCBox3d box(lo, hi);
        ASSERT_EQ(views[0]->clipTestBox(box), views[1]->clipTestBox(box)) << i;
        oxCVertex v;
        v.coords = lo;
        // Both outputs start at 0, so when both viewports refuse a point and write nothing, the
        // comparisons below still hold.
        float x[2] = {0, 0}, y[2] = {0, 0}, w[2] = {0, 0};
        const bool seen = views[0]->projectVertex(v, &x[0], &y[0], &w[0]);
        ASSERT_EQ(seen, views[1]->projectVertex(v, &x[1], &y[1], &w[1])) << i;
        EXPECT_FLOAT_EQ(x[0], x[1]);
        EXPECT_FLOAT_EQ(y[0], y[1]);
        // The second value is scaled by 0.75 to cover the height of 480.
        const float sx = screen(random), sy = screen(random) * 0.75f;
        oxCVector3d p[2];
        views[0]->screenToWorld(sx, sy, &p[0]);
        views[1]->screenToWorld(sx, sy, &p[1]);
        EXPECT_FLOAT_EQ(p[0].x, p[1].x);
        EXPECT_FLOAT_EQ(p[0].z, p[1].z);
    }
    oxCVector3d corners[2][8];
    views[0]->getFrustumCorners(corners[0]);
    views[1]->getFrustumCorners(corners[1]);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(corners[0][i].y, corners[1][i].y);
}

// screenToWorld gives a point on the ray the projection maps back to the same screen point.
TEST_F(DX8Viewport, ScreenToWorldInvertsTheProjection) {
    // The camera stands at (3, 4, -2), turned by -25 degrees, so the test also covers the way back
    // through the view matrix.
    viewport->setViewMatrix((translation(3, 4, -2) * rotationY(-25)).inverse());
    const float points[][2] = {{320, 240}, {100, 50}, {600, 400}, {20, 460}};
    for (auto [sx, sy] : points) {
        oxCVector3d p;
        viewport->screenToWorld(sx, sy, &p);
        // Carry the point along its ray well inside the view volume before projecting.
        const oxCVector3d eye = translation(3, 4, -2) * oxCVector3d(0, 0, 0);
        oxCVertex v;
        // Scaling the offset from the eye by 20 keeps the point on the same ray, so its place on
        // the screen stays put: (100, 50) must come back as (100, 50), within a pixel.
        v.coords = eye + (p - eye) * 20.0f;
        float x, y, w;
        ASSERT_TRUE(viewport->projectVertex(v, &x, &y, &w));
        EXPECT_NEAR(x, sx, 1.0f);
        EXPECT_NEAR(y, sy, 1.0f);
    }
}

TEST_F(DX8Context, WindowSizesNeverGoNegativeAndAnEmptyWindowAppliesNothing) {
    oxCWindow* w = ctx->createWindow("bar");
    // Only the negative side is held to 0; the height of 10 is taken as given. The window is then
    // empty, and apply sends no viewport.
    w->setSize(-5, 10, false);
    EXPECT_EQ(w->getWidth(), 0);
    EXPECT_EQ(w->getHeight(), 10);
    logCalls();
    w->apply();
    EXPECT_EQ(countCalls(calls(), gfxCallViewport), 0u);
    w->setSize(-100, 50, true);
    EXPECT_EQ(w->getWidth(), 0);
    // A window wholly off the screen gives no viewport either.
    w->setSize(100, 100, false);
    // The window starts at x = 700 on a screen 640 wide. The log has run since before the first
    // apply, so the count of 0 covers both calls.
    w->setPosition(700, 0, false);
    w->apply();
    EXPECT_EQ(countCalls(calls(), gfxCallViewport), 0u);
    // Partly off: clamped to the screen, depth from 0.0001.
    w->setPosition(600, -30, false);
    w->apply();
    gfxViewport v;
    device->getViewport(&v);
    // Across, the window runs from 600 to 700 and is cut at 640, leaving 40. Down, it runs from
    // -30 to 70 and is cut at 0, leaving 70.
    EXPECT_EQ(v, (gfxViewport{600, 0, 40, 70, 0.0001f, 1.0f}));
}

class DX8Screen800 : public DX8Context {
  protected:
    // The mode changes before the test body runs, so windows made there start at the full 800 by
    // 600. The assertion stops the set-up if the change did not take.
    void SetUp() override {
        DX8Context::SetUp();
        oxAdapterRecord* r = ctx->selectAdapter(0);
        r->modeIndex = 1; // 800 x 600
        ctx->changeMode();
        ASSERT_EQ(ctx->getScreenWidth(), 800);
    }
};

TEST_F(DX8Screen800, PositionsInLayoutUnitsAreScaledToTheScreen) {
    oxCWindow* w = ctx->createWindow("panel");
    EXPECT_EQ(w->getWidth(), 800);
    EXPECT_EQ(w->getHeight(), 600);
    // With true as last argument, values count in a 640 by 480 layout: 320 * 800 / 640 = 400 and
    // 240 * 600 / 480 = 300. Sizes scale the same way, so 160 by 120 becomes 200 by 150.
    w->setPosition(320, 240, true);
    EXPECT_EQ(w->getX(), 400);
    EXPECT_EQ(w->getY(), 300);
    w->setSize(160, 120, true);
    EXPECT_EQ(w->getWidth(), 200);
    EXPECT_EQ(w->getHeight(), 150);
    ctx->selectWindow(w);
    // The scale follows the selected window and not the screen: 200 / 640 = 0.3125.
    EXPECT_FLOAT_EQ(ctx->getScaleX(), 200.0f / 640.0f);
    EXPECT_FLOAT_EQ(ctx->getScaleY(), 150.0f / 480.0f);
}

TEST_F(DX8Viewport, SelectingTheCurrentViewportTouchesNothing) {
    logCalls();
    EXPECT_TRUE(ctx->selectViewport(viewport));
    EXPECT_TRUE(calls().empty());
    // Null is refused and the selection stays as it was; index -1 returns the current viewport.
    EXPECT_FALSE(ctx->selectViewport(nullptr));
    EXPECT_EQ(ctx->getViewport(-1), viewport);
}

TEST_F(DX8Viewport, SelectingAnotherViewportSwitchesOffTheLightsOfBothAndOpensAllPlanes) {
    oxDX8LightSource sun;
    sun.type = 1;
    viewport->addLightSource(&sun, sun, {}, oxCVector3d(0, -1, 0));
    auto* other = static_cast<oxCDX8Viewport*>(ctx->createViewport("other"));
    // The mask is closed on purpose, so the 255 read below can only come from selecting the
    // viewport.
    other->setClipMask(0);
    ctx->selectViewport(other);
    // Starts as true, so the false below has to come from the device.
    bool on = true;
    device->getLightEnable(0, &on);
    EXPECT_FALSE(on);
    EXPECT_EQ(viewport->getEnabledLights().count, 0);
    EXPECT_EQ(other->getClipMask(), 255u);
    EXPECT_EQ(ctx->getCurrentWindow(), ctx->getDefaultWindow());
}

// The device holds one set of transforms and clip planes: selecting a viewport puts its own
// there, also on a device made again by close and open.
TEST_F(DX8Viewport, SelectingAViewportSendsItsTransformsAndClipPlanes) {
    // The lambda captures by reference, so it also reads from the new device once the pointer is
    // replaced further down.
    auto projectionOnDevice = [&] {
        gfxMatrix m;
        device->getTransform(gfxTransformProjection, &m);
        return m.m[0][0];
    };
    viewport->setFieldOfView(90.0f);
    viewport->setViewMatrix(translation(0, 0, 5));
    viewport->setClipPlane(0, oxCVector3d(0, 2, 0), oxCVector3d(0, 1, 0));
    auto* narrow = static_cast<oxCDX8Viewport*>(ctx->createViewport("narrow"));
    // Sends its projection while the other is current.
    narrow->setProjectionBox(oxCBox3d(-0.5f, -0.5f, 1.0f, 0.5f, 0.5f, 100.0f));
    ctx->selectViewport(viewport);
    // The two projections must differ here, or the comparisons below could not tell whose matrix
    // the device holds.
    ASSERT_NE(viewport->getProjection().getElement(0, 0), narrow->getProjection().getElement(0, 0));
    // Selecting the current viewport leaves the device alone, so select the other and back.
    ctx->selectViewport(narrow);
    EXPECT_FLOAT_EQ(projectionOnDevice(), narrow->getProjection().getElement(0, 0));
    // The narrow viewport has no clip planes, so selecting it must also switch off the plane left
    // by the other one.
    EXPECT_EQ(deviceRenderState(device, gfxRsClipPlaneEnable), 0u);
    ctx->selectViewport(viewport);
    EXPECT_FLOAT_EQ(projectionOnDevice(), viewport->getProjection().getElement(0, 0));
    gfxMatrix view;
    device->getTransform(gfxTransformView, &view);
    EXPECT_FLOAT_EQ(view.m[3][2], 5.0f);
    EXPECT_EQ(deviceRenderState(device, gfxRsClipPlaneEnable), 1u);

    // A new device knows nothing of the viewports made before it.
    ctx->close();
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    device = ctx->device();
    ctx->beginFrame();
    ctx->selectViewport(narrow);
    EXPECT_FLOAT_EQ(projectionOnDevice(), narrow->getProjection().getElement(0, 0));
    // The plane was set before the device was closed. Its offset of -2 on the new device shows
    // that the viewport keeps its own copy and sends it when selected.
    float plane[4] = {};
    ctx->selectViewport(viewport);
    EXPECT_FLOAT_EQ(projectionOnDevice(), viewport->getProjection().getElement(0, 0));
    ASSERT_EQ(device->getClipPlane(0, plane), gfxOk);
    EXPECT_EQ(plane[3], -2.0f);
    ctx->endFrame();
}

TEST_F(DX8Viewport, LightsAreSentOnceAndSwitchedOnUpToEight) {
    oxDX8LightSource lights[10];
    logCalls();
    // Ten lights are offered. The first eight are taken and sent, and the last two are left out
    // without reaching the device.
    for (int i = 0; i < 10; ++i)
        viewport->addLightSource(&lights[i], lights[i], oxCVector3d(float(i), 0, 0), {});
    EXPECT_EQ(viewport->getEnabledLights().count, 8);
    EXPECT_EQ(countCalls(calls(), gfxCallLight), 8u);

    // Next frame: the same lights, unchanged, are only switched on again; a changed one is sent.
    viewport->clearLights();
    // The log is emptied after clearLights, so the count below covers only this second round.
    gfxTestClearCallLog(device);
    lights[0].changed = false;
    lights[1].changed = true;
    viewport->addLightSource(&lights[0], lights[0], {}, {});
    viewport->addLightSource(&lights[1], lights[1], {}, {});
    EXPECT_EQ(countCalls(calls(), gfxCallLight), 1u);
    // The second light of the round is on in device slot 1.
    EXPECT_EQ(viewport->getEnabledLights()[1], 1);

    // A light switched off is not added.
    oxDX8LightSource off;
    off.state = 0;
    EXPECT_FALSE(viewport->addLightSource(&off, off, {}, {}));
    // The refused light takes no place, so the count stays at 2.
    EXPECT_EQ(viewport->getEnabledLights().count, 2);
}

TEST(DX8DeviceLight, EngineLightsBecomeDeviceLights) {
    oxDX8LightSource s;
    s.colour = oxCColour(128, 64, 255, 255);
    s.multiplier = 2.0f;
    gfxLight point = oxDX8MakeDeviceLight(s, oxCVector3d(1, 2, 3), oxCVector3d(0, 0, 1));
    EXPECT_EQ(point.type, gfxLightPoint);
    // A channel is colour * multiplier / 256: 128 * 2 / 256 = 1 and 64 * 2 / 256 = 0.5. The result
    // is not held to 1, since 255 gives about 1.99. Alpha does not follow the multiplier and is 1.
    EXPECT_FLOAT_EQ(point.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(point.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(point.specular.b, 255.0f * 2.0f / 256.0f);
    EXPECT_FLOAT_EQ(point.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(point.position.z, 3.0f);
    EXPECT_FLOAT_EQ(point.range, 1.8446744e19f);
    EXPECT_FLOAT_EQ(point.attenuation0, 1.0f);

    // With a range set, the attenuation factor moves to the term that grows with distance and the
    // constant term becomes 0. Without one, the light above had a constant term of 1 and a huge
    // range.
    s.ranged = true;
    s.range = 40;
    s.attenuation = 0.25f;
    s.type = 2;
    s.coneAngle = 90;
    gfxLight spot = oxDX8MakeDeviceLight(s, oxCVector3d(1, 2, 3), oxCVector3d(0, -1, 0));
    EXPECT_EQ(spot.type, gfxLightSpot);
    EXPECT_FLOAT_EQ(spot.range, 40.0f);
    EXPECT_FLOAT_EQ(spot.attenuation1, 0.25f);
    EXPECT_FLOAT_EQ(spot.attenuation0, 0.0f);
    // The cone angle is given in degrees and sent in radians: 90 degrees is half of pi.
    EXPECT_FLOAT_EQ(spot.phi, 1.5707964f);
    EXPECT_FLOAT_EQ(spot.falloff, 1.0f);
    EXPECT_FLOAT_EQ(spot.direction.y, -1.0f);

    // The source still carries the range of 40, and a position is passed again, but a directional
    // light takes neither: both arrive as 0.
    s.type = 1;
    gfxLight sun = oxDX8MakeDeviceLight(s, oxCVector3d(1, 2, 3), oxCVector3d(0, -1, 0));
    EXPECT_EQ(sun.type, gfxLightDirectional);
    EXPECT_FLOAT_EQ(sun.position.x, 0.0f);
    EXPECT_FLOAT_EQ(sun.range, 0.0f);
}

TEST_F(DX8Context, DestroyingWindowsAndViewportsLeavesNothingDangling) {
    oxCWindow* w = ctx->createWindow("panel");
    auto* v = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
    v->setWindow(w);
    ctx->selectViewport(v);
    EXPECT_EQ(ctx->getCurrentWindow(), w);
    // The window goes while a viewport is still attached to it and it is current. The viewport's
    // pointer is cleared and the default window takes over, and that one is still counted below.
    EXPECT_TRUE(ctx->destroyWindow(w));
    EXPECT_EQ(v->getWindow(), nullptr);
    EXPECT_EQ(ctx->getCurrentWindow(), ctx->getDefaultWindow());
    EXPECT_EQ(ctx->findWindow("panel"), nullptr);
    EXPECT_EQ(ctx->getNumWindows(), 1);
    // Destroying the selected viewport leaves none selected, so the clip test answers 256 again,
    // as it does before a viewport is chosen.
    EXPECT_TRUE(ctx->destroyViewport(v));
    EXPECT_EQ(ctx->getViewport(-1), nullptr);
    EXPECT_EQ(ctx->clipTest(oxCBox3d(-1, -1, 10, 1, 1, 12)), 256);
    EXPECT_FALSE(ctx->destroyViewport(nullptr));
    EXPECT_FALSE(ctx->destroyWindow(nullptr));
    // The next frame still runs.
    ctx->beginFrame();
    ctx->endFrame();
}

TEST_F(DX8Viewport, EngineLightsAreReadSentAndTheirChangedFlagLowered) {
    oxCLight sun;
    sun.setType(OX_LIGHT_DIRECTIONAL);
    sun.setColour(oxCColour(255, 128, 0, 255));
    ASSERT_TRUE(sun.getFlag(OX_LIGHT_CHANGED));
    oxCLight off;
    off.setState(OX_LIGHT_OFF);
    // Of the three calls that follow, only the first reaches the device: a light that is off and a
    // null light are both passed over, which gives one send and one enable.
    logCalls();
    viewport->addLight(&sun, oxCVector3d(0, 10, 0), oxCVector3d(0, -1, 0));
    viewport->addLight(&off, oxCVector3d(0, 10, 0), oxCVector3d(0, -1, 0));
    viewport->addLight(nullptr, oxCVector3d(0, 10, 0), oxCVector3d(0, -1, 0));
    // The flag is lowered once the light has been sent, so it has to be raised again for later
    // changes to reach the device.
    EXPECT_FALSE(sun.getFlag(OX_LIGHT_CHANGED));
    EXPECT_EQ(countCalls(calls(), gfxCallLight), 1u);
    EXPECT_EQ(countCalls(calls(), gfxCallLightEnable), 1u);
    gfxLight l;
    ASSERT_EQ(device->getLight(0, &l), gfxOk);
    EXPECT_EQ(l.type, gfxLightDirectional);
    EXPECT_FLOAT_EQ(l.diffuse.r, 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(l.direction.y, -1.0f);
    EXPECT_EQ(viewport->getEnabledLights().count, 1);
}

} // namespace
