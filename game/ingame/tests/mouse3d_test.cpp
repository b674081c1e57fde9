// The 3-D pointer on the shipped skirmish level through the real driver, offscreen: the picked
// ground point against a ray of our own walked over the height field; what a missing render
// context, scene, camera or terrain leaves; the band (a click under 4 pixels, the band beyond,
// its clamps, its ground corners, edge scrolling on all four edges but not while it shows); a
// booked site's decal until its robot goes; golden images of the cursors (plain, move, attack in
// both tints) and of a band over units (game/ingame/tests/golden/).
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "ingame/placement.h"
#include "inpdevice.h"
#include "oxcamera.h"
#include "oxmap.h"
#include "oxmovie.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/levelscene.h"
#include "shell/tests/realdriver.h"
#include "tests/support/playertable.h"
#include "tests/support/testpointer.h"
#include "tests/support/testsob.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/selectunit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "oxlockstep.h"

namespace {

// The ground point under a screen point as a ray of our own finds it: from the camera through
// the viewport's world point of the pixel, walked in small steps until it first passes below
// the height field, then halved down to the crossing.
bool groundUnderPixel(oxCCamera* cam, oxCViewport* viewport, int x, int y, objpos& out) {
    oxCVector3d through;
    viewport->screenToWorld(float(x), float(y), &through);
    const oxCVector3d from = cam->getPosition();
    oxCVector3d dir = through - from;
    dir.normalize();
    auto above = [&](float t) {
        const oxCVector3d p = from + dir * t;
        return p.y - the3dEngine->getGroundHeight(p.x, p.z);
    };
    constexpr float kStep = 0.05f, kFar = 1000.0f;
    float t0 = 0.0f;
    if (above(t0) <= 0.0f)
        return false;
    for (float t1 = kStep; t1 < kFar; t0 = t1, t1 += kStep) {
        if (above(t1) > 0.0f)
            continue;
        for (int i = 0; i < 30; ++i) {
            const float mid = 0.5f * (t0 + t1);
            (above(mid) > 0.0f ? t0 : t1) = mid;
        }
        const oxCVector3d p = from + dir * t1;
        out = objpos(p.x, p.y, p.z);
        return true;
    }
    return false;
}

class pointerOnLevel : public jxtest::realDriverTest {
  protected:
    void SetUp() override {
        jxtest::realDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        engine = the3dEngine;
        ASSERT_TRUE(loadShippedLevel());
        ASSERT_NE(engine->cameraList, nullptr);
        playerCamera = engine->cameraList->getCamera();
        ASSERT_NE(playerCamera, nullptr);
        playerCamera->select();
        ASSERT_TRUE(jxtest::startPointerDevices());
        theJx.keyboard = &keyboard;
        pointer = std::make_unique<jxtest::testPointer>();
        pointer->init();
        // The band reads the selection's drag corners through the frame's pass.
        theGateway.beginFrame();
        theGateway.renderFrame();
        theGateway.endFrame();
    }
    void TearDown() override {
        pointer.reset();
        theJx.keyboard = nullptr;
        commandObj::deselectAll();
        placementGrid = placementGridState();
        releaseFinishedMovieSounds();
        jxtest::realDriverTest::TearDown();
    }
    void frame() {
        jxtest::pumpPointerEvents();
        pointer->update();
    }
    void moveTo(int x, int y) {
        jxtest::pushPointerMove(x, y);
        frame();
    }
    // The pointer put at (x, y) outright, as the recorder's playback does: the offscreen window's
    // warp reads its place back a pixel off, which relative moves would carry on.
    void placeAt(int x, int y) {
        inpWarpCursor(mainWindow, x, y);
        mousex::global().set_absolute(x, y, 0);
        frame();
    }
    void left(bool down) {
        jxtest::pushPointerButton(0, down);
        frame();
    }

    C3dEngine* engine = nullptr;
    camera* playerCamera = nullptr;
    keysRelease keyboard;
    std::unique_ptr<jxtest::testPointer> pointer;
};

TEST_F(pointerOnLevel, ThePickedPointIsWhereARayFromTheCameraFirstMeetsTheGround) {
    oxCCamera* cam = engine->scene->getCamera();
    ASSERT_NE(cam, nullptr);
    int hits = 0;
    for (int y = 120; y <= 440; y += 80)
        for (int x = 50; x <= 610; x += 140) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            objpos picked(-1.0f, -1.0f, -1.0f);
            const bool hit = pointer->pickAt(float(x), float(y), picked);
            objpos expected;
            const bool ours = groundUnderPixel(cam, engine->viewport3d, x, y, expected);
            ASSERT_EQ(hit, ours);
            if (!hit)
                continue;
            ++hits;
            EXPECT_NEAR(picked.x, expected.x, 0.1f);
            EXPECT_NEAR(picked.y, expected.y, 0.1f);
            EXPECT_NEAR(picked.z, expected.z, 0.1f);
            // The point projects back onto its pixel.
            int sx = 0, sy = 0;
            ASSERT_TRUE(cam->worldToScreen(engine->viewport3d,
                                           oxCVector3d(picked.x, picked.y, picked.z), sx, sy));
            EXPECT_NEAR(sx, x, 1);
            EXPECT_NEAR(sy, y, 1);
        }
    // The player's camera looks down on the level: most of the view is ground.
    EXPECT_GE(hits, 15);

    // The pointer's own pick: the point at the pointer, lifted a little, kept as the picked point.
    moveTo(320, 300);
    objpos atPointer;
    ASSERT_TRUE(pointer->pickAt(320.0f, 300.0f, atPointer));
    objpos out;
    pointer->pick(out);
    EXPECT_FLOAT_EQ(out.x, atPointer.x);
    EXPECT_FLOAT_EQ(out.y, atPointer.y + 0.02f);
    EXPECT_FLOAT_EQ(out.z, atPointer.z);
    objpos kept;
    pointer->getGroundPoint(kept);
    EXPECT_FLOAT_EQ(kept.z, atPointer.z);
}

TEST_F(pointerOnLevel, WithoutWhatAPickNeedsThePointAndThePickedPointStayAsTheyWere) {
    moveTo(320, 300);
    objpos first;
    pointer->pick(first);
    const objpos before = pointer->pickedPoint;
    moveTo(100, 200);
    enum class Missing { RenderContext, Scene, Camera, Terrain, Viewport };
    for (Missing m : {Missing::RenderContext, Missing::Scene, Missing::Camera, Missing::Terrain,
                      Missing::Viewport}) {
        SCOPED_TRACE(int(m));
        oxCRenderContext* savedContext = renderContext;
        oxCScene* savedScene = engine->scene;
        oxCCamera* savedCamera = engine->scene->getCamera();
        oxCMap* savedMap = engine->map;
        oxCViewport* savedViewport = engine->viewport3d;
        switch (m) {
        case Missing::RenderContext:
            renderContext = nullptr;
            break;
        case Missing::Scene:
            engine->scene = nullptr;
            break;
        case Missing::Camera:
            savedScene->selectCamera(nullptr);
            break;
        case Missing::Terrain:
            engine->map = nullptr;
            break;
        case Missing::Viewport:
            engine->viewport3d = nullptr;
            break;
        }
        objpos out = first;
        pointer->pick(out);
        objpos atCorner(7.0f, 7.0f, 7.0f);
        EXPECT_FALSE(pointer->pickAt(100.0f, 200.0f, atCorner));
        renderContext = savedContext;
        engine->scene = savedScene;
        savedScene->selectCamera(savedCamera);
        engine->map = savedMap;
        engine->viewport3d = savedViewport;
        EXPECT_EQ(out.x, first.x);
        EXPECT_EQ(out.z, first.z);
        EXPECT_EQ(pointer->pickedPoint.x, before.x);
        EXPECT_EQ(pointer->pickedPoint.z, before.z);
        EXPECT_EQ(atCorner.x, 7.0f);
    }
}

TEST_F(pointerOnLevel, APressAndReleaseWithinFourPixelsIsAClickAndFurtherABandWithoutOne) {
    const struct {
        int dx, dy;
        bool band;
    } cases[] = {{0, 0, false}, {4, -4, false}, {5, 0, true}, {0, -5, true}, {60, 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        moveTo(300, 200);
        left(true);
        EXPECT_EQ(cMouse3d::bandActive, 1);
        moveTo(300 + c.dx, 200 + c.dy);
        EXPECT_EQ(cMouse3d::bandShown != 0, c.band);
        EXPECT_EQ(pointer->isRubberBanding(), c.band);
        jxtest::pushPointerButton(0, false);
        jxtest::pumpPointerEvents();
        pointer->update();
        EXPECT_EQ(cMouse3d::bandActive, 0);
        // Nothing lies under the pointer: only a press that was never dragged clicks.
        EXPECT_EQ((cMousep::clickFlags & 1u) != 0, !c.band);
        // The band goes in the step after the release, once the selection took it.
        frame();
        EXPECT_EQ(cMouse3d::bandShown, 0);
    }
}

TEST_F(pointerOnLevel, TheShownBandKeepsThePointerInsideTheScreenAndItsGroundCornersArePicked) {
    // Without the band the pointer at each edge of the pointer space scrolls: left, right, up,
    // down.
    const struct {
        int x, y;
        uint32_t bits;
    } scrolls[] = {{0, 300, 4}, {639, 300, 8}, {300, 0, 1}, {300, 479, 2}};
    for (const auto& s : scrolls) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        playerCamera->cancelInput();
        placeAt(s.x, s.y);
        EXPECT_EQ(cMousep::getX(), s.x);
        EXPECT_EQ(cMousep::getY(), s.y);
        EXPECT_EQ(playerCamera->getScrollBits(), s.bits);
    }
    playerCamera->cancelInput();
    placeAt(200, 150);
    left(true);
    moveTo(400, 300);
    ASSERT_TRUE(pointer->isRubberBanding());
    objpos out;
    pointer->pick(out);
    objpos corners[4];
    pointer->getBandGroundCorners(corners);
    const struct {
        float x, y;
        int corner;
    } expected[] = {{200, 150, 0}, {400, 150, 1}, {400, 300, 2}, {200, 300, 3}};
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& e : expected) {
        objpos p;
        ASSERT_TRUE(pointer->pickAt(e.x, e.y, p));
        EXPECT_FLOAT_EQ(corners[e.corner].x, p.x) << e.corner;
        EXPECT_FLOAT_EQ(corners[e.corner].z, p.z) << e.corner;
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minZ = std::fmin(minZ, p.z);
        maxZ = std::fmax(maxZ, p.z);
    }
    float rect[4];
    pointer->getBandGroundRect(rect[0], rect[1], rect[2], rect[3]);
    EXPECT_FLOAT_EQ(rect[0], minX);
    EXPECT_FLOAT_EQ(rect[1], maxX);
    EXPECT_FLOAT_EQ(rect[2], minZ);
    EXPECT_FLOAT_EQ(rect[3], maxZ);

    // Dragged past each edge, the pointer stays one pixel inside it; the camera does not scroll.
    const struct {
        int x, y;
        float expectX, expectY;
    } edges[] = {{0, 300, 1, 300}, {639, 300, 639, 300}, {300, 0, 300, 1}, {300, 479, 300, 479}};
    for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y);
        placeAt(e.x, e.y);
        EXPECT_FLOAT_EQ(cMousep::pointerX, e.expectX);
        EXPECT_FLOAT_EQ(cMousep::pointerY, e.expectY);
        EXPECT_EQ(playerCamera->getScrollBits(), 0u);
    }
    left(false);
    frame();
    EXPECT_FALSE(pointer->isRubberBanding());
}

TEST_F(pointerOnLevel, ABookedSiteShowsItsDecalUntilItsRobotGoesOrRemovesIt) {
    oxCMap* map = engine->map;
    ASSERT_NE(map, nullptr);
    placementGrid.originX = 40.0f;
    placementGrid.originZ = 36.0f;
    placementGrid.columns = 4;
    placementGrid.rows = 3;
    placementGrid.spacing = 1.0f;
    // The site decals are the permanent details (a dying robot leaves a timed crater).
    auto permanentDetails = [map] {
        int n = 0;
        for (int i = 0; i < map->getNumDetails(); ++i)
            n += map->getDetail(i)->type == OX_DETAIL_PERMANENT ? 1 : 0;
        return n;
    };
    const int detailsBefore = permanentDetails();
    player* owner = cJxGamePlayers::addPlayer(1, 0, 2);
    ASSERT_NE(owner, nullptr);
    auto robot = std::make_unique<jxtest::testSob>(owner, 1);
    auto other = std::make_unique<jxtest::testSob>(owner, 1);
    ASSERT_TRUE(obj_index_list::isValidHandle(robot->handleRecord.handle));
    pointer->addBuildingDest(robot.get());
    pointer->addBuildingDest(other.get());
    ASSERT_EQ(pointer->getSites().size(), 2u);
    const cMouse3d::siteRecord& site = pointer->getSites()[0];
    ASSERT_NE(site.decal, nullptr);
    EXPECT_EQ(permanentDetails(), detailsBefore + 2);
    // The decal spans the grid's inner vertices, a little above the ground.
    const struct { float x, z; } corners[] = {{41, 37}, {43, 37}, {41, 38}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(site.corners[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(site.corners[i].z, corners[i].z) << i;
        EXPECT_NEAR(site.corners[i].y, engine->getGroundHeight(corners[i].x, corners[i].z) + 0.03f,
                    1e-4f)
            << i;
    }
    // The robot goes: the next input step takes its site and decal.
    robot.reset();
    frame();
    ASSERT_EQ(pointer->getSites().size(), 1u);
    EXPECT_EQ(permanentDetails(), detailsBefore + 1);
    // The other removes its own.
    EXPECT_TRUE(pointer->removeBuildingDest(other.get()));
    EXPECT_FALSE(pointer->removeBuildingDest(other.get()));
    EXPECT_EQ(permanentDetails(), detailsBefore);
    // A grid under 2 x 2 has no corners: the site is kept without a decal.
    placementGrid.columns = 1;
    pointer->addBuildingDest(other.get());
    ASSERT_EQ(pointer->getSites().size(), 1u);
    EXPECT_EQ(pointer->getSites()[0].decal, nullptr);
    EXPECT_EQ(permanentDetails(), detailsBefore);
    pointer->clearBuildingDests();
    EXPECT_TRUE(pointer->getSites().empty());
    robot.reset();
    other.reset();
    jxtest::clearPlayersTable();
}

// ---- Golden images: the cursors and the band as the real driver draws them ----

// Pixels along the terrain's edges may fall differently with another compiler's rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

class pointerGolden : public pointerOnLevel {
  protected:
    void SetUp() override {
        pointerOnLevel::SetUp();
        if (HasFatalFailure())
            return;
        // The in-game bitmaps (the cursor frames among them), as the game's level load reads them.
        fence::loadBitmaps(0);
        // The frame is kept, not shown: the grab reads it with the cursor drawn at its end.
        renderContext->setPresentMode(1);
    }
    void TearDown() override {
        if (renderContext)
            renderContext->setPresentMode(0);
        fence::releaseBitmaps();
        pointerOnLevel::TearDown();
    }
    // A frame as the game draws it; the tint is set within it, as the pointer's update does.
    dx8golden::Picture drawnFrame(const oxCColour* tint = nullptr) {
        theGateway.beginFrame();
        if (tint)
            renderContext->setCursorColour(*tint);
        theGateway.renderFrame();
        theGateway.endFrame();
        return grab();
    }
    // The square of the frame around the pointer.
    static dx8golden::Picture around(const dx8golden::Picture& p, int x, int y, int side) {
        dx8golden::Picture out;
        out.width = out.height = side;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                out.pixels.push_back(p.at(std::clamp(x - side / 2 + i, 0, p.width - 1),
                                          std::clamp(y - side / 2 + j, 0, p.height - 1)));
        return out;
    }
    testing::AssertionResult matches(const dx8golden::Picture& drawn, const char* name) {
        return dx8golden::matchesGolden(
            drawn, std::string(JX_SOURCE_DIR) + "/game/ingame/tests/golden", name, kTolerance);
    }
};

TEST_F(pointerGolden, ThePlainMoveAndAttackCursorsInBothColours) {
    const struct {
        const char* name;
        int32_t mode, code;
        oxCColour tint;
    } cursors[] = {
        {"cursor_plain", cMousep::kPlainPointer, 0, oxCColour(255, 255, 255, 255)},
        {"cursor_move", cMousep::kDestination, 3, oxCColour(255, 255, 255, 255)},
        // The attack's tints in and out of reach.
        {"cursor_attack_in_reach", cMousep::kTarget, 1, oxCColour(248, 54, 5, 255)},
        {"cursor_attack_out_of_reach", cMousep::kTarget, 1, oxCColour(255, 255, 0, 255)},
    };
    placeAt(320, 300);
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.name);
        if (c.mode == cMousep::kDestination)
            cMousep::destCode = c.code;
        else if (c.mode == cMousep::kTarget)
            cMousep::targetCode = c.code;
        pointer->setCursorForAction(c.mode);
        pointer->moveCursorTo(cMousep::pointerX, cMousep::pointerY);
        const dx8golden::Picture drawn = drawnFrame(&c.tint);
        ASSERT_EQ(drawn.width, 640);
        EXPECT_TRUE(matches(around(drawn, 320, 300, 64), c.name));
    }
}

TEST_F(pointerGolden, ABandDraggedOverUnitsOnTheLevel) {
    // Three light tanks on the ground in the middle of the view.
    for (const float x : {24.0f, 26.0f, 28.0f})
        ASSERT_NE(engine->createModel(x, engine->getGroundHeight(x, 22.0f), 22.0f, 10,
                                      oxCColour(200, 40, 40, 255)),
                  nullptr);
    pointer->setCursorForAction(cMousep::kPlainPointer);
    placeAt(270, 160);
    left(true);
    moveTo(400, 250);
    moveTo(550, 345);
    ASSERT_TRUE(pointer->isRubberBanding());
    const dx8golden::Picture drawn = drawnFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(matches(drawn, "band_over_units"));
    left(false);
}

} // namespace
