// oxCMorph's deferred draws: a transparent material queues the blended mesh for the scene's
// transparency pass instead of drawing it, and the highlight pulse queues a second, enlarged and
// fading copy while leaving the node's own transform as it was.
#include "activecontext.h"
#include "animtestutil.h"
#include "morphfixture.h"
#include "oxmaterial.h"
#include "oxmorph.h"
#include "oxscene.h"
#include "oxscenerecords.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Draws a morph that stands in view, already updated at 0.25 s into its second sequence, and looks
// at two places for the result: the viewport's log for what was drawn at once, and the scene's
// list of transparencies for what was put off. The scene holds the morph, and each test starts
// with an empty log.
class MorphQueue : public oxanimtest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        oxanimtest::addMorphResources(scene);
        morph = oxanimtest::readMorph(scene, oxanimtest::fullMorphBlock("\tsequence(1)\n"));
        ASSERT_NE(morph, nullptr);
        morph->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
        morph->setShadowMode(oxSHADOW_NONE);
        oxCAnimator::setTime(0.25f, false);
        morph->update();
        // Reading and updating may have logged calls of their own; from here on the counts belong
        // to the test's render alone.
        rc->log().clear();
    }
    void TearDown() override {
        // The scene's resources must go while the viewport of the base fixture still exists.
        scene.clear();
        ViewTest::TearDown();
    }
    oxCScene scene;
    // Held by the scene, so a test that replaces it has to unlink it before deleting it.
    oxCMorph* morph = nullptr;
};

TEST_F(MorphQueue, ATransparentMaterialIsQueuedNotDrawn) {
    morph->getMaterial()->setOpacity(0.5f);
    ASSERT_TRUE(morph->getMaterial()->isTransparent());
    morph->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u) << rc->log().dump();
    ASSERT_EQ(scene.getNumTransparencies(), 1);
    const oxSceneTransparency* t = scene.getTransparency(0);
    EXPECT_EQ(t->mesh, morph->getMesh(0));
    EXPECT_EQ(t->keyframes, morph->getKeyframeList(0));
    EXPECT_EQ(t->frame, 1);
    EXPECT_FLOAT_EQ(t->time, morph->getAnimationTime());
    // The entry has a material of its own rather than a pointer, so it keeps the opacity of the
    // moment it was queued.
    EXPECT_EQ(t->material.getOpacity(), 0.5f);
    // The world matrix of the moment: the node's, on the viewport's identity.
    const oxCVector3d origin = t->matrix * oxCVector3d(0, 0, 0);
    EXPECT_EQ(origin, oxCVector3d(0, 0, 10));
}

TEST_F(MorphQueue, TheHighlightQueuesAFadingEnlargedCopyAndLeavesTheTransform) {
    // The pulse can be asked for by the morph's own flag or by the node option. Each round sets
    // one of them and passes 0 for the other.
    const struct {
        uint32_t flag, option;
    } cases[] = {{OX_MORPH_HIGHLIGHT, 0}, {0, OX_NODE_HIGHLIGHT}};
    for (const auto& c : cases) {
        morph->unlink();
        delete morph;
        // Drawing the transparencies empties the list. Without this the second round would find
        // the entry of the first and count two.
        scene.renderTransparencies(rc);
        morph = oxanimtest::readMorph(scene, oxanimtest::fullMorphBlock("\tsequence(1)\n"));
        ASSERT_NE(morph, nullptr);
        morph->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
        morph->setShadowMode(oxSHADOW_NONE);
        morph->update();
        rc->log().clear();
        morph->setRotation(oxCVector3d(0, 30, 0), OX_TRANSFORM_SET);
        morph->setScale(oxCVector3d(2, 2, 2), OX_TRANSFORM_SET);
        morph->setFlag(c.flag);
        morph->setOption(c.option);
        viewport->resetWorldMatrix(); // as the scene's traversal leaves it for each child
        morph->render(rc);
        // The one direct draw is the opaque morph itself; the highlight copy is found in the list
        // instead.
        EXPECT_EQ(rc->log().count("drawMesh"), 1u);
        ASSERT_EQ(scene.getNumTransparencies(), 1);
        const oxSceneTransparency* t = scene.getTransparency(0);
        // 0.25 s: p = (15 & 63) / 64 / 2.
        const float p = 15.0f / 128.0f;
        // With p = 15/128 = 0.1171875 the expected opacity is 1 - 0.234375 = 0.765625, so the copy
        // fades as p grows.
        EXPECT_FLOAT_EQ(t->material.getOpacityOverride(), 1.0f - 2.0f * p);
        EXPECT_EQ(t->material.getTexturingMode(), OX_TEXTURING_ADDITIVE);
        // The additive mode and the fading belong to the queued copy. The morph's material can be
        // shared with other nodes, so it must come out as it went in, with -1 for no override.
        EXPECT_EQ(morph->getMaterial()->getTexturingMode(), OX_TEXTURING_PERSPECTIVE);
        EXPECT_EQ(morph->getMaterial()->getOpacityOverride(), -1.0f);
        // The copy is scaled about the node's own frame.
        const oxCVector3d x = t->matrix * oxCVector3d(1, 0, 0) - t->matrix * oxCVector3d(0, 0, 0);
        const oxCVector3d y = t->matrix * oxCVector3d(0, 1, 0) - t->matrix * oxCVector3d(0, 0, 0);
        // The lengths of the transformed axes give the scale whatever the rotation. Across it is 2
        // * 1.1171875 = 2.234375; upwards the pulse counts for 0.6 of that, which gives 2 *
        // 1.0703125 = 2.140625.
        EXPECT_NEAR(x.length(), 2.0f * (1.0f + p), 1e-4f);
        EXPECT_NEAR(y.length(), 2.0f * (1.0f + 0.6f * p), 1e-4f);
        EXPECT_EQ(morph->getTranslation(), oxCVector3d(0, 0, 10));
        EXPECT_EQ(morph->getRotation(), oxCVector3d(0, 30, 0));
        EXPECT_EQ(morph->getScale(), oxCVector3d(2, 2, 2));
        EXPECT_FALSE(morph->getOption(OX_NODE_HIGHLIGHT)) << "asked again every frame";
        EXPECT_FALSE(morph->getOption(OX_NODE_OPACITY_OVERRIDE));
    }
}

} // namespace
