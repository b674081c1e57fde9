// The secondary camera view on the test driver: its window and camera, the scene's camera
// nodes in turn, following a unit from above, and the drawing into its window.
#include "catalogue/objsize.h"
#include "oxcamera.h"
#include "oxgroup.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "shell/c3dengine.h"
#include "shell/cammap.h"
#include "shell/gateway.h"
#include "tests/support/frontend.h"
#include "world/comandob.h"
#include "world/objpos.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using camMap = jxtest::FrontEndTest;

// A node whose box (with children) is a given one.
class boxNode : public oxCGroup {
  public:
    // The six numbers are the low corner and then the high one, so the box stands on y = 0 and
    // only its height differs from case to case.
    explicit boxNode(float height) : box(-1, 0, -1, 1, height, 1) {}
    const oxCBox3d& getBoundingBox() override { return box; }
    oxCBox3d box;
};

// A unit reduced to what following needs, a node and a handle; its order does nothing.
class testUnit : public commandObj {
  public:
    int executeOrder() override { return 0; }
};

// The calls made on the view's window, as "op args".
std::vector<std::string> windowCalls(oxtest::RecordingContext* rc, const cam_map& view) {
    // The result is grouped by operation, all positions before all sizes, and keeps call order
    // only within each group. Calls on other windows are filtered out by their target.
    std::vector<std::string> out;
    for (const char* op : {"setPosition", "setSize"})
        for (const oxtest::Call* c : rc->log().all(op))
            if (c->target == view.window)
                out.push_back(std::string(op) + " " + c->args);
    return out;
}

TEST_F(camMap, TheCameraIsNoneTheGivenNodeOrANewOneOfItsOwn) {
    oxCCamera given;
    // The seventh argument, true here, wins over the node passed in: the view gets no camera at
    // all, although one was given.
    cam_map none(1, 2, 30, 40, &given, "panel", true, false);
    cam_map theirs(0, 0, 2, 2, &given, nullptr, false, false);
    cam_map own(0, 0, 2, 2, nullptr, nullptr, false, false);
    EXPECT_EQ(none.camera, nullptr);
    EXPECT_EQ(none.ownCamera, nullptr);
    EXPECT_EQ(theirs.camera, &given);
    EXPECT_EQ(theirs.ownCamera, nullptr);
    ASSERT_NE(own.camera, nullptr);
    // ownCamera is set only when the view made the node itself, and camera then starts out
    // pointing at the same node.
    EXPECT_EQ(own.camera, own.ownCamera);
    EXPECT_EQ(own.camera->getNodeType(), OX_NODE_TYPE_CAMERA);
    EXPECT_EQ(own.camera->getParent(), the3dEngine->scene);

    EXPECT_STREQ(none.name, "panel");
    EXPECT_STREQ(theirs.name, "cam_map::");
    ASSERT_NE(none.window, nullptr);
    ASSERT_NE(none.viewport, nullptr);
    EXPECT_EQ(none.viewport->getWindow(), none.window);
    // The constructor places and sizes the window with flag 0, unlike the setters that take two
    // integers, which pass 1.
    EXPECT_EQ(windowCalls(context(), none),
              (std::vector<std::string>{"setPosition 1,2,0", "setSize 30,40,0"}));
    EXPECT_FALSE(none.on || none.following);
    EXPECT_EQ(none.followedUnit, 0);
}

TEST_F(camMap, ThePlaceAndSizeSettersPassTheirFlag) {
    cam_map view(0, 0, 2, 2, nullptr, "v", true, false);
    // Drops the constructor's own setPosition and setSize, which would otherwise show up in the
    // list below.
    context()->log().clear();
    view.setPosition(5, 6);
    view.setSize(70, 80);
    // The objpos and objsize forms use x and z as the screen's two axes and pass flag 0. The 99 in
    // the middle is a marker that must not turn up in the calls.
    view.setPosition(objpos(7, 99, 8));
    view.setSize(objsize(90, 99, 100));
    EXPECT_EQ(windowCalls(context(), view),
              (std::vector<std::string>{"setPosition 5,6,1", "setPosition 7,8,0", "setSize 70,80,1",
                                        "setSize 90,100,0"}));
}

TEST_F(camMap, ItTogglesOnlyWithACameraAndSelectsItsOwnForNull) {
    cam_map view(0, 0, 2, 2, nullptr, nullptr, false, false);
    oxCCamera other;
    // Selecting another node changes camera alone; ownCamera is kept, which is how the null
    // selection below can go back to it.
    view.selectCamera(&other);
    EXPECT_EQ(view.camera, &other);
    view.selectCamera(nullptr);
    EXPECT_EQ(view.camera, view.ownCamera);
    view.toggle();
    EXPECT_TRUE(view.on);
    view.toggle();
    EXPECT_FALSE(view.on);
    // Unlike selectCamera(nullptr), this leaves the view without a camera even though it has one
    // of its own, and toggle then refuses to switch it on.
    view.clearCamera();
    EXPECT_EQ(view.camera, nullptr);
    view.toggle();
    EXPECT_FALSE(view.on) << "no camera: stays off";
    view.setViewOffset(1, 2, 3);
    EXPECT_EQ(view.viewOffset[2], 3.0f);
}

TEST_F(camMap, NextSceneCameraStepsThroughTheScenesCamerasAndWrapsAround) {
    oxCScene* scene = the3dEngine->scene;
    auto* a = new oxCCamera;
    scene->addChild(a);
    // The view is made without a camera for two reasons: its own one would be a child of the scene
    // and join the cycle, and the first step has to start from a camera that is not in the scene.
    cam_map view(0, 0, 2, 2, nullptr, nullptr, true, false);
    view.nextSceneCamera();
    EXPECT_EQ(view.camera, a) << "not among them: the first";
    view.nextSceneCamera();
    EXPECT_EQ(view.camera, a) << "a single camera is kept";
    // b sits one level down, inside a group, so the search has to go into children. Depth first
    // the order is a, b, c.
    auto* group = new oxCGroup;
    scene->addChild(group);
    auto* b = new oxCCamera;
    group->addChild(b);
    auto* c = new oxCCamera;
    scene->addChild(c);
    std::vector<oxCNode*> seen;
    // The view stands on a, so four steps give b, c, a, b; the third is the wrap from the last
    // camera to the first.
    for (int i = 0; i < 4; ++i) {
        view.nextSceneCamera();
        seen.push_back(view.camera);
    }
    EXPECT_EQ(seen, (std::vector<oxCNode*>{b, c, a, b}));
}

TEST_F(camMap, AFollowedUnitIsSeenFromTwiceItsHeightAboveAtLeast2Point6) {
    struct {
        // The distance above is twice the larger of the height and 2.6: a height of 1 gives 2 x
        // 2.6 = 5.2, a height of 4 gives 8, and 2.6 is the boundary itself.
        float height, above;
    } cases[] = {{1.0f, 5.2f}, {4.0f, 8.0f}, {2.6f, 5.2f}};
    for (const auto& c : cases) {
        auto* node = new boxNode(c.height);
        the3dEngine->scene->addChild(node);
        node->setTranslation(oxCVector3d(3, 1, -2), OX_TRANSFORM_SET);
        testUnit unit;
        unit.node = node;
        // The view finds the unit through its handle, so the unit has to be entered in the index
        // first. Handle 0 means that nobody is followed.
        unit.handleRecord.handle = obj_index_list::allocate(&unit, 0, 9, 8);
        ASSERT_NE(unit.handleRecord.handle, 0);
        cam_map view(0, 0, 2, 2, nullptr, nullptr, false, false);
        // False means that following has just begun, true that the call changed nothing. The
        // second call names another handle, yet the camera must still end up above the first unit.
        EXPECT_FALSE(view.followTarget(unit.handleRecord.handle));
        EXPECT_TRUE(view.followTarget(8)) << "already following";
        view.render(renderContext);
        const oxCVector3d at = view.camera->getTranslation();
        EXPECT_NEAR(at.x, 3.0f, 1e-5f);
        // The distance counts from the node's own y of 1, so the unit of height 4 is seen from y =
        // 9.
        EXPECT_NEAR(at.y, 1.0f + c.above, 1e-5f) << c.height;
        EXPECT_NEAR(at.z, -2.0f, 1e-5f);
        EXPECT_EQ(view.camera->getRotation(), oxCVector3d(90, 0, 0));
        EXPECT_EQ(view.camera->getInertialDamping(), 0.0f)
            << "no easing: the view may not depend on the frame rate";
        EXPECT_TRUE(view.following);
        // The node stays in the scene, so the unit lets go of it before being destroyed at the end
        // of this pass.
        unit.node = nullptr;
    }
}

TEST_F(camMap, WhenTheFollowedUnitDiesTheCameraStaysWhereItWas) {
    cam_map view(0, 0, 2, 2, nullptr, nullptr, false, false);
    view.camera->setTranslation(oxCVector3d(1, 2, 3), OX_TRANSFORM_SET);
    // Gives the camera a target, so that the empty name checked below shows it was really cleared.
    view.camera->setTarget(oxCName("somebody"));
    // A handle without an object is still accepted; following has ended by the time render
    // returns.
    ASSERT_FALSE(view.followTarget(9)); // no object under handle 9
    view.render(renderContext);
    EXPECT_FALSE(view.following);
    EXPECT_EQ(view.followedUnit, 0);
    EXPECT_EQ(view.camera->getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_TRUE(view.camera->getTargetName().isEmpty());

    cam_map blind(0, 0, 2, 2, nullptr, nullptr, true, false);
    EXPECT_TRUE(blind.followTarget(9)) << "no camera, nothing to follow with";
}

TEST_F(camMap, RenderDrawsTheSceneIntoItsWindowAndSelectsTheMainViewAgain) {
    oxCScene* scene = the3dEngine->scene;
    oxCCamera main;
    // A main camera is selected beforehand, so that the check at the end can tell whether render
    // left the scene's selection as it found it.
    scene->selectCamera(&main);
    cam_map view(0, 0, 2, 2, nullptr, nullptr, false, false);
    cam_map blind(0, 0, 2, 2, nullptr, nullptr, true, false);
    context()->log().clear();
    blind.render(renderContext);
    EXPECT_TRUE(context()->log().all("selectWindow").empty()) << "no camera: nothing drawn";

    view.render(renderContext);
    EXPECT_TRUE(
        context()->log().inOrder({"selectWindow", "selectViewport", "setDepthMode", "clear",
                                  "setClipping", "selectWindow", "selectViewport", "setFiltering"}))
        << context()->log().dump();
    // The first selection must be the view's window and viewport and the last the engine's main
    // ones, or whatever is drawn next would land in the small window.
    const auto windows = context()->log().all("selectWindow");
    const auto viewports = context()->log().all("selectViewport");
    EXPECT_EQ(windows.front()->pointers[0], view.window);
    EXPECT_EQ(viewports.front()->pointers[0], view.viewport);
    EXPECT_EQ(windows.back()->pointers[0], the3dEngine->window3d);
    EXPECT_EQ(viewports.back()->pointers[0], the3dEngine->viewport3d);
    EXPECT_EQ(context()->log().first("setDepthMode")->args, "4");
    EXPECT_EQ(context()->log().first("clear")->args, "0");
    EXPECT_EQ(context()->log().first("setClipping")->args, "1,255");
    EXPECT_EQ(context()->log().all("setFiltering").back()->args, "0");
    EXPECT_EQ(scene->getCamera(), &main);
    // The selected camera is a local of this test, so the scene must drop it before it goes out of
    // scope.
    scene->selectCamera(nullptr);
}

} // namespace
