// The player's orbit camera over a map made in the test: the look-at node, the limits of zoom,
// pitch and the playable rectangle, keeping clear of the terrain, panning, mouse grabs and edge
// scrolls, shaking and arrival.
#include "catalogue/tuningvalues.h"
#include "gui/gameoptions.h"
#include "oxcamera.h"
#include "oxmap.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kGrid = 64;

class cameraTest : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kGrid, false));
        the3dEngine->map = map.get();
        the3dEngine->gridSize[0] = the3dEngine->gridSize[1] = the3dEngine->gridSize[2] = kGrid;
        playableArea = oxCBox2d(oxCVector2d(4, 4), oxCVector2d(60, 60));
        pointerMotion = framePointerMotion();
        options = std::make_unique<gameOptions>();
        theJx.settings = options.get();
        GAME_STATE = GAME_RUNNING;
    }
    void TearDown() override {
        cam.reset();
        theJx.settings = nullptr;
        pointerMotion = framePointerMotion();
        the3dEngine->map = nullptr;
        jxtest::FrontEndTest::TearDown();
    }
    // A camera node under the scene at the place, turned by (pitch, heading, 0), wrapped.
    camera& make(const oxCVector3d& at, float pitch, float heading) {
        auto* node = new oxCCamera();
        node->setTranslation(at, OX_TRANSFORM_SET);
        node->setRotation(oxCVector3d(pitch, heading, 0), OX_TRANSFORM_SET);
        the3dEngine->scene->addChild(node);
        cam = std::make_unique<camera>(node, 5);
        return *cam;
    }
    template <typename F> void shape(F height) {
        for (int z = 0; z <= kGrid; ++z)
            for (int x = 0; x <= kGrid; ++x)
                map->setHeight(x, z, height(x, z));
    }
    float clearance() {
        const oxCVector3d c = cam->getCameraNode()->getPosition();
        return c.y - the3dEngine->getGroundHeight(c.x, c.z);
    }
    std::unique_ptr<oxCMap> map;
    std::unique_ptr<gameOptions> options;
    std::unique_ptr<camera> cam;
};

TEST_F(cameraTest, WrapsItsNodeWithAHiddenLookAtNodeAtItsPlace) {
    camera& c = make(oxCVector3d(10, 20, 30), 45, 0);
    oxCCamera* node = c.getCameraNode();
    EXPECT_FLOAT_EQ(node->getFieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(c.getOrbitDistance(), 30.0f);
    oxCNode* look = c.getLookAtNode();
    ASSERT_NE(look, nullptr);
    EXPECT_STRCASEEQ(look->getName().getString(), "LOOKATNODE");
    EXPECT_EQ(look->getParent(), the3dEngine->scene);
    EXPECT_TRUE(look->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(look->getOption(OX_NODE_PICKABLE | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND));
    EXPECT_EQ(c.getLookAtNodePosition(), oxCVector3d(10, 20, 30));
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(10, 20, 30));

    c.select();
    EXPECT_EQ(the3dEngine->scene->getCamera(), node);
}

TEST_F(cameraTest, SetLookAtPutsTheCameraAtTheOrbitDistanceAlongItsView) {
    camera& c = make(oxCVector3d(0, 10, 0), 45, 90);
    c.setLookAt(-20, 7, 25);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(20, 0, 25));
    EXPECT_EQ(c.getLookAtNodePosition(), oxCVector3d(20, 0, 25));
    oxCCamera* node = c.getCameraNode();
    const oxCVector3d eye = node->getPosition();
    EXPECT_NEAR((eye - oxCVector3d(20, 0, 25)).length(), 30.0f, 1e-3f);
    // Looking down at 45 degrees: as high above the point as it is away on the ground.
    EXPECT_NEAR(eye.y, 30.0f * std::sqrt(0.5f), 1e-3f);
    const oxCVector3d along = (oxCVector3d(20, 0, 25) - eye) * (1.0f / 30.0f);
    EXPECT_NEAR((along - node->getDirection()).length(), 0.0f, 1e-4f);
}

TEST_F(cameraTest, ZoomKeepsTheOrbitDistanceWithinItsLimits) {
    camera& c = make(oxCVector3d(10, 10, 10), 45, 0);
    struct {
        float delta, expected;
    } cases[] = {{-100, 12}, {100, 36}, {-5, 25}, {3, 33}};
    for (const auto& k : cases) {
        c.reset();
        c.zoom(k.delta);
        EXPECT_FLOAT_EQ(c.getOrbitDistance(), k.expected) << k.delta;
    }
}

TEST_F(cameraTest, PitchStopsAtTheTunedLimitsAndTheHeadingWraps) {
    camera& c = make(oxCVector3d(10, 50, 10), 45, 350);
    oxCCamera* node = c.getCameraNode();
    struct {
        float dHeading, dPitch;
        float heading, pitch;
    } cases[] = {{20, 40, 10, 70}, {0, -60, 10, 30}, {355, 5, 5, 35}};
    for (const auto& k : cases) {
        c.rotate(k.dHeading, k.dPitch);
        EXPECT_FLOAT_EQ(node->getRotation().y, k.heading);
        EXPECT_FLOAT_EQ(node->getRotation().x, k.pitch);
    }
    // The limits are read at every clamp.
    cameraMaxAngle = 50;
    c.setAngles(-1, 80);
    EXPECT_FLOAT_EQ(node->getRotation().x, 50);
    c.setAngles(400, -1);
    EXPECT_FLOAT_EQ(node->getRotation().y, 40);
    EXPECT_FLOAT_EQ(node->getRotation().x, 50);
    c.setAngles(-1, -1);
    EXPECT_FLOAT_EQ(node->getRotation().y, 40);
}

TEST_F(cameraTest, ATargetPointOutsideThePlayableRectangleIsPutOnItsBorder) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    struct {
        oxCVector3d asked, expected;
    } cases[] = {
        {{-5, 0, 30}, {4, 0, 30}},
        {{70, 0, 100}, {60, 0, 60}},
        {{20, 0, 2}, {20, 0, 4}},
        {{20, 0, 21}, {20, 0, 21}},
    };
    for (const auto& k : cases) {
        c.setTargetPoint(k.asked);
        EXPECT_EQ(c.getLookAtPoint(), k.expected) << k.asked.x << "," << k.asked.z;
    }
}

TEST_F(cameraTest, TheTargetPointFollowsTheTerrainWhenTheNodeIsFarFromIt) {
    shape([](int x, int) { return x >= 32 ? 10.0f : 0.0f; });
    camera& c = make(oxCVector3d(20, 40, 20), 45, 0);
    c.setLookAt(20, 0, 20);
    // Over flat ground at the node's height the asked height stays.
    c.setTargetPoint(oxCVector3d(22, 1.5f, 20));
    EXPECT_FLOAT_EQ(c.getLookAtPoint().y, 1.5f);
    // On the plateau the node (at 0) is more than 2 below the terrain there.
    c.setTargetPoint(oxCVector3d(40, 0, 20));
    EXPECT_FLOAT_EQ(c.getLookAtPoint().y, 10.0f);
}

TEST_F(cameraTest, APanMovesTheLookAtPointByTheScrollSpeedAndTheHeading) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    c.pan(4.25f, 0);
    EXPECT_NEAR(c.getLookAtPoint().x, 31.0f, 1e-5f);
    EXPECT_NEAR(c.getLookAtPoint().z, 30.0f, 1e-5f);
    // Turned by 90 degrees the same pan goes along -z; a pan in z goes along -x.
    c.setLookAt(30, 0, 30);
    c.setAngles(90, -1);
    c.pan(4.25f, 0);
    EXPECT_NEAR(c.getLookAtPoint().x, 30.0f, 1e-5f);
    EXPECT_NEAR(c.getLookAtPoint().z, 29.0f, 1e-5f);
    c.pan(0, 8.5f);
    EXPECT_NEAR(c.getLookAtPoint().x, 28.0f, 1e-5f);
    EXPECT_NEAR(c.getLookAtPoint().z, 30.0f, 1e-5f);
}

TEST_F(cameraTest, TheLookAtNodeClosesOnThePointFrameByFrame) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    c.setTargetPoint(oxCVector3d(40.5f, 0, 20.5f));
    c.update();
    EXPECT_FALSE(c.isAtLookAt());
    oxCVector3d p = c.getLookAtNodePosition();
    EXPECT_NEAR(p.x, 33.675f, 1e-4f);
    EXPECT_NEAR(p.z, 26.675f, 1e-4f);
    for (int i = 0; i < 40; ++i)
        c.update();
    EXPECT_TRUE(c.isAtLookAt());
    p = c.getLookAtNodePosition();
    EXPECT_NEAR(p.x, 40.5f, 1e-3f);
    EXPECT_NEAR((c.getCameraNode()->getPosition() - p).length(), 30.0f, 1e-3f);
}

TEST_F(cameraTest, OverAHillTheCameraAndTheLookAtNodeAreLiftedClearOfTheGround) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    const oxCVector3d eye = c.getCameraNode()->getPosition();
    // A hill under the camera only, its top 1.5 below the camera.
    const float top = eye.y - 1.5f;
    shape([&](int x, int z) {
        return std::abs(float(x) - eye.x) < 4 && std::abs(float(z) - eye.z) < 4 ? top : 0.0f;
    });
    ASSERT_NEAR(clearance(), 1.5f, 1e-3f);
    c.keepAboveGround();
    EXPECT_NEAR(clearance(), 4.5f, 1e-3f);
    // The node went back; the point was raised by the three lifts, for the node to follow.
    EXPECT_FLOAT_EQ(c.getLookAtNodePosition().y, 0.0f);
    EXPECT_FLOAT_EQ(c.getLookAtPoint().y, 3.0f);
    // The lifted camera is not low: the node climbs by 0.05 of the way.
    c.update();
    EXPECT_NEAR(c.getLookAtNodePosition().y, 0.15f, 1e-4f);
    // Low again, it climbs by a third and lifts until the camera stays clear.
    c.update();
    EXPECT_NEAR(c.getLookAtNodePosition().y, 0.15f + 0.33f * 2.85f, 1e-4f);
    for (int i = 0; i < 60; ++i)
        c.update();
    EXPECT_GE(clearance(), 4.0f - 1e-3f);
}

TEST_F(cameraTest, AnEdgeScrollBuildsUpToItsLimitAndMotionBackEndsIt) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    c.beginEdgeScroll(4);
    EXPECT_EQ(c.getScrollBits(), 4u);
    pointerMotion.dx = -25;
    c.update(); // the first frame only starts the scroll
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(30, 0, 30));
    c.update(); // -25 counts: 0.05 * -25 over the scroll speed, from the look-at node
    EXPECT_NEAR(c.getLookAtPoint().x - c.getLookAtNodePosition().x, -1.25f / 4.25f, 1e-4f);
    c.update(); // -50 counts, kept at -30
    EXPECT_NEAR(c.getLookAtPoint().x - c.getLookAtNodePosition().x, -1.5f / 4.25f, 1e-4f);
    pointerMotion.dx = 20;
    c.update(); // -10: still scrolling, slower
    EXPECT_EQ(c.getScrollBits(), 4u);
    EXPECT_NEAR(c.getLookAtPoint().x - c.getLookAtNodePosition().x, -0.5f / 4.25f, 1e-4f);
    c.update(); // +10, back to the right: the scroll ends in x
    EXPECT_EQ(c.getScrollBits(), 0u);
    pointerMotion.dx = -100;
    const oxCVector3d stopped = c.getLookAtPoint();
    c.update();
    EXPECT_EQ(c.getLookAtPoint(), stopped);
}

TEST_F(cameraTest, EdgeScrollsWaitForGrabsAndDragsAndAddTheirDirections) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    pointerMotion.dragging = true;
    c.beginEdgeScroll(4);
    EXPECT_EQ(c.getScrollBits(), 0u);
    pointerMotion.dragging = false;
    c.beginGrab();
    c.beginEdgeScroll(4);
    EXPECT_EQ(c.getScrollBits(), 0u);
    EXPECT_TRUE(c.endGrab());
    EXPECT_FALSE(c.endGrab());
    c.beginEdgeScroll(4);
    c.beginEdgeScroll(1);
    EXPECT_EQ(c.getScrollBits(), 5u);
    c.cancelInput();
    EXPECT_EQ(c.getScrollBits(), 0u);
}

TEST_F(cameraTest, AGrabMovesTheViewByItsKind) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    oxCCamera* node = c.getCameraNode();
    c.beginGrab();
    // A plain grab pans by 0.3 of the motion.
    pointerMotion.dx = 10;
    c.update();
    EXPECT_NEAR(c.getLookAtPoint().x, 30.0f + 3.0f / 4.25f, 1e-4f);
    // A rotate grab turns by 0.3 of the motion.
    pointerMotion = framePointerMotion();
    pointerMotion.dx = 10;
    pointerMotion.dy = 20;
    c.beginRotateGrab();
    c.update();
    EXPECT_FLOAT_EQ(node->getRotation().y, 3.0f);
    EXPECT_FLOAT_EQ(node->getRotation().x, 51.0f);
    // A zoom grab zooms by 0.3 of the y motion.
    c.resetMotion();
    pointerMotion.dx = 0;
    pointerMotion.dy = -10;
    c.update();
    EXPECT_FLOAT_EQ(c.getOrbitDistance(), 27.0f);
    // Without a grab nothing moves.
    c.endGrab();
    c.update();
    EXPECT_FLOAT_EQ(c.getOrbitDistance(), 27.0f);
    EXPECT_FLOAT_EQ(node->getRotation().x, 51.0f);
}

TEST_F(cameraTest, NothingMovesOnTheEndOfGameStatistics) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    c.beginGrab();
    GAME_STATE = GAME_END_STATS;
    pointerMotion.dx = 10;
    c.update();
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(30, 0, 30));
}

TEST_F(cameraTest, AShakeMovesTheCameraLessTheFartherThePoint) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    oxCCamera* node = c.getCameraNode();
    bool movedAtAll = false;
    const oxCVector3d before = node->getTranslation();
    for (int i = 0; i < 50; ++i) {
        node->setTranslation(before, OX_TRANSFORM_SET);
        c.shake(before.x, before.y, before.z + 5, 10); // 5 away: at most 0.1 an axis
        const oxCVector3d d = node->getTranslation() - before;
        EXPECT_LE(std::fabs(d.x), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(d.y), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(d.z), 0.1f + 1e-5f);
        movedAtAll = movedAtAll || d.length() > 0.01f;
    }
    EXPECT_TRUE(movedAtAll);
    // At the camera itself there is no distance to divide by.
    const oxCVector3d at = node->getTranslation();
    c.shake(at.x, at.y, at.z, 10);
    EXPECT_EQ(node->getTranslation(), at);
}

TEST_F(cameraTest, HasArrivedOnceTheViewMovedThreeQuartersOfAUnit) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    EXPECT_FALSE(c.hasArrived());
    c.beginGrab();
    c.getCameraNode()->setTranslation(oxCVector3d(0.5f, 0, 0), OX_TRANSFORM_ADD);
    EXPECT_FALSE(c.hasArrived());
    c.getCameraNode()->setTranslation(oxCVector3d(0, 0, 0.3f), OX_TRANSFORM_ADD);
    EXPECT_FALSE(c.hasArrived());
    c.getCameraNode()->setTranslation(oxCVector3d(0.3f, 0, 0), OX_TRANSFORM_ADD);
    EXPECT_TRUE(c.hasArrived());
    // Without a grab, standing on the look-at point takes the present place as the start.
    c.endGrab();
    EXPECT_FALSE(c.hasArrived());
}

TEST_F(cameraTest, DeletingTheCameraTakesItsNodesOutOfTheScene) {
    make(oxCVector3d(30, 10, 30), 45, 0);
    const int before = the3dEngine->scene->getNumChildren();
    cam.reset();
    EXPECT_EQ(the3dEngine->scene->getNumChildren(), before - 2);
}

} // namespace
