// The player's orbit camera over a map made in the test: the look-at node, the limits of zoom,
// pitch and the playable rectangle, keeping clear of the terrain, panning, mouse grabs, drags and
// edge scrolls, orbits, recentring, following a unit, shaking and arrival, the camera in an
// archive, the centring operations and the operations the game does not call.
#include "catalogue/tuningvalues.h"
#include "gui/gameoptions.h"
#include "oxcamera.h"
#include "oxgroup.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmorph.h"
#include "oxobject.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "players/gameplayers.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "tests/support/frontend.h"
#include "tests/support/handles.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A unit for the camera to look at and follow. Its nodes belong to the test's scene, not to the
// model cache: it leaves them there.
class cameraTestUnit : public commandObj {
  public:
    // A derived destructor runs before its base's, so the base finds no node to deal with when a
    // unit on a test's stack goes out of scope.
    ~cameraTestUnit() override { node = nullptr; }
    int executeOrder() override { return 0; }
};

namespace {

// Registers the class under its name before the tests run. The archive test needs this to get its
// followed unit back as a cameraTestUnit.
poNDynCreate::factory<cameraTestUnit> unitFactory("cameraTestUnit");

// Cells along a side of the test map. Heights sit on the cell corners, 0 to 64 inclusive, so a
// side has 65 of them.
constexpr int kGrid = 64;

// The player's settings with the speeds a settings file may give.
class tunedOptions : public gameOptions {
  public:
    // Takes the values as they come, zero and negative ones too, so that a test can see how the
    // camera treats them.
    void speeds(float rotate, float pitch, float scroll, bool swap) {
        rotateSpeed = rotate;
        pitchSpeed = pitch;
        scrollSpeed = scroll;
        swapMouseAxes = swap;
    }
};

class cameraTest : public jxtest::FrontEndTest {
  protected:
    // The base set-up runs first, as the lines after it write into the engine. The playable
    // rectangle runs from 4 to 60 in x and z, a margin of 4 inside the map, so a point can lie on
    // the map and still be out of play. The camera reads the game through these globals, so they
    // must stand before a test makes one.
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kGrid, false));
        the3dEngine->map = map.get();
        the3dEngine->gridSize[0] = the3dEngine->gridSize[1] = the3dEngine->gridSize[2] = kGrid;
        playableArea = oxCBox2d(oxCVector2d(4, 4), oxCVector2d(60, 60));
        pointerMotion = framePointerMotion();
        options = std::make_unique<tunedOptions>();
        theJx.settings = options.get();
        GAME_STATE = GAME_RUNNING;
    }
    // The order matters. The camera goes first, while the scene that holds its nodes still exists.
    // The map belongs to the fixture's unique_ptr, so it is unlinked before the base tears the
    // scene down. The settings and map pointers are cleared because the objects behind them die
    // with the fixture.
    void TearDown() override {
        cam.reset();
        if (map && map->getParent())
            map->unlink();
        theJx.settings = nullptr;
        pointerMotion = framePointerMotion();
        the3dEngine->map = nullptr;
        jxtest::FrontEndTest::TearDown();
    }
    // A camera node under the scene at the place, turned by (pitch, heading, 0), wrapped.
    camera& make(const oxCVector3d& at, float pitch, float heading,
                 const char* name = "PlayerCam") {
        // The node joins the scene before the camera wraps it, as the camera puts its look-at node
        // and orbit dummy under the scene too. A test may call make again: the new camera is built
        // first, then the assignment to cam deletes the old one, so references to the old one end
        // there.
        auto* node = new oxCCamera();
        node->rename(oxCName(name));
        node->setTranslation(at, OX_TRANSFORM_SET);
        node->setRotation(oxCVector3d(pitch, heading, 0), OX_TRANSFORM_SET);
        the3dEngine->scene->addChild(node);
        cam = std::make_unique<camera>(node, 5);
        return *cam;
    }
    // Calls height(x, z) for each corner of the grid, both edges included, and so replaces the
    // whole terrain. A test may call it again in mid-run to raise a hill under a camera already
    // placed.
    template <typename F> void shape(F height) {
        for (int z = 0; z <= kGrid; ++z)
            for (int x = 0; x <= kGrid; ++x)
                map->setHeight(x, z, height(x, z));
    }
    // Height of the camera node over the terrain straight below it, negative when the camera is
    // under the ground. It uses the position, not the translation, because the ground is looked up
    // in world coordinates.
    float clearance() {
        const oxCVector3d c = cam->getCameraNode()->getPosition();
        return c.y - the3dEngine->getGroundHeight(c.x, c.z);
    }
    // The map as a node of the scene, built, for the node picker under the screen centre.
    void mapInScene() {
        // The scene now refers to a map it does not own, which TearDown undoes by unlinking. Shape
        // the terrain before calling this, so that the update builds from the final heights.
        the3dEngine->scene->addChild(map.get());
        map->invalidate();
        map->update();
    }
    // Where the camera node's line of sight meets the flat ground at height h.
    oxCVector3d sightOnGround(float h) {
        // Solves eye.y + t * d.y = h for t and goes that far along the view. The view must not be
        // level, or d.y is zero. From height 20 at z 6, pitched down 45 degrees over ground at 2,
        // the drop of 18 carries the sight 18 forward, to z 24.
        oxCCamera* node = cam->getCameraNode();
        const oxCVector3d eye = node->getPosition();
        const oxCVector3d d = node->getDirection();
        return eye + d * ((h - eye.y) / d.y);
    }
    std::unique_ptr<oxCMap> map;
    std::unique_ptr<tunedOptions> options;
    std::unique_ptr<camera> cam;
};

// Before any look-at call, the node and the point both start at the camera's own place, not 30
// ahead of it. The field of view of 45 and the distance of 30 are the camera's own starting
// values, as make sets neither.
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
    // The three options are asked as one mask, so the check fails if even one of them is set.
    EXPECT_FALSE(look->getOption(OX_NODE_PICKABLE | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND));
    EXPECT_EQ(c.getLookAtNodePosition(), oxCVector3d(10, 20, 30));
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(10, 20, 30));

    c.select();
    EXPECT_EQ(the3dEngine->scene->getCamera(), node);
}

TEST_F(cameraTest, SetLookAtPutsTheCameraAtTheOrbitDistanceAlongItsView) {
    camera& c = make(oxCVector3d(0, 10, 0), 45, 90);
    // The x of -20 comes out as 20, not as the rectangle's border at 4, so the sign is dropped
    // before any clamping. The y of 7 comes out as 0, the height of the flat test map.
    c.setLookAt(-20, 7, 25);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(20, 0, 25));
    EXPECT_EQ(c.getLookAtNodePosition(), oxCVector3d(20, 0, 25));
    oxCCamera* node = c.getCameraNode();
    const oxCVector3d eye = node->getPosition();
    // Node and point move at once here, unlike with setTargetPoint, so the camera must already
    // stand at its distance without an update.
    EXPECT_NEAR((eye - oxCVector3d(20, 0, 25)).length(), 30.0f, 1e-3f);
    // Looking down at 45 degrees: as high above the point as it is away on the ground.
    EXPECT_NEAR(eye.y, 30.0f * std::sqrt(0.5f), 1e-3f);
    // The vector from eye to point is 30 long, so dividing by 30 gives a unit vector to compare
    // with the view direction.
    const oxCVector3d along = (oxCVector3d(20, 0, 25) - eye) * (1.0f / 30.0f);
    EXPECT_NEAR((along - node->getDirection()).length(), 0.0f, 1e-4f);
}

// From 30, a zoom of -100 stops at 12 and one of 100 at 36, while -5 and 3 stay between the limits
// and are added as they are.
TEST_F(cameraTest, ZoomKeepsTheOrbitDistanceWithinItsLimits) {
    camera& c = make(oxCVector3d(10, 10, 10), 45, 0);
    struct {
        float delta, expected;
    } cases[] = {{-100, 12}, {100, 36}, {-5, 25}, {3, 33}};
    for (const auto& k : cases) {
        // Brings the distance back to 30, so that the cases do not build on one another. Without
        // it the third would start from 36 and end at 31.
        c.reset();
        c.zoom(k.delta);
        EXPECT_FLOAT_EQ(c.getOrbitDistance(), k.expected) << k.delta;
    }
}

// The rows build on one another. 350 + 20 wraps to 10 and 45 + 40 stops at 70; then 70 - 60 is 10,
// which stops at 30; then 10 + 355 wraps to 5 and 30 + 5 gives 35.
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
    // An angle of -1 means leave this one as it is, so here the pitch alone changes, and 80 stops
    // at the new limit of 50. A heading of 400 below wraps to 40.
    c.setAngles(-1, 80);
    EXPECT_FLOAT_EQ(node->getRotation().x, 50);
    c.setAngles(400, -1);
    EXPECT_FLOAT_EQ(node->getRotation().y, 40);
    EXPECT_FLOAT_EQ(node->getRotation().x, 50);
    c.setAngles(-1, -1);
    EXPECT_FLOAT_EQ(node->getRotation().y, 40);
}

// x and z are clamped separately: (70, 100) lands on the corner (60, 60), while (20, 2) keeps its
// x and has its z raised to 4. A point inside is left alone.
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
    // The step at x 32 leaves the first two points, at 20 and 22, on low ground and puts the
    // third, at 40, well onto the plateau.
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

// The motion is divided by the scroll speed, 4.25 in these settings, so a pan of 4.25 moves the
// point by 1 and one of 8.5 by 2.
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
    // A pan is measured from the look-at node, not from the point the last pan left. No update has
    // run, so the node is still at (30, 0, 30) and z is 30 again instead of 29.
    c.pan(0, 8.5f);
    EXPECT_NEAR(c.getLookAtPoint().x, 28.0f, 1e-5f);
    EXPECT_NEAR(c.getLookAtPoint().z, 30.0f, 1e-5f);
}

// One update takes the node 0.35 of the way that remains: 10.5 in x gives 3.675, so 33.675, and
// -9.5 in z gives -3.325, so 26.675.
TEST_F(cameraTest, TheLookAtNodeClosesOnThePointFrameByFrame) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    c.setTargetPoint(oxCVector3d(40.5f, 0, 20.5f));
    c.update();
    EXPECT_FALSE(c.isAtLookAt());
    oxCVector3d p = c.getLookAtNodePosition();
    EXPECT_NEAR(p.x, 33.675f, 1e-4f);
    EXPECT_NEAR(p.z, 26.675f, 1e-4f);
    // What remains shrinks by 0.65 a frame, so after 41 frames the 10.5 is far below the
    // tolerance. The camera must have been carried along, still 30 away.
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
    // The hill reaches nearly 4 to each side of the eye, so the corners around the camera share
    // one height. The look-at node, some 21 away in z, stays over ground at 0.
    shape([&](int x, int z) {
        return std::abs(float(x) - eye.x) < 4 && std::abs(float(z) - eye.z) < 4 ? top : 0.0f;
    });
    // Checks the set-up itself: with another clearance the three lifts expected below would be the
    // wrong number.
    ASSERT_NEAR(clearance(), 1.5f, 1e-3f);
    c.keepAboveGround();
    EXPECT_NEAR(clearance(), 4.5f, 1e-3f);
    // The node went back; the point was raised by the three lifts, for the node to follow.
    EXPECT_FLOAT_EQ(c.getLookAtNodePosition().y, 0.0f);
    EXPECT_FLOAT_EQ(c.getLookAtPoint().y, 3.0f);
    // The lifted camera is not low: the node climbs by 0.05 of the way.
    c.update();
    // The point is 3 above the node and 0.05 of that is 0.15.
    EXPECT_NEAR(c.getLookAtNodePosition().y, 0.15f, 1e-4f);
    // Low again, it climbs by a third and lifts until the camera stays clear.
    c.update();
    // 2.85 of the climb remain and 0.33 of it is 0.9405, which brings the node to about 1.09.
    EXPECT_NEAR(c.getLookAtNodePosition().y, 0.15f + 0.33f * 2.85f, 1e-4f);
    for (int i = 0; i < 60; ++i)
        c.update();
    EXPECT_GE(clearance(), 4.0f - 1e-3f);
}

// The pointer's motion adds up over the frames, is kept within 30 counts, and is turned into a pan
// by 0.05 and the scroll speed. Expected values are taken relative to the look-at node because the
// node itself moves in each of these updates.
TEST_F(cameraTest, AnEdgeScrollBuildsUpToItsLimitAndMotionBackEndsIt) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    // Bit 4 is the scroll that motion to negative x feeds. It stays set until the summed motion
    // turns the other way.
    c.beginEdgeScroll(4);
    EXPECT_EQ(c.getScrollBits(), 4u);
    pointerMotion.dx = -25;
    c.update(); // the first frame only starts the scroll
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(30, 0, 30));
    c.update(); // -25 counts: 0.05 * -25 over the scroll speed, from the look-at node
    EXPECT_NEAR(c.getLookAtPoint().x - c.getLookAtNodePosition().x, -1.25f / 4.25f, 1e-4f);
    c.update(); // -50 counts, kept at -30
    EXPECT_NEAR(c.getLookAtPoint().x - c.getLookAtNodePosition().x, -1.5f / 4.25f, 1e-4f);
    // The sum was stored as -30 and not as -50, so 20 back gives -10 at once. Had the limit been
    // put on the pan alone, the sum would now be -30 and the scroll no slower.
    pointerMotion.dx = 20;
    c.update(); // -10: still scrolling, slower
    EXPECT_EQ(c.getScrollBits(), 4u);
    EXPECT_NEAR(c.getLookAtPoint().x - c.getLookAtNodePosition().x, -0.5f / 4.25f, 1e-4f);
    c.update(); // +10, back to the right: the scroll ends in x
    EXPECT_EQ(c.getScrollBits(), 0u);
    // Once the bit is clear, even a large motion must neither move the point nor start the scroll
    // again.
    pointerMotion.dx = -100;
    const oxCVector3d stopped = c.getLookAtPoint();
    c.update();
    EXPECT_EQ(c.getLookAtPoint(), stopped);
}

// A pointer drag and a camera grab each block a new edge scroll. The call is then dropped, not
// kept for later: no bit appears when the block ends.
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
    // endGrab tells whether there was a grab to end, so the second call returns false.
    EXPECT_FALSE(c.endGrab());
    c.beginEdgeScroll(4);
    // The directions are combined as bits: 4 and 1 make 5. cancelInput clears both together.
    c.beginEdgeScroll(1);
    EXPECT_EQ(c.getScrollBits(), 5u);
    c.cancelInput();
    EXPECT_EQ(c.getScrollBits(), 0u);
}

// One grab passes through three kinds here, and each acts on the pointer's motion at a gain of
// 0.3.
TEST_F(cameraTest, AGrabMovesTheViewByItsKind) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    oxCCamera* node = c.getCameraNode();
    c.beginGrab();
    // A plain grab pans by 0.3 of the motion.
    pointerMotion.dx = 10;
    c.update();
    // 10 counts at 0.3 are 3, divided by the scroll speed of 4.25: about 0.706 along x.
    EXPECT_NEAR(c.getLookAtPoint().x, 30.0f + 3.0f / 4.25f, 1e-4f);
    // A rotate grab turns by 0.3 of the motion.
    pointerMotion = framePointerMotion();
    pointerMotion.dx = 10;
    pointerMotion.dy = 20;
    c.beginRotateGrab();
    c.update();
    // 10 counts give 3 degrees of heading and 20 give 6 of pitch, on top of 45. The rotate speeds
    // of the settings play no part outside a drag.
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

// The grab and the motion would pan the point by about 0.7 in a running game. The state alone must
// hold it still.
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
    // The starting place, put back before each shake: the shakes would otherwise add up and change
    // both the offset and the distance to the point.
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
    // The upper bounds would also hold for a shake that does nothing. The offsets are random and
    // one may be tiny, so it is enough that one of the 50 is seen to move the camera.
    EXPECT_TRUE(movedAtAll);
    // At the camera itself there is no distance to divide by.
    const oxCVector3d at = node->getTranslation();
    c.shake(at.x, at.y, at.z, 10);
    EXPECT_EQ(node->getTranslation(), at);
}

// The distance counts in a straight line from where the view started, not along the path
// travelled.
TEST_F(cameraTest, HasArrivedOnceTheViewMovedThreeQuartersOfAUnit) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    // No grab is on and the camera stands on its look-at point, so this call also records the
    // start. The grab that follows keeps that start fixed while the node is moved.
    EXPECT_FALSE(c.hasArrived());
    c.beginGrab();
    c.getCameraNode()->setTranslation(oxCVector3d(0.5f, 0, 0), OX_TRANSFORM_ADD);
    EXPECT_FALSE(c.hasArrived());
    // The steps add up to 0.8, but the straight distance is the root of 0.25 + 0.09, about 0.58,
    // still under 0.75.
    c.getCameraNode()->setTranslation(oxCVector3d(0, 0, 0.3f), OX_TRANSFORM_ADD);
    EXPECT_FALSE(c.hasArrived());
    // Now 0.8 in x and 0.3 in z, about 0.85 from the start.
    c.getCameraNode()->setTranslation(oxCVector3d(0.3f, 0, 0), OX_TRANSFORM_ADD);
    EXPECT_TRUE(c.hasArrived());
    // Without a grab, standing on the look-at point takes the present place as the start.
    c.endGrab();
    EXPECT_FALSE(c.hasArrived());
}

TEST_F(cameraTest, DeletingTheCameraTakesItsNodesOutOfTheScene) {
    make(oxCVector3d(30, 10, 30), 45, 0);
    // Counted after make, so the camera's own nodes are in the number that must fall.
    const int before = the3dEngine->scene->getNumChildren();
    cam.reset();
    // The camera node, the look-at node and the orbit dummy.
    EXPECT_EQ(the3dEngine->scene->getNumChildren(), before - 3);
}

// reset may run many times in a camera's life, so it must keep the dummy it has: the same pointer
// and the same count of children afterwards.
TEST_F(cameraTest, ResetMakesOneOrbitDummyAndEveryCameraHasNodesOfItsOwn) {
    oxCScene* scene = the3dEngine->scene;
    camera& c = make(oxCVector3d(10, 20, 30), 45, 0);
    oxCNode* dummy = c.getOrbitDummy();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->getNodeType(), OX_NODE_TYPE_DUMMY);
    EXPECT_EQ(dummy->getParent(), scene);
    EXPECT_STRCASEEQ(dummy->getName().getString(), "PlayerCamOrbitDummy");
    const int children = scene->getNumChildren();
    c.reset();
    EXPECT_EQ(c.getOrbitDummy(), dummy);
    EXPECT_EQ(scene->getNumChildren(), children);

    // A second camera of the same name: its nodes answer to names of their own, so that a
    // target name never finds the first camera's.
    auto* node = new oxCCamera();
    node->rename(oxCName("PlayerCam"));
    scene->addChild(node);
    // Lives on the stack, so it and its nodes are gone before TearDown takes the first camera
    // away.
    camera second(node, 0);
    for (oxCNode* own : {second.getLookAtNode(), second.getOrbitDummy()}) {
        EXPECT_EQ(scene->findNode(own->getName()), own) << own->getName().getString();
        EXPECT_EQ(own->getParent(), scene);
    }
    // The first camera keeps the plain names, and a search for them must still reach its nodes
    // after the second has joined the scene.
    EXPECT_EQ(scene->findNode(oxCName("LOOKATNODE")), c.getLookAtNode());
    EXPECT_EQ(scene->findNode(oxCName("PlayerCamOrbitDummy")), dummy);
}

TEST_F(cameraTest, TheLookAtNodeIsATexturedPostOfOneByFiveByOne) {
    camera& c = make(oxCVector3d(10, 20, 30), 45, 0);
    auto* look = dynamic_cast<oxCObject*>(c.getLookAtNode());
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->getNumParts(), 1);
    const oxCBox3d& box = look->getOwnBoundingBox();
    // Compares the extent and not the corners, so where the box lies around the node's origin is
    // left open.
    EXPECT_EQ(box.getMax() - box.getMin(), oxCVector3d(1, 5, 1));
    oxCMaterial* material = look->getPart(0)->getMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STRCASEEQ(material->getName().getString(), "CubeMaterial");
    EXPECT_EQ(material->getTexturingMode(), OX_TEXTURING_PERSPECTIVE);
    ASSERT_NE(material->getTexture(), nullptr);
    EXPECT_STREQ(material->getTexture()->getFilename(), "jism.tga");
    EXPECT_FALSE(look->getOption(OX_NODE_ALIGN_TO_GROUND | OX_NODE_ON_GROUND));
    // The next camera's post shares the scene's resources.
    auto* node = new oxCCamera();
    the3dEngine->scene->addChild(node);
    camera second(node, 0);
    auto* other = dynamic_cast<oxCObject*>(second.getLookAtNode());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->getNumParts(), 1);
    // Equal pointers, not equal contents: the second post must reuse the material and mesh already
    // there instead of making its own.
    EXPECT_EQ(other->getPart(0)->getMaterial(), material);
    EXPECT_EQ(other->getPart(0)->getMesh(), look->getPart(0)->getMesh());
}

// The rows build on one another. orbit takes angles to go to, where -1 leaves one alone, 400 wraps
// to 40 and 80 stops at 70. orbitNode adds to the angles, so its -2 really lowers the pitch, from
// 70 to 68; the last row asks for 72 and stays at 70.
TEST_F(cameraTest, AnOrbitTurnsTheViewAboutTheLookAtNodeAndEnds) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    oxCCamera* node = c.getCameraNode();
    struct {
        bool relative;
        float a, b;
        float heading, pitch;
    } cases[] = {
        {false, 90, -1, 90, 45}, {false, -1, 60, 90, 60}, {false, 400, 80, 40, 70},
        {true, 10, -2, 50, 68},  {true, 0, 2, 50, 70},    {true, 0, 2, 50, 70},
    };
    for (const auto& k : cases) {
        if (k.relative)
            c.orbitNode(k.a, k.b, nullptr);
        else
            c.orbit(k.a, k.b);
        const std::string what = std::to_string(k.a) + "," + std::to_string(k.b);
        EXPECT_FLOAT_EQ(node->getRotation().y, k.heading) << what;
        EXPECT_FLOAT_EQ(node->getRotation().x, k.pitch) << what;
        // Still at the orbit distance from the look-at node, looking at it.
        const oxCVector3d look = c.getLookAtNodePosition();
        const oxCVector3d eye = node->getPosition();
        EXPECT_NEAR((eye - look).length(), 30.0f, 1e-3f) << what;
        EXPECT_NEAR(((look - eye) * (1.0f / 30.0f) - node->getDirection()).length(), 0.0f, 1e-4f)
            << what;
        EXPECT_EQ(c.getLookAtPoint(), look);
        // The flag and the target name must be off again after each call. Left on, the scene's
        // next update would go on turning the camera to its target.
        EXPECT_FALSE(node->getFlag(OX_CAMERA_ORBIT)) << what;
        EXPECT_TRUE(node->getTargetName().isEmpty()) << what;
    }
}

// During a drag the node carries the orbit flag and the look-at node's name as its target. Both
// come off when it ends, by endDrag or by cancelInput.
TEST_F(cameraTest, ADragOrbitsTheLookAtNodeByTheMouseUntilItEnds) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    oxCCamera* node = c.getCameraNode();
    c.beginDrag(true, true, nullptr);
    EXPECT_TRUE(c.isDragging());
    EXPECT_TRUE(c.isGrabbing());
    EXPECT_TRUE(node->getFlag(OX_CAMERA_ORBIT));
    EXPECT_EQ(node->getTargetName(), c.getLookAtNode()->getName());
    EXPECT_FALSE(c.hasArrived());
    // 30 counts across by the rotate speed 3, 39 down by the pitch speed 7.8.
    pointerMotion.dx = 30;
    pointerMotion.dy = 39;
    c.update();
    // 30 / 3 turns by 10 degrees, and 39 / 7.8 tilts by 5, from 45 to 50.
    EXPECT_FLOAT_EQ(node->getRotation().y, 10.0f);
    EXPECT_FLOAT_EQ(node->getRotation().x, 50.0f);
    // Turning by these angles at a distance of 30 moves the camera by several units, well past the
    // 0.75 that hasArrived asks for.
    EXPECT_TRUE(c.hasArrived());
    // The scene's frame turns the orbiting camera to its target's centre, up the post.
    the3dEngine->scene->update();
    EXPECT_NE(node->getRotation(), oxCVector3d(50, 10, 0));
    // A drag running: another is not begun; one axis alone does not end it.
    c.beginDrag(false, true, nullptr);
    EXPECT_TRUE(c.isDragging());
    c.endDrag();
    EXPECT_FALSE(c.isDragging());
    EXPECT_FALSE(node->getFlag(OX_CAMERA_ORBIT));
    EXPECT_TRUE(node->getTargetName().isEmpty());
    // The angles are those the drag reached, although the scene turned the node in between, so
    // endDrag must not take them from the node as the scene left it.
    EXPECT_FLOAT_EQ(node->getRotation().y, 10.0f);
    EXPECT_FLOAT_EQ(node->getRotation().x, 50.0f);
    EXPECT_NEAR((node->getPosition() - c.getLookAtNodePosition()).length(), 30.0f, 1e-3f);
    // Cancelling the input ends a drag as endDrag does.
    c.beginDrag(true, true, nullptr);
    c.cancelInput();
    EXPECT_FALSE(c.isDragging());
    EXPECT_FALSE(c.isGrabbing());
    EXPECT_FALSE(node->getFlag(OX_CAMERA_ORBIT));
    EXPECT_TRUE(node->getTargetName().isEmpty());
}

// The speeds are divisors, so a zero would divide by zero and a negative one would reverse the
// motion. Such a speed switches off its own axis alone: the second row still tilts by 39 / 7.8 =
// 5, the third still turns by 30 / 3 = 10.
TEST_F(cameraTest, SpeedsOfZeroOrLessFromTheSettingsTurnAndPanNothing) {
    struct {
        float rotate, pitch, scroll;
        bool swap;
        float heading, tilt, moved;
    } cases[] = {
        {3.0f, 7.8f, 4.25f, false, 10.0f, 5.0f, 1.0f},
        {0.0f, 7.8f, 0.0f, false, 0.0f, 5.0f, 0.0f},
        {3.0f, -1.0f, -4.25f, false, 10.0f, 0.0f, 0.0f},
        // Swapped: the 39 counts turn, the 30 tilt (clamped to 10 and to the pitch limit).
        {3.0f, 3.0f, 4.25f, true, 13.0f, 10.0f, 1.0f},
    };
    for (const auto& k : cases) {
        options->speeds(k.rotate, k.pitch, k.scroll, k.swap);
        camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
        c.setLookAt(30, 0, 30);
        c.pan(4.25f, 0);
        EXPECT_NEAR(c.getLookAtPoint().x - 30.0f, k.moved, 1e-5f) << k.scroll;
        // Takes the pan back, so that the drag starts from the same view in each row.
        c.setLookAt(30, 0, 30);
        c.beginDrag(true, true, nullptr);
        pointerMotion.dx = 30;
        pointerMotion.dy = 39;
        c.update();
        // In the swapped row the heading gets 39 / 3 = 13 and the pitch 30 / 3 = 10, which makes
        // 55, inside the limit of 70.
        EXPECT_FLOAT_EQ(c.getCameraNode()->getRotation().y, k.heading) << k.rotate;
        EXPECT_FLOAT_EQ(c.getCameraNode()->getRotation().x, 45.0f + k.tilt) << k.pitch;
        // Clears the motion so that the next row does not start with this one's counts.
        pointerMotion = framePointerMotion();
    }
}

// The gain of an axis starts at 0.1 and grows by a factor of 1.2 in a frame with a new motion:
// 0.12, 0.144, 0.1728. The repeated 20 leaves it as it is, -30 raises it although the direction
// turned, and 0 puts it back to 0.1. y and z have no motion and stay at 0.1.
TEST_F(cameraTest, GrabAccelerationsGrowWithTheMotionAndRestartWhenItStops) {
    camera& c = make(oxCVector3d(30, 20, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    c.beginDrag(true, true, nullptr);
    struct {
        int dx;
        float x;
    } frames[] = {{5, 0.12f},    {10, 0.144f},    {20, 0.1728f},
                  {20, 0.1728f}, {-30, 0.20736f}, {0, 0.1f}};
    for (const auto& f : frames) {
        pointerMotion.dx = f.dx;
        c.update();
        EXPECT_NEAR(c.getAccelerations().x, f.x, 1e-5f) << f.dx;
        EXPECT_FLOAT_EQ(c.getAccelerations().y, 0.1f);
        EXPECT_FLOAT_EQ(c.getAccelerations().z, 0.1f);
    }
    // Growth stops at the first gain of 4 or more: 0.1 x 1.2^21.
    for (int dx = 1; dx <= 40; ++dx) {
        // The motion differs from frame to frame, so the gain would grow in all 40 of them if
        // nothing stopped it. 0.1 x 1.2^20 is about 3.83, still under 4, so one more step is
        // taken, to about 4.60.
        pointerMotion.dx = dx % 2 ? dx : -dx;
        c.update();
    }
    EXPECT_NEAR(c.getAccelerations().x, 0.1f * std::pow(1.2f, 21.0f), 1e-3f);
    // Outside a drag every grab runs at 0.3.
    c.endDrag();
    // The gain is set in update, so the value of 0.3 shows after the next frame and not at
    // endDrag.
    c.update();
    EXPECT_EQ(c.getAccelerations(), oxCVector3d(0.3f, 0.3f, 0.3f));
}

// With the ground at 2, the camera at 20 meets it about 25.5 away, at z 24, and the one at 40
// about 53.7 away, at z 44. Both points lie in the playable rectangle, so no clamping blurs the
// comparison.
TEST_F(cameraTest, RecentringPutsTheLookAtNodeOnTheGroundAtTheScreenCentre) {
    shape([](int, int) { return 2.0f; });
    mapInScene();
    struct {
        float height;
    } cases[] = {{20.0f}, {40.0f}};
    for (const auto& k : cases) {
        camera& c = make(oxCVector3d(32, k.height, 6), 45, 0);
        const oxCVector3d eye = c.getCameraNode()->getPosition();
        // Worked out from the node before recentre runs, so it does not depend on what recentre
        // changes.
        const oxCVector3d expected = sightOnGround(2.0f);
        const oxCVector3d centre = c.screenCentreGroundPoint();
        EXPECT_NEAR((centre - expected).length(), 0.0f, 0.05f) << k.height;
        c.recentre();
        EXPECT_NEAR((c.getLookAtPoint() - expected).length(), 0.0f, 0.05f) << k.height;
        EXPECT_EQ(c.getLookAtNodePosition(), c.getLookAtPoint());
        EXPECT_FLOAT_EQ(c.getLookAtPoint().y, 2.0f);
        // The distance is the camera's own, beyond the zoom limit too; the camera stays.
        EXPECT_NEAR(c.getOrbitDistance(), (eye - expected).length(), 0.05f) << k.height;
        EXPECT_NEAR((c.getCameraNode()->getPosition() - eye).length(), 0.0f, 0.05f);
    }
    // cam is still the camera of the last row, the high one. Its distance is past the limit of 36
    // that zoom keeps.
    EXPECT_GT(cam->getOrbitDistance(), camera::kMaxDistance);
    // Looking up into the sky the centre meets no terrain: recentring leaves the view alone.
    oxCCamera* node = cam->getCameraNode();
    node->setRotation(oxCVector3d(-30, 0, 0), OX_TRANSFORM_SET);
    // A zero vector is the answer for no ground found. recentre must take it as such and not as a
    // place on the map, or the view would jump to the origin.
    EXPECT_EQ(cam->screenCentreGroundPoint(), oxCVector3d());
    const oxCVector3d eye = node->getPosition(), point = cam->getLookAtPoint();
    const float distance = cam->getOrbitDistance();
    cam->recentre();
    EXPECT_EQ(node->getPosition(), eye);
    EXPECT_EQ(cam->getLookAtPoint(), point);
    EXPECT_EQ(cam->getOrbitDistance(), distance);
}

// For a group the camera targets the object below it, for a morph the node itself. The unit
// followed has cameraLookAt at 1, and attaching to another sets the old one back to 0. The
// repeated last row shows that attaching again to the same unit does not clear its own flag.
TEST_F(cameraTest, AttachingToAUnitTurnsTheCameraToItsModelAndTellsTheUnits) {
    oxCScene* scene = the3dEngine->scene;
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    oxCCamera* node = c.getCameraNode();
    // A tank: a group over its body; a walker: a morph itself.
    auto* tank = new oxCGroup;
    tank->rename(oxCName("tank"));
    auto* body = new oxCObject;
    body->rename(oxCName("tankBody"));
    tank->addChild(body);
    scene->addChild(tank);
    tank->setTranslation(oxCVector3d(40, 0, 35), OX_TRANSFORM_SET);
    auto* walker = new oxCMorph;
    walker->rename(oxCName("walker"));
    scene->addChild(walker);
    // On the stack, while the camera lives until TearDown. The clearLookAt below therefore also
    // keeps the camera from holding a pointer to a dead unit.
    cameraTestUnit a, b;
    a.node = tank;
    b.node = walker;
    struct {
        cameraTestUnit* unit;
        const char* target;
        uint8_t aFollowed, bFollowed;
    } cases[] = {{&a, "tankBody", 1, 0}, {&b, "walker", 0, 1}, {&b, "walker", 0, 1}};
    for (const auto& k : cases) {
        c.attachToUnit(k.unit);
        EXPECT_STRCASEEQ(node->getTargetName().getString(), k.target);
        EXPECT_EQ(c.getFollowedUnit(), k.unit);
        EXPECT_EQ(a.cameraLookAt, k.aFollowed) << k.target;
        EXPECT_EQ(b.cameraLookAt, k.bFollowed) << k.target;
    }
    // The scene's targeting finds the model by that name.
    EXPECT_EQ(node->getTarget(), walker);
    c.clearLookAt();
    EXPECT_TRUE(node->getTargetName().isEmpty());
    EXPECT_EQ(node->getTarget(), nullptr);
    EXPECT_EQ(c.getFollowedUnit(), nullptr);
    EXPECT_EQ(b.cameraLookAt, 0);
}

// The values set here all differ from a new camera's, so a field that is not carried through the
// archive shows up as its default.
TEST_F(cameraTest, ACameraGoesThroughAnArchiveAndBack) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0, "Overview");
    c.setLookAt(20, 0, 25);
    c.zoom(-2.5f);
    c.setAngles(120, 50);
    c.beginGrab();
    c.beginRotateGrab();
    cameraTestUnit unit;
    unit.node = new oxCObject;
    the3dEngine->scene->addChild(unit.node);
    c.attachToUnit(&unit);
    // Taken after the last change, attaching included, so they are what the archive writes.
    const oxCVector3d look = c.getLookAtNodePosition();
    const oxCVector3d point = c.getLookAtPoint();
    const oxCVector3d rotation = c.getCameraNode()->getRotation();

    poCArchive out;
    out.openMemory();
    camera* written = &c;
    out.serialize(written, false);
    ASSERT_TRUE(out.close()) << out.getError();
    const std::vector<unsigned char> bytes = out.getBytes();
    const int children = the3dEngine->scene->getNumChildren();
    // The first camera goes before the reading, so that the names are free again and the count of
    // children shows what the camera read brings along.
    cam.reset();
    ASSERT_EQ(the3dEngine->scene->getNumChildren(), children - 3);

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    camera* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true)) << in.getError();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(in.claim(read));
    // The archive makes a unit of its own, distinct from the one on the stack, and the test keeps
    // it. It and the camera are both claimed before the archive is closed.
    std::unique_ptr<game_object> unitCopy(read->getFollowedUnit());
    EXPECT_TRUE(in.claim(unitCopy.get()));
    ASSERT_TRUE(in.close()) << in.getError();
    cam.reset(read);

    oxCCamera* node = read->getCameraNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STRCASEEQ(node->getName().getString(), "Overview");
    EXPECT_EQ(node->getParent(), the3dEngine->scene);
    EXPECT_FLOAT_EQ(node->getFieldOfView(), 45.0f);
    EXPECT_EQ(node->getRotation(), rotation);
    EXPECT_EQ(read->getLookAtNodePosition(), look);
    EXPECT_EQ(read->getLookAtPoint(), point);
    EXPECT_EQ(read->getHomePosition(), point);
    // 30 less the zoom of 2.5. The camera stands at this distance from the restored node without
    // an update.
    EXPECT_FLOAT_EQ(read->getOrbitDistance(), 27.5f);
    EXPECT_NEAR((node->getPosition() - look).length(), 27.5f, 1e-3f);
    EXPECT_TRUE(read->isGrabbing());
    EXPECT_EQ(read->getBounceState(), 0);
    EXPECT_NE(read->getOrbitDummy(), nullptr);
    EXPECT_NE(dynamic_cast<cameraTestUnit*>(unitCopy.get()), nullptr);
    EXPECT_NE(unitCopy.get(), &unit);
    // The three nodes that left with the first camera are back and nothing else has been added:
    // the unit's copy puts no node into the scene.
    EXPECT_EQ(the3dEngine->scene->getNumChildren(), children);
}

// The damage is of two sorts: data cut short, at 12 bytes, a quarter, a half and one byte before
// the end, and data of full length with a value no camera can have.
TEST_F(cameraTest, ADamagedArchiveFailsAndLeavesNothingBehind) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(20, 0, 25);
    c.zoom(-2.5f); // 27.5, found again in the bytes below
    poCArchive out;
    out.openMemory();
    camera* written = &c;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    // The first camera stays alive during the readings. Equal counts afterwards mean that a failed
    // reading took its half-made nodes out again and left this camera's alone.
    const int children = the3dEngine->scene->getNumChildren();

    std::vector<std::vector<unsigned char>> damaged;
    for (size_t n : {size_t(12), bytes.size() / 4, bytes.size() / 2, bytes.size() - 1})
        damaged.emplace_back(bytes.begin(), bytes.begin() + long(n));
    // The orbit distance made not-a-number.
    const float distance = 27.5f, nan = std::nanf("");
    std::vector<unsigned char> bad = bytes;
    // Finds the distance by its four bytes as they lie in memory. 27.5 is used because it is not a
    // default, which makes a chance match earlier in the data unlikely.
    auto at = std::search(bad.begin(), bad.end(), reinterpret_cast<const unsigned char*>(&distance),
                          reinterpret_cast<const unsigned char*>(&distance) + 4);
    ASSERT_NE(at, bad.end());
    std::copy_n(reinterpret_cast<const unsigned char*>(&nan), 4, at);
    damaged.push_back(bad);

    for (const auto& data : damaged) {
        poCArchive in;
        // Opening may already refuse data that was cut short. That is a failure noticed in time,
        // with nothing read, so the row is done.
        if (!in.openMemory(data.data(), data.size()))
            continue;
        camera* read = nullptr;
        in.serialize(read, true);
        // Failure is judged at close, which must report an error from anywhere in the reading.
        EXPECT_FALSE(in.close()) << data.size();
        EXPECT_STRNE(in.getError(), "");
        EXPECT_EQ(the3dEngine->scene->getNumChildren(), children) << data.size();
    }
}

TEST_F(cameraTest, CentringMovesThePlayerCameraTowardsThePointOrTheObject) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    // No camera list, then a list without a player camera: nothing moves.
    centreCameraAt(oxCVector3d(40, 0, 40));
    cam_list list;
    the3dEngine->cameraList = &list;
    centreCameraAtXYZ(40, 0, 40);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(30, 0, 30));

    // The list owns its cameras.
    list.addCamera(cam.release());
    cameraTestUnit unit, modelless;
    unit.node = new oxCGroup;
    the3dEngine->scene->addChild(unit.node);
    unit.node->setTranslation(oxCVector3d(10, 0, 12), OX_TRANSFORM_SET);
    centreCameraAt(oxCVector3d(40, 0, 40));
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(40, 0, 40));
    centreCameraAtXYZ(20, 0, 50);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(20, 0, 50));
    centreCameraOn(&unit);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(10, 0, 12));
    // A unit without a node and a null unit both leave the point where the last centring put it.
    centreCameraOn(&modelless);
    centreCameraOn(nullptr);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(10, 0, 12));
    // The list is local and dies at the end of the test, so the engine must not keep its address
    // into TearDown.
    the3dEngine->cameraList = nullptr;
}

// A null name gives the default one. setDefaultPose chooses by the parent: zeros for a camera
// carried by another node, (0, 5, -5) with a pitch of 35 for one right under the scene.
TEST_F(cameraTest, TheSecondConstructorMakesItsOwnNodeUnderTheParent) {
    oxCScene* scene = the3dEngine->scene;
    auto* carrier = new oxCGroup;
    scene->addChild(carrier);
    struct {
        oxCNode* parent;
        const char* name;
        const char* expected;
        oxCVector3d poseTranslation;
    } cases[] = {{carrier, nullptr, "Dynamically Created Camera", oxCVector3d()},
                 {scene, "Spare", "Spare", oxCVector3d(0, 5, -5)}};
    for (const auto& k : cases) {
        // Made afresh in each pass and gone at the end of it, so the second camera does not meet
        // the first one's nodes.
        camera c(k.parent, k.name);
        oxCCamera* node = c.getCameraNode();
        ASSERT_NE(node, nullptr);
        EXPECT_STRCASEEQ(node->getName().getString(), k.expected);
        EXPECT_EQ(node->getParent(), k.parent);
        EXPECT_FLOAT_EQ(node->getFieldOfView(), 45.0f);
        // The default pose tells an attached camera (zeros) from one under the scene.
        c.setDefaultPose();
        EXPECT_EQ(node->getTranslation(), k.poseTranslation) << k.expected;
        EXPECT_FLOAT_EQ(node->getRotation().x, k.parent == scene ? 35.0f : 0.0f);
    }
}

TEST_F(cameraTest, TheOperationsTheGameDoesNotCallMoveTheViewAsTheySay) {
    oxCScene* scene = the3dEngine->scene;
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    oxCCamera* node = c.getCameraNode();

    // Takes the pitch first and the heading second, the other way round from rotate and setAngles.
    c.addRotation(5, 10);
    EXPECT_EQ(node->getRotation(), oxCVector3d(50, 10, 0));
    c.setAngles(0, 45);
    // The point comes to lie straight below or above the camera: it takes the camera's x and z.
    c.lower(3);
    EXPECT_FLOAT_EQ(c.getLookAtPoint().x, node->getPosition().x);
    EXPECT_FLOAT_EQ(c.getLookAtPoint().z, node->getPosition().z);

    auto* post = new oxCGroup;
    scene->addChild(post);
    post->setTranslation(oxCVector3d(20, 0, 40), OX_TRANSFORM_SET);
    c.moveNextTo(post, 10);
    // 10 back from the post along the view. At heading 0 and pitch 45 that is about 7.07 less in
    // z, so z is about 32.9. The height is left unchecked.
    const oxCVector3d expected = oxCVector3d(20, 0, 40) - node->getDirection() * 10.0f;
    EXPECT_NEAR(c.getLookAtPoint().x, expected.x, 1e-4f);
    EXPECT_NEAR(c.getLookAtPoint().z, expected.z, 1e-4f);

    cameraTestUnit unit;
    unit.node = post;
    c.lookAtObject(&unit);
    EXPECT_EQ(c.getLookAtPoint(), oxCVector3d(20, 0, 40));
    EXPECT_EQ(c.getLookAtPointOrZero(), oxCVector3d(20, 0, 40));

    // Following a handle's unit: the camera keeps its offset while the handle lives.
    ASSERT_TRUE(jxtest::fileUnderHandle(unit, 5));
    c.lookAtHandle(5);
    EXPECT_EQ(c.getFollowHandle(), 5);
    EXPECT_EQ(unit.cameraLookAt, 1);
    // This first update lets the follow settle before the unit moves. After that the camera must
    // shift by just what the unit shifts, (3, 0, -2).
    c.update();
    const oxCVector3d before = node->getTranslation();
    post->setTranslation(oxCVector3d(3, 0, -2), OX_TRANSFORM_ADD);
    c.update();
    EXPECT_NEAR((node->getTranslation() - before - oxCVector3d(3, 0, -2)).length(), 0.0f, 1e-4f);
    // The handle is looked up again in the next update. With no unit behind it any more, the
    // follow ends and the handle goes back to 0.
    obj_index_list::release(5);
    c.update();
    EXPECT_EQ(c.getFollowHandle(), 0);
    c.lookAtHandle(6); // no unit: nothing changes
    EXPECT_EQ(c.getFollowHandle(), 0);
    // The unit is on the stack and the camera outlives it, so nothing of it may stay with the
    // camera.
    c.clearLookAt();

    const int mode = scene->getGridSettings().mode;
    c.toggleGrid();
    EXPECT_NE(scene->getGridSettings().mode, mode);
    // Two more make three in all. That the mode differs again shows a switch between two modes and
    // not a round of three.
    c.toggleGrid();
    c.toggleGrid();
    EXPECT_NE(scene->getGridSettings().mode, mode);
}

TEST_F(cameraTest, StatusLinesAreDrawnAtDebugLevelTwoOnly) {
    camera& c = make(oxCVector3d(1.5f, 2.25f, -3), 40, 20);
    // Checked before the call at level 2, as the log keeps all earlier calls. Level 3 draws
    // nothing either, so the test is for equality and not for a minimum.
    for (int level : {0, 1, 3})
        c.drawStatus(context(), 8, 16, level);
    EXPECT_TRUE(context()->log().all("print").empty());
    c.drawStatus(context(), 8, 16, 2);
    std::vector<std::string> lines;
    for (const oxtest::Call* call : context()->log().all("print"))
        lines.push_back(call->args);
    // Three lines for the position, then three for the rotation, 10 apart from the y given, each
    // with three decimals.
    EXPECT_EQ(lines, (std::vector<std::string>{"8,16,cam X=1.500", "8,26,cam Y=2.250",
                                               "8,36,cam Z=-3.000", "8,46,rot X=40.000",
                                               "8,56,rot Y=20.000", "8,66,rot Z=0.000"}));
}

// The walls stand at 0 and 8192 in x and z and reach from height 6 to 24, so segments at height 10
// can meet them and those at 30 pass over.
TEST_F(cameraTest, TheCameraBoxStopsSegmentsAtItsWalls) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    // The corners are set here, so this comes before any question about the box.
    c.buildCameraBox();
    EXPECT_EQ(c.getCameraBoxCorner(4, 0), oxCVector3d(0, 24, 0));
    EXPECT_EQ(c.getCameraBoxCorner(5, 2), oxCVector3d(8192, 6, 8192));
    struct {
        oxCVector3d a, b;
        bool hits;
        oxCVector3d at;
    } cases[] = {
        {{100, 10, 100}, {-100, 10, 100}, true, {0, 10, 100}},
        {{100, 10, 8000}, {100, 10, 8400}, true, {100, 10, 8192}},
        {{100, 10, 100}, {200, 10, 200}, false, {}},
        {{100, 30, 100}, {-100, 30, 100}, false, {}},           // above the walls
        {{-100, 10, 100}, {9000, 10, 100}, true, {0, 10, 100}}, // the nearer wall
    };
    for (const auto& k : cases) {
        oxCVector3d at;
        EXPECT_EQ(c.hitsCameraBox(k.a, k.b, at), k.hits) << k.b.x << "," << k.b.z;
        // The point is compared for hits alone, as a miss promises nothing about it.
        if (k.hits)
            EXPECT_NEAR((at - k.at).length(), 0.0f, 1e-2f) << k.b.x << "," << k.b.z;
    }
}

TEST_F(cameraTest, TheScreenCentreIsInPlayInsideThePlayableRectangle) {
    shape([](int, int) { return 1.0f; });
    mapInScene();
    camera& c = make(oxCVector3d(32, 20, 6), 45, 0);
    const oxCVector3d centre = c.screenCentreGroundPoint();
    // From height 20 over ground at 1 the sight should land near z 25. This also rules out the
    // zero answer for no ground, and keeps the smaller rectangle below from turning inside out.
    ASSERT_GT(centre.z, 20.0f);
    EXPECT_TRUE(c.isScreenCentreInPlay());
    // The far border now lies 1 short of the centre in z, while x is still inside: one axis out is
    // enough.
    playableArea = oxCBox2d(oxCVector2d(4, 4), oxCVector2d(60, centre.z - 1));
    EXPECT_FALSE(c.isScreenCentreInPlay());
}

// A steeper pitch raises the camera on its orbit, to 30 times the sine of the pitch. With the top
// at about 19.7, a clearance of 4 is reached near 52 degrees. With the top at about 61.2 even 70
// degrees, at height 28.2, stays below it, and the tilt ends at the limit.
TEST_F(cameraTest, TiltingInsteadOfLiftingClearsAHillUpToThePitchLimit) {
    camera& c = make(oxCVector3d(30, 10, 30), 45, 0);
    c.setLookAt(30, 0, 30);
    // Read once, before any tilt, so that both hills are measured from the same height of about
    // 21.2.
    const oxCVector3d eye = c.getCameraNode()->getPosition();
    struct {
        float below; // the hill's top under the camera's height
        bool clears;
    } cases[] = {{1.5f, true}, {-40.0f, false}};
    for (const auto& k : cases) {
        // The angles are set before the look-at point because setLookAt places the camera along
        // the view of the moment. Without the two calls the second row would start from the first
        // one's tilt.
        c.setAngles(0, 45);
        c.setLookAt(30, 0, 30);
        // A ridge under the camera's side, whatever its pitch.
        shape([&](int, int z) { return z < 21 ? eye.y - k.below : 0.0f; });
        c.adjustTilt();
        const float p = c.getCameraNode()->getRotation().x;
        EXPECT_GT(p, 45.0f);
        EXPECT_LE(p, 70.0f);
        EXPECT_EQ(clearance() >= 4.0f, k.clears) << k.below;
        // The look-at node stays; only the angle changed.
        EXPECT_EQ(c.getLookAtNodePosition(), oxCVector3d(30, 0, 30));
    }
}

} // namespace
