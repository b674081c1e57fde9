// The animated models the model generator stages, read as the model database reads them: the
// walker morph with its two levels and sequences, the patrol path carrying two walkers, and the
// pilot player driving a walker body.
#include "activecontext.h"
#include "animtestutil.h"
#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmesh.h"
#include "oxmorph.h"
#include "oxpath.h"
#include "oxplayer.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads staged model files into a scene, checks the nodes found there, then moves the shared
// animation clock and updates one node to see its effect. A test must get true from read before
// node can find anything, since read fills the scene. Lookup goes by name and type, and the tests
// stop at a null result before using it.
class AnimatedModels : public oxanimtest::AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        ASSERT_NE(active.get(), nullptr);
    }
    void TearDown() override {
        // The nodes go first, while the active context still exists and before the base resets the
        // clock.
        scene.clear();
        AnimTest::TearDown();
    }
    bool read(const char* model) {
        const std::string file = std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels/" + model;
        // The keyword table has to be loaded before the script is parsed; the base SetUp put its
        // folder on the search path.
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openRead(file.c_str(), true) && scene.readScript(&s);
    }
    template <class T> T* node(const char* name, oxNodeType type) {
        oxCNode* n = scene.findNode(oxCName(name));
        // The type check makes the downcast valid, so a node of another type gives null just as a
        // missing name does.
        return n && n->getNodeType() == type ? static_cast<T*>(n) : nullptr;
    }

    // Declared before the scene, so it is built first and destroyed last.
    oxtest::ActiveContext active;
    oxCScene scene;
};

TEST_F(AnimatedModels, TheWalkerHasTwoLevelsWithAnIdleAndAWalkSequence) {
    ASSERT_TRUE(read("walker.oxs"));
    auto* walker = node<oxCMorph>("walker", OX_NODE_TYPE_MORPH);
    ASSERT_NE(walker, nullptr);
    for (int level : {0, 1}) {
        ASSERT_NE(walker->getMesh(level), nullptr) << level;
        oxCKeyframeList* list = walker->getKeyframeList(level);
        ASSERT_NE(list, nullptr) << level;
        EXPECT_EQ(list->getVertexCount(), walker->getMesh(level)->getVertexMapSize());
        ASSERT_EQ(list->getNumSequences(), 2);
        EXPECT_EQ(list->getSequence(0)->getName(), oxCName("idle"));
        EXPECT_EQ(list->getSequence(1)->getName(), oxCName("walk"));
    }
    EXPECT_EQ(walker->getMesh(2), nullptr);
    EXPECT_TRUE(walker->getFlag(OX_MORPH_AUTO_LOD));
    EXPECT_EQ(walker->getCurrentSequence(), 0);
    EXPECT_EQ(walker->getDuration(), 2.0f) << "idle lasts 2 s";
    walker->setLod(2);
    EXPECT_EQ(walker->getLod(), 1) << "the coarser level is the last";

    // Walking sways the body: the box at a quarter of the stride leans to one side.
    walker->setCurrentSequence(1);
    // A copy, because the getter returns a reference and the box is compared after the update.
    const oxCBox3d rest = walker->getOwnBoundingBox();
    oxCAnimator::setTime(0.25f, false);
    walker->update();
    EXPECT_GT(walker->getOwnBoundingBox().getMax().x, rest.getMax().x);
}

TEST_F(AnimatedModels, ThePatrolCarriesTwoWalkersHalfALapApart) {
    ASSERT_TRUE(read("patrol.oxs"));
    auto* path = node<oxCPath>("patrol", OX_NODE_TYPE_PATH);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->getNumChildren(), 2);
    EXPECT_EQ(path->getNumWaypoints(), 5);
    EXPECT_TRUE(path->getFlag(OX_PATH_SPLINE));
    EXPECT_TRUE(path->getFlag(OX_PATH_ORIENT));
    EXPECT_EQ(path->getMode(), oxANIMATOR_LOOPFORWARD);
    // Five seconds as a quarter makes a 20 s lap: 0.25 + 0.5 = 0.75 with the phase. Half a lap
    // apart, the walkers stand at opposite corners, 12 units away on both x and z.
    oxCAnimator::setTime(5.0f, false); // a quarter of the lap, plus the phase of one half
    path->update();
    const oxCVector3d lead = path->getChild(0)->getTranslation();
    const oxCVector3d tail = path->getChild(1)->getTranslation();
    EXPECT_NEAR(lead.x, 0.0f, 1e-3f);
    EXPECT_NEAR(lead.z, 12.0f, 1e-3f);
    EXPECT_NEAR(tail.x, 12.0f, 1e-3f);
    EXPECT_NEAR(tail.z, 0.0f, 1e-3f);
    EXPECT_EQ(path->getChild(0)->getNodeType(), OX_NODE_TYPE_MORPH);
}

TEST_F(AnimatedModels, ThePilotWalksItsBody) {
    ASSERT_TRUE(read("pilot.oxs"));
    auto* pilot = node<oxCPlayer>("pilot", OX_NODE_TYPE_PLAYER);
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->getParam(OX_PLAYER_MOVE_SPEED), 2.0f);
    // The cast is unchecked, so the null and type asserts must come before any oxCMorph call.
    auto* body = static_cast<oxCMorph*>(pilot->getChild(0));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->getNodeType(), OX_NODE_TYPE_MORPH);
    pilot->setKeyStates(OX_PLAYER_FORWARD);
    // Half a second at speed 2 gives the 1.0 expected along z.
    oxCAnimator::setTime(0.5f, false);
    pilot->update();
    EXPECT_NEAR(body->getTranslation().z, 1.0f, 1e-4f);
    EXPECT_EQ(body->getCurrentSequence(), 1);
}

} // namespace
