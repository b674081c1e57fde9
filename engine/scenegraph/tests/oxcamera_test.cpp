// oxCCamera: clamps, the projection handed to a viewport, world-to-screen and screen-to-ground
// through the recording viewport, observing and orbiting, the marker and own-world drawing, and
// the camera block of the scripts.
#include "framenodes.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxscene.h"
#include "oxscript.h"
#include "testnodes.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using oxtest::ActiveContextTest;
using oxtest::FrameNode;

namespace {

// Checks a camera first on its own, then against a recording context, then through script files.
// The plain tests set values and read them back, or compare the place that observing or orbiting
// gives with one worked out by hand. The viewport tests share a fixture whose scene must be
// emptied before the context goes, and read the recorded calls to see what was drawn and in what
// order. The script tests need the keyword table, which the end of a script unloads, so it is
// loaded again before another script is used.
TEST(oxCCamera, ANewCameraHasTheDefaults) {
    oxCCamera c;
    EXPECT_EQ(c.getNodeType(), OX_NODE_TYPE_CAMERA);
    EXPECT_STREQ(c.getTypeString(), "camera");
    EXPECT_FALSE(c.isAnimated());
    EXPECT_EQ(c.getAnimator(), nullptr);
    EXPECT_EQ(c.getFieldOfView(), 90.0f);
    EXPECT_EQ(c.getZoom(), 1.0f);
    EXPECT_EQ(c.getNearZ(), 1.0f);
    EXPECT_EQ(c.getFarZ(), 100.0f);
    EXPECT_EQ(c.getType(), OX_CAMERA_PERSPECTIVE);
    EXPECT_EQ(c.getOrbitDistance(), 10.0f);
    EXPECT_FALSE(c.getFlag(0xFFFFFFFFu));
    std::unique_ptr<oxCNode> made(oxCNode::createNode(OX_NODE_TYPE_CAMERA));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getNodeType(), OX_NODE_TYPE_CAMERA);
}

TEST(oxCCamera, SettersClampTheirValues) {
    oxCCamera c;
    // Each row gives a setter, its getter, the value passed and the value expected back. Field of
    // view is held to 1..90 and zoom to 0.01..100, each tried below, above and inside the range;
    // orbit distance is tried only against its lower limit of 0.1.
    const struct {
        void (oxCCamera::*set)(float);
        float (oxCCamera::*get)() const;
        float in, out;
    } cases[] = {
        {&oxCCamera::setFieldOfView, &oxCCamera::getFieldOfView, 0.5f, 1.0f},
        {&oxCCamera::setFieldOfView, &oxCCamera::getFieldOfView, 120.0f, 90.0f},
        {&oxCCamera::setFieldOfView, &oxCCamera::getFieldOfView, 45.0f, 45.0f},
        {&oxCCamera::setZoom, &oxCCamera::getZoom, 0.0f, 0.01f},
        {&oxCCamera::setZoom, &oxCCamera::getZoom, 1000.0f, 100.0f},
        {&oxCCamera::setZoom, &oxCCamera::getZoom, 2.5f, 2.5f},
        {&oxCCamera::setOrbitDistance, &oxCCamera::getOrbitDistance, 0.0f, 0.1f},
        {&oxCCamera::setOrbitDistance, &oxCCamera::getOrbitDistance, 7.0f, 7.0f},
    };
    for (const auto& k : cases) {
        (c.*k.set)(k.in);
        EXPECT_EQ((c.*k.get)(), k.out) << k.in;
    }
}

TEST(oxCCamera, NearAndFarKeepTheirOrder) {
    oxCCamera c;
    // 0.2 is raised to the lower limit of 1. 150 lies beyond the default far of 100, so far is
    // pushed out to 150 with it and near never passes far.
    c.setNearZ(0.2f);
    EXPECT_EQ(c.getNearZ(), 1.0f);
    c.setNearZ(150.0f);
    EXPECT_EQ(c.getNearZ(), 150.0f);
    EXPECT_EQ(c.getFarZ(), 150.0f);
    oxCCamera d;
    d.setFarZ(0.5f);
    EXPECT_EQ(d.getFarZ(), 1.0f);
}

TEST(oxCCamera, ObserveLooksAtTheNodeAlongThePresentHeading) {
    oxCCamera c;
    FrameNode target;
    target.setTranslation(oxCVector3d(3, 1, 4), OX_TRANSFORM_SET);
    // A place that none of the working modes would give here, so finding the camera still there
    // proves that the call did nothing.
    c.setTranslation(oxCVector3d(-8, -8, -8), OX_TRANSFORM_SET);
    c.observe(&target, oxCameraObserveMode(1), 5.0f);
    EXPECT_EQ(c.getTranslation(), oxCVector3d(-8, -8, -8)) << "mode 1 does nothing";
    c.observe(nullptr, OX_OBSERVE_ALONG_HEADING, 5.0f);
    EXPECT_EQ(c.getTranslation(), oxCVector3d(-8, -8, -8));
    c.setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET); // heading along +x
    // The camera backs off from the target (3,1,4) against its heading: 5 units along +x gives x =
    // 3 - 5 = -2, with y and z taken from the target.
    c.observe(&target, OX_OBSERVE_ALONG_HEADING, 5.0f);
    EXPECT_NEAR(c.getTranslation().x, -2.0f, 1e-4f);
    EXPECT_NEAR(c.getTranslation().y, 1.0f, 1e-4f);
    EXPECT_NEAR(c.getTranslation().z, 4.0f, 1e-4f);
}

TEST(oxCCamera, AnOrbitingCameraStaysAtItsDistanceFromTheTarget) {
    oxCScene scene;
    auto* target = new FrameNode(OX_NODE_TYPE_GROUP, "target");
    // The target is given to the camera by name only, so both nodes must be in the scene for
    // update to find it.
    scene.addChild(target);
    target->setTranslation(oxCVector3d(10, 2, 0), OX_TRANSFORM_SET);
    auto* c = new oxCCamera;
    scene.addChild(c);
    c->setTarget(oxCName("target"));
    c->setOrbitDistance(4.0f);
    c->update();
    EXPECT_EQ(c->getTranslation(), oxCVector3d(0, 0, 0)) << "without the orbit flag";
    c->setFlag(OX_CAMERA_ORBIT);
    c->update();
    // From the target (10,2,0), 4 units back along the heading give (10,2,-4).
    EXPECT_NEAR(c->getTranslation().x, 10.0f, 1e-4f);
    EXPECT_NEAR(c->getTranslation().y, 2.0f, 1e-4f);
    EXPECT_NEAR(c->getTranslation().z, -4.0f, 1e-4f); // heading 0 looks along +z
}

// ---- with a viewport -------------------------------------------------------------------------

TEST(oxCCamera, EveryScenesSelectionIsForgottenWhenTheCameraIsDeleted) {
    // Scene b selects a camera that is a child of scene a, so a selection is not tied to ownership
    // and the deletion has to reach both scenes.
    oxCScene a, b;
    auto* camera = new oxCCamera;
    auto* other = new oxCCamera;
    a.addChild(camera);
    a.addChild(other);
    a.selectCamera(camera);
    b.selectCamera(camera);
    camera->unlink(); // deleted outside the scene's own clear
    delete camera;
    EXPECT_EQ(a.getCamera(), nullptr);
    EXPECT_EQ(b.getCamera(), nullptr);
    a.selectCamera(other);
    // The other camera is still a child of this scene, so clearing deletes it while it is
    // selected.
    a.clear();
    EXPECT_EQ(a.getCamera(), nullptr);
}

class CameraView : public ActiveContextTest {
  protected:
    void TearDown() override {
        // The marker meshes are shared by the whole class and not held by the scene, so they are
        // released separately, while the context still stands.
        oxCCamera::destroyDummyMeshes();
        scene.clear();
        ActiveContextTest::TearDown();
    }
    oxCScene scene;
};

TEST_F(CameraView, CopyToViewportReplacesNearAndHandsOverTheProjection) {
    oxCCamera c;
    // This near value does not survive the copy, which sets near to 1 / tan(fov / 2): 60 degrees
    // give 1 / tan 30 = 1.7320508, and 90 degrees give 1.
    c.setNearZ(50.0f);
    c.setFieldOfView(60.0f);
    c.copyToViewport(viewport);
    EXPECT_NEAR(c.getNearZ(), 1.7320508f, 1e-5f);
    c.setFieldOfView(90.0f);
    c.copyToViewport(viewport);
    EXPECT_NEAR(c.getNearZ(), 1.0f, 1e-6f);

    // Zoom divides the extents of the box: at 2 the sides go from -1..1 to -0.5..0.5, while near
    // stays 1 and far 100.
    c.setZoom(2.0f);
    c.copyToViewport(viewport);
    oxCBox3d box;
    viewport->getProjectionBox(&box);
    EXPECT_EQ(box.getMin().x, -0.5f);
    EXPECT_EQ(box.getMin().y, -0.5f);
    EXPECT_NEAR(box.getMin().z, 1.0f, 1e-6f);
    EXPECT_EQ(box.getMax().x, 0.5f);
    EXPECT_EQ(box.getMax().y, 0.5f);
    EXPECT_EQ(box.getMax().z, 100.0f);
    EXPECT_EQ(viewport->getFieldOfView(), 90.0f);
    EXPECT_TRUE(rc->log().inOrder({"setProjectionBox", "setFieldOfView"}));
    c.copyToViewport(nullptr); // nothing
}

TEST_F(CameraView, WorldToScreenProjectsThroughTheCamera) {
    oxCCamera c;
    // The unturned camera looks along +z, so the world's origin is 10 units straight ahead and
    // lands at the middle of the screen, (320, 240).
    c.setTranslation(oxCVector3d(0, 0, -10), OX_TRANSFORM_SET);
    int x = -1, y = -1;
    ASSERT_TRUE(c.worldToScreen(viewport, oxCVector3d(0, 0, 0), x, y));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // The viewport keeps the camera's settings.
    EXPECT_EQ(viewport->clipMask(), 255u);
    EXPECT_EQ(viewport->world(), c.getGlobalInverse());
    // Reset so that the check below can show that a failed projection leaves the output alone.
    x = y = -1;
    EXPECT_FALSE(c.worldToScreen(viewport, oxCVector3d(0, 0, -20), x, y)) << "behind the eye";
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(c.worldToScreen(nullptr, oxCVector3d(0, 0, 0), x, y));
}

TEST_F(CameraView, ScreenToGroundFollowsTheRayFromTheCameraThroughTheScreenPoint) {
    // A screen whose halves make the screen point (385, 177) the eye direction (0.2, 0.2, 1).
    rc->open(nullptr, 642, 482, 3, true, 642, 482);
    // The eye looks straight down from (0, 10, 0): eye x is world x, eye y world z.
    placeEye(oxCMatrix4d(1, 0, 0, 0,   //
                         0, 0, -1, 10, //
                         0, 1, 0, 0,   //
                         0, 0, 0, 1));
    oxCCamera c;
    c.setTranslation(oxCVector3d(0, 10, 0), OX_TRANSFORM_SET);
    oxCVector3d out;
    // The screen's centre is (321, 241), so the point is 64 pixels right and 64 up, at 320 pixels
    // to one unit of depth. With the eye matrix above, the eye direction (0.2, 0.2, 1) is (0.2,
    // -1, 0.2) in the world; from height 10 it reaches the ground after 10 steps, at (2, 0, 2).
    ASSERT_TRUE(c.screenToXZPlane(385, 177, viewport, out));
    EXPECT_NEAR(out.x, 2.0f, 1e-4f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_NEAR(out.z, 2.0f, 1e-4f);
    EXPECT_FALSE(c.screenToXZPlane(385, 177, nullptr, out));

    // A ray parallel to the ground meets it nowhere.
    placeEye(oxtest::translationMatrix(0, 10, 0));
    // The eye axes now match the world's, and the centre of the screen looks along +z, so the ray
    // stays at height 10.
    EXPECT_FALSE(c.screenToXZPlane(321, 241, viewport, out));
}

TEST_F(CameraView, AnInvisibleCameraWithoutChildrenDrawsNothing) {
    // With the markers made, only the flag can be the reason that nothing is drawn.
    oxCCamera::createDummyMeshes();
    auto* c = new oxCCamera;
    scene.addChild(c);
    c->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    c->setFlag(OX_CAMERA_INVISIBLE);
    rc->log().clear();
    c->render(rc);
    EXPECT_TRUE(rc->log().empty()) << rc->log().dump();
}

TEST_F(CameraView, TheMarkerIsDrawnForCamerasOtherThanTheSelectedOne) {
    auto* c = new oxCCamera;
    scene.addChild(c);
    c->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    c->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u) << "no marker before the markers exist";
    EXPECT_TRUE(c->getOwnBoundingBox().isEmpty());

    oxCCamera::createDummyMeshes();
    ASSERT_TRUE(oxCCamera::dummyMeshesCreated());
    // The empty box was worked out before the markers existed, so it has to be invalidated before
    // the camera can take in the marker's size.
    c->invalidateBoundingBox(true);
    EXPECT_FALSE(c->getOwnBoundingBox().isEmpty());
    rc->setClipping(1, 255); // the render left clipping as its box needed it
    rc->log().clear();
    c->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_TRUE(
        rc->log().inOrder({"multiplyWorldMatrix", "clipTest", "selectMaterial", "drawMesh"}))
        << rc->log().dump();

    // The scene is seen through the selected camera, so its own marker is left out.
    scene.selectCamera(c);
    rc->log().clear();
    c->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
}

TEST_F(CameraView, AnOwnWorldIsLitByTheLightsInsideIt) {
    auto* c = new oxCCamera;
    scene.addChild(c);
    // The invisible flag keeps the marker out, but the children are still drawn, unlike the
    // childless camera above that draws nothing.
    c->setFlag(OX_CAMERA_OWN_WORLD | OX_CAMERA_INVISIBLE);
    auto* light = new oxCLight;
    c->addChild(light);
    light->update();
    auto* model = new FrameNode(OX_NODE_TYPE_GROUP, "model");
    c->addChild(model);
    model->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    c->render(rc);
    EXPECT_EQ(model->lightsSeen, -1) << "not selected: no list of its own";
    scene.selectCamera(c);
    c->render(rc);
    EXPECT_EQ(model->lightsSeen, 1);
    // The list exists only during the render and is gone from the camera afterwards.
    EXPECT_EQ(c->getLightList(), nullptr);
}

// ---- script ------------------------------------------------------------------------------------

class CameraScript : public oxtest::TempDirTest {
  protected:
    // The keyword files are looked up along the file path list, so the stage's Symbols directory
    // has to be added before loading.
    void SetUp() override {
        TempDirTest::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
    }
};

TEST_F(CameraScript, TheCameraBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        oxCScene scene;
        auto* c = new oxCCamera;
        c->rename(oxCName("eye"));
        scene.addChild(c);
        // The values differ from a new camera's, so one lost on the way would show. Near stays 2.5
        // because no viewport copy recomputes it from the field of view.
        c->setFarZ(250.0f);
        c->setNearZ(2.5f);
        c->setFieldOfView(60.0f);
        c->setZoom(1.5f);
        c->setType(OX_CAMERA_PARALLEL);
        c->setFlag(OX_CAMERA_ORBIT | OX_CAMERA_OWN_WORLD);
        auto* child = new oxCCamera;
        child->rename(oxCName("inner"));
        c->addChild(child);
        {
            // Needed for the second round, since the reader of the first has unloaded the table by
            // then. The block around the writer ends it before the file is opened for reading.
            ASSERT_TRUE(oxLoadKeywords());
            oxCScript s;
            ASSERT_TRUE(s.openWrite("camera.oxs", binary));
            s.setUserPtr(&scene);
            ASSERT_TRUE(c->writeScript(&s));
        }
        ASSERT_TRUE(oxLoadKeywords()); // the writer's end unloaded the shared table
        oxCScene into;
        oxCScript s;
        ASSERT_TRUE(s.openRead("camera.oxs", true));
        s.setUserPtr(&into);
        std::vector<oxCCamera*> read;
        // The child comes as a second camera block after its parent's, not inside it, so the loop
        // meets two. Reading the child links it to its parent, and only a node left without one is
        // added to the scene here.
        while (s.readTokenType() == oxTOKEN_SYMBOL) {
            ASSERT_EQ(s.readSymbol(), oxID_CAMERA);
            auto* n = static_cast<oxCCamera*>(oxCNode::createNode(OX_NODE_TYPE_CAMERA));
            ASSERT_TRUE(n->readScript(&s));
            if (!n->getParent())
                into.addChild(n);
            read.push_back(n);
        }
        ASSERT_EQ(read.size(), 2u) << oxtest::readBytes("camera.oxs");
        oxCCamera* r = read[0];
        EXPECT_EQ(r->getName(), oxCName("eye"));
        EXPECT_EQ(r->getFarZ(), 250.0f);
        EXPECT_EQ(r->getNearZ(), 2.5f);
        EXPECT_EQ(r->getFieldOfView(), 60.0f);
        EXPECT_EQ(r->getZoom(), 1.5f);
        EXPECT_EQ(r->getType(), OX_CAMERA_PARALLEL);
        EXPECT_TRUE(r->getFlag(OX_CAMERA_ORBIT));
        EXPECT_TRUE(r->getFlag(OX_CAMERA_OWN_WORLD));
        EXPECT_FALSE(r->getFlag(OX_CAMERA_INVISIBLE));
        EXPECT_EQ(read[1]->getParent(), r);
    }
}

TEST_F(CameraScript, ValuesApplyInTheOrderReadAndBadSymbolsAreErrors) {
    // Far becomes 5, then near 20 pushes it up to 20. The unknown type then fails the read, but
    // the values already applied stay in the camera.
    oxtest::writeBytes("camera.oxs", "camera (\n\tfar(5.0)\n\tnear(20.0)\n\ttype(spot)\n)\n");
    oxCScene scene;
    oxCScript s;
    ASSERT_TRUE(s.openRead("camera.oxs", true));
    s.setUserPtr(&scene);
    s.setErrorLevel(oxSCRIPTLEVEL_ALL);
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    oxCCamera c;
    EXPECT_FALSE(c.readScript(&s)) << "a wrong type symbol stops reading at this level";
    EXPECT_EQ(s.getError(), oxSCRIPTERROR_VALUE);
    EXPECT_EQ(c.getNearZ(), 20.0f);
    EXPECT_EQ(c.getFarZ(), 20.0f) << "near after far raised far";
}

} // namespace
