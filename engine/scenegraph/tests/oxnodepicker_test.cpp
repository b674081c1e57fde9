// The node picker: point searches through the nodes' hit tests, rectangle searches through
// their world boxes, type filters, the pickable option, the walk order, and the terrain under
// the screen centre.
#include "framenodes.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxnodepicker.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using oxtest::FrameNode;

namespace {

// Fixture of a scene with one selected camera and a picker bound to it and to the base's viewport.
// The boxes become children of the scene, and the expected results rely on the walk meeting them
// in the order they were added.
class Picker : public oxtest::ActiveContextTest {
  protected:
    // The base set-up runs first, since the picker is handed the viewport that the base provides.
    void SetUp() override {
        ActiveContextTest::SetUp();
        camera = new oxCCamera;
        camera->rename(oxCName("eye"));
        scene.addChild(camera);
        scene.selectCamera(camera);
        picker.initialize(viewport, camera);
    }

    // A pickable box of half size h whose centre lies on the ray through screen point (x, y),
    // at depth z in front of the camera.
    FrameNode* boxOnRay(const char* name, float x, float y, float z, float h) {
        // The screen point gives one world point p on the ray. Scaling d = p - eye by (z - eye.z)
        // / d.z puts the centre at exactly that z: with eye.z 0 and d.z 2, z = 10 gives the factor
        // 5. The formula needs d.z to be other than zero, so it suits a camera looking along z,
        // not one looking straight down.
        oxCVector3d p;
        viewport->screenToWorld(x, y, &p);
        const oxCVector3d eye = camera->getPosition();
        const oxCVector3d d = p - eye;
        const oxCVector3d centre = eye + d * ((z - eye.z) / d.z);
        auto* n = new FrameNode(OX_NODE_TYPE_GROUP, name);
        n->setOwnBox(oxCBox3d(-h, -h, -h, h, h, h));
        n->setTranslation(centre, OX_TRANSFORM_SET);
        scene.addChild(n);
        return n;
    }

    oxCScene scene;
    oxCCamera* camera = nullptr;
    oxCNodePicker picker;
};

} // namespace

// The first searches lack both viewport and camera, the second ones only the camera. The fixture's
// own picker finds the box at the same point, so the nulls come from the missing set-up and not
// from an empty scene.
TEST_F(Picker, WithoutViewportOrCameraNothingIsFound) {
    boxOnRay("box", 320, 240, 10, 1);
    oxCNodePicker fresh;
    EXPECT_EQ(fresh.findNodeAtPoint(320, 240), nullptr);
    EXPECT_EQ(fresh.findNodeInBox(0, 0, 640, 480, false), nullptr);
    EXPECT_EQ(fresh.findNext(), nullptr);
    fresh.initialize(viewport, nullptr);
    EXPECT_EQ(fresh.findNodeAtPoint(320, 240), nullptr);
    EXPECT_EQ(fresh.findNodeInBox(0, 0, 640, 480, false), nullptr);
    EXPECT_NE(picker.findNodeAtPoint(320, 240), nullptr);
}

// The deeper box is added first and is returned first: results are not sorted by depth. The
// distance belongs to the node found last, so it shrinks when the nearer box follows.
TEST_F(Picker, NodesOnOneRayComeInWalkOrderThenNull) {
    FrameNode* far = boxOnRay("far", 200, 300, 30, 1);
    FrameNode* near = boxOnRay("near", 200, 300, 10, 1);
    boxOnRay("aside", 600, 50, 10, 1);
    EXPECT_EQ(picker.findNodeAtPoint(200, 300), far);
    const float farDistance = picker.getDistance();
    EXPECT_EQ(picker.findNext(), near);
    EXPECT_LT(picker.getDistance(), farDistance);
    EXPECT_EQ(picker.findNext(), nullptr);
    EXPECT_EQ(picker.findNext(), nullptr);
    // A new search starts again.
    EXPECT_EQ(picker.findNodeAtPoint(200, 300), far);
}

TEST_F(Picker, OnlyPickableNodesOfWantedTypesAndNeverTheCamera) {
    FrameNode* box = boxOnRay("box", 320, 240, 10, 1);
    FrameNode* hidden = boxOnRay("hidden", 320, 240, 20, 1);
    hidden->setOption(OX_NODE_HIDDEN);
    // This box comes first in the walk, so the search has to step over it. The hidden node is
    // still found: only the pickable option counts here.
    box->clearOption(OX_NODE_PICKABLE);
    EXPECT_EQ(picker.findNodeAtPoint(320, 240), hidden);
    EXPECT_EQ(picker.findNext(), nullptr);

    box->setOption(OX_NODE_PICKABLE);
    box->type = OX_NODE_TYPE_DUMMY;
    // Setting a type replaces the filter, so the group node drops out; adding a type below widens
    // it again.
    picker.setNodeType(OX_NODE_TYPE_DUMMY);
    EXPECT_EQ(picker.findNodeAtPoint(320, 240), box);
    EXPECT_EQ(picker.findNext(), nullptr);
    picker.addNodeType(OX_NODE_TYPE_GROUP);
    EXPECT_EQ(picker.findNodeAtPoint(320, 240), box);
    EXPECT_EQ(picker.findNext(), hidden);
    picker.setNodeType(OX_NODE_TYPE_ANY);
    EXPECT_EQ(picker.findNodeInBox(0, 0, 640, 480, false), box);
    EXPECT_EQ(picker.findNext(), hidden);
    EXPECT_EQ(picker.findNext(), nullptr); // the selected camera is passed over
}

TEST_F(Picker, RectangleIsNormalisedAndWholeAsksForEveryCorner) {
    // Both centres lie on rays through the named pixels. The first box is small and well within
    // the rectangle, while the second is centred on its corner (20, 40) and so lies only partly
    // inside.
    FrameNode* inside = boxOnRay("inside", 60, 60, 10, 0.1f);
    FrameNode* edge = boxOnRay("edge", 20, 40, 10, 0.3f); // on the rectangle's corner
    boxOnRay("outside", 400, 300, 10, 0.1f);
    // Both pairs of corners are given in reverse; put in order they span 20 to 100 across and 40
    // to 80 down.
    EXPECT_EQ(picker.findNodeInBox(100, 80, 20, 40, false), inside);
    EXPECT_EQ(picker.findNext(), edge);
    EXPECT_EQ(picker.findNext(), nullptr);
    EXPECT_EQ(picker.findNodeInBox(20, 40, 100, 80, true), inside);
    EXPECT_EQ(picker.findNext(), nullptr);
}

TEST_F(Picker, TerrainUnderTheScreenCentre) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/WorldData/User").c_str());
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxTexture").c_str());
    {
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead("current\\level01.qlv.map", false));
        ASSERT_TRUE(scene.readScript(&s));
    }
    // The cast does not check the node's type. A failed search stays null through it, which the
    // assertion catches.
    auto* map = static_cast<oxCMap*>(scene.findNode(oxCName("terrain")));
    ASSERT_NE(map, nullptr);
    boxOnRay("unit", 320, 240, 10, 1); // in front of the map in the walk, but not a map
    // Above the middle of the map, looking straight down.
    camera->setTranslation(oxCVector3d(64, 60, 60), OX_TRANSFORM_SET);
    // Turned 90 degrees about x, the camera looks down, so the ray through the screen centre is
    // vertical and must meet the ground at the camera's own x = 64 and z = 60.
    camera->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
    picker.initialize(viewport, camera);
    picker.setNodeType(OX_NODE_TYPE_MAP);
    EXPECT_EQ(picker.findNodeAtPoint(320, 240), map);
    const oxCVector3d hit = picker.getIntersection();
    EXPECT_NEAR(hit.x, 64.0f, 0.05f);
    EXPECT_NEAR(hit.z, 60.0f, 0.05f);
    // The height has no fixed number: it is compared with the map's own interpolated height at the
    // same x and z.
    EXPECT_NEAR(hit.y, map->getInterpolatedHeight(64.0f, 60.0f, false), 0.05f);
    EXPECT_EQ(picker.findNext(), nullptr);
}
