// The camera that rides a unit: attached behind it looking at its target, moved from one unit
// to the next, and released back to the scene's camera.
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "tests/support/testsob.h"
#include "world/combat.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class attachedCamera : public testing::Test {
  protected:
    void SetUp() override {
        engine.scene = &scene;
        sceneCamera = new oxCCamera;
        scene.addChild(sceneCamera);
        scene.selectCamera(sceneCamera);
        for (sob* u : {&first, &second, &enemy}) {
            u->type = 5;
            u->node = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
            u->node->setData(reinterpret_cast<uintptr_t>(&u->nodeLink), 0);
            u->node->setInertialDamping(4.0f);
            scene.addChild(u->node);
        }
        enemy.node->rename(oxCName("enemytank"));
    }
    void TearDown() override {
        engine.scene = nullptr;
        scene.clear();
        // The scene deleted their nodes.
        for (sob* u : {&first, &second, &enemy})
            u->node = nullptr;
    }
    C3dEngine engine;
    oxCScene scene;
    oxCCamera* sceneCamera = nullptr;
    jxtest::testSob first, second, enemy;
};

TEST_F(attachedCamera, RidesBehindTheUnitLookingAtItsTarget) {
    enemy.handleRecord.handle = obj_index_list::allocate(&enemy, 0, 9, 1);
    combat fighting;
    fighting.setWeaponType(96);
    fighting.setTargetHandle(enemy.handleRecord.handle);
    first.combat = &fighting;
    engine.attachCamera(&first);
    first.combat = nullptr;
    oxCNode* node = engine.attachedCameraNode;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getNodeType(), OX_NODE_TYPE_CAMERA);
    EXPECT_EQ(node->getParent(), first.node);
    EXPECT_EQ(node->getTranslation(), oxCVector3d(0, 3.5f, -10));
    EXPECT_EQ(node->getRotation(), oxCVector3d(15, 0, 0));
    EXPECT_EQ(node->getTargetName(), oxCName("enemytank"));
    EXPECT_EQ(first.node->getInertialDamping(), 0.0f);
    EXPECT_EQ(scene.getCamera(), node);
    EXPECT_EQ(engine.savedCamera, sceneCamera);
    EXPECT_EQ(first.cameraAttached, 1);
    EXPECT_TRUE(engine.cameraAttached);
}

TEST_F(attachedCamera, AttachingToASecondUnitFirstReturnsItFromTheFirst) {
    engine.attachCamera(&first);
    engine.attachCamera(&second);
    EXPECT_EQ(first.cameraAttached, 0);
    EXPECT_EQ(second.cameraAttached, 1);
    EXPECT_EQ(engine.attachedCameraNode->getParent(), second.node);
    EXPECT_EQ(first.node->getNumChildren(), 0);
    // The camera to return to is still the scene's, not the riding one.
    EXPECT_EQ(engine.savedCamera, sceneCamera);
    // Without a combat component there is nothing to look at.
    EXPECT_EQ(engine.attachedCameraNode->getTargetName(), oxCName(""));
}

TEST_F(attachedCamera, ReleasingReturnsToTheScenesCameraAndOnlyWhenAttached) {
    engine.releaseAttachedCamera();
    EXPECT_EQ(scene.getCamera(), sceneCamera);
    engine.attachCamera(&first);
    engine.releaseAttachedCamera();
    EXPECT_EQ(scene.getCamera(), sceneCamera);
    EXPECT_EQ(first.cameraAttached, 0);
    EXPECT_FALSE(engine.cameraAttached);
    EXPECT_EQ(engine.attachedCameraNode, nullptr);
    EXPECT_EQ(first.node->getNumChildren(), 0);
    // A second release changes nothing; a new ride makes a new node.
    engine.releaseAttachedCamera();
    engine.attachCamera(&second);
    EXPECT_EQ(scene.getCamera(), engine.attachedCameraNode);
    engine.releaseAttachedCamera();
}

} // namespace
