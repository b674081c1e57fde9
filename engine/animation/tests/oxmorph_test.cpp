// oxCMorph: the block read against the scene's registries, sequence and level-of-detail
// selection, the blend and draw, resource queries, copies and the block written back.
#include "../../scenegraph/tests/framenodes.h"
#include "activecontext.h"
#include "animtestutil.h"
#include "morphfixture.h"
#include "nodescript.h"
#include "oxcamera.h"
#include "oxmorph.h"
#include "oxscene.h"
#include "recordingmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using oxanimtest::addMorphResources;
using oxanimtest::fullMorphBlock;
using oxanimtest::readMorph;

// The fixture with the recording context; the scene goes before the context.
class MorphTest : public oxanimtest::ViewTest {
  protected:
    void TearDown() override {
        scene.clear();
        ViewTest::TearDown();
    }
    // A morph of the full block standing in view.
    oxCMorph* morphInView(const std::string& extra = "") {
        // The resources have to be registered first, because the block names them and the reader
        // looks the names up in the scene. Gives null if the block is not accepted.
        addMorphResources(scene);
        oxCMorph* m = readMorph(scene, fullMorphBlock(extra));
        if (m)
            m->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
        return m;
    }

    oxCScene scene;
};

TEST_F(MorphTest, ANewMorphHasTheDefaults) {
    // The node is in no scene, so the pointer has to own it.
    std::unique_ptr<oxCNode> made(oxCNode::createNode(OX_NODE_TYPE_MORPH));
    ASSERT_NE(made, nullptr);
    auto* m = static_cast<oxCMorph*>(made.get());
    EXPECT_EQ(m->getNodeType(), OX_NODE_TYPE_MORPH);
    EXPECT_STREQ(m->getTypeString(), "morph");
    EXPECT_NE(m->getAnimator(), nullptr);
    EXPECT_EQ(m->getLod(), 0);
    EXPECT_EQ(m->getLodRange(), 10.0f);
    EXPECT_EQ(m->getCurrentSequence(), 0);
    EXPECT_EQ(m->getNumSequences(), 0);
    EXPECT_EQ(m->getShadowMode(), oxSHADOW_SIMPLE);
    EXPECT_EQ(m->getShadow(), nullptr);
    EXPECT_EQ(m->getMesh(0), nullptr);
    // The tables have the levels 0 to 2. An index outside them, like 3 here or -1 below, gives
    // null just as an empty slot does.
    EXPECT_EQ(m->getMesh(3), nullptr);
    EXPECT_EQ(m->getKeyframeList(-1), nullptr);
    EXPECT_TRUE(m->getOwnBoundingBox().isEmpty());
}

TEST_F(MorphTest, TheBlockFindsItsResourcesAndStartsTheSequence) {
    addMorphResources(scene);
    oxCMorph* m = readMorph(scene, fullMorphBlock("\tsequence(1)\n\tlodscale(12.5)\n"
                                                  "\ttexture(\"shade\")\n\toption(lod)\n"));
    ASSERT_NE(m, nullptr);
    for (int level = 0; level < 3; ++level) {
        const std::string n = std::to_string(level);
        // The block must end up with the very objects of the registries, not with copies, so the
        // pointers are compared.
        EXPECT_EQ(m->getMesh(level), scene.findMesh(oxCName(("body" + n).c_str())));
        EXPECT_EQ(m->getKeyframeList(level), scene.findKeyframeList(oxCName(("anim" + n).c_str())));
        auto* device = static_cast<oxtest::RecordingMesh*>(m->getMesh(level)->getDeviceMesh());
        EXPECT_EQ(device->usage(), 1) << "the per-frame rewrite hint";
    }
    EXPECT_EQ(m->getMaterial(), scene.findMaterial(oxCName("skin")));
    EXPECT_EQ(m->getCustomShadow(), scene.findTexture(oxCName("shade")));
    EXPECT_EQ(m->getShadowTexture(rc), m->getCustomShadow());
    EXPECT_EQ(m->getLodRange(), 12.5f);
    EXPECT_TRUE(m->getFlag(OX_MORPH_AUTO_LOD));
    EXPECT_EQ(m->getNumSequences(), 3);
    EXPECT_EQ(m->getCurrentSequence(), 1);
    // Duration and mode come from the chosen sequence of the keyframe list; the block passed in
    // here names only the sequence.
    EXPECT_EQ(m->getDuration(), 1.0f) << "walk lasts 1 s";
    EXPECT_EQ(m->getMode(), oxANIMATOR_LOOPFORWARD);
    EXPECT_FALSE(m->getOwnBoundingBox().isEmpty()) << "the lists were prepared for the meshes";
}

TEST_F(MorphTest, LevelsOutsideTheTablesAreErrorsAndNotStored) {
    addMorphResources(scene);
    // One past the last level, one before the first and one far outside: an unchecked index would
    // write beyond the table in each case.
    const char* cases[] = {"\tmesh(3, \"body0\")\n", "\tkflist(-1, \"anim0\")\n",
                           "\tmesh(100000, \"body1\")\n"};
    for (const char* entry : cases) {
        SCOPED_TRACE(entry);
        oxScriptError error = oxSCRIPTERROR_NONE;
        // At the strict level a bad entry fails the whole block, and the reader returns no node.
        EXPECT_EQ(readMorph(scene, std::string("(\n") + entry + ")\n", oxSCRIPTLEVEL_ALL, &error),
                  nullptr);
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
        // A tolerant level skips the entry and reads on.
        oxCMorph* m = readMorph(scene, std::string("(\n") + entry + "\tmesh(1, \"body1\")\n)\n",
                                oxSCRIPTLEVEL_NONE, &error);
        ASSERT_NE(m, nullptr);
        // Going on does not hide the fault: the error is still reported although a node comes
        // back.
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
        EXPECT_EQ(m->getMesh(1), scene.findMesh(oxCName("body1")));
        EXPECT_EQ(m->getMesh(0), nullptr);
        EXPECT_EQ(m->getKeyframeList(0), nullptr);
    }
    oxScriptError error = oxSCRIPTERROR_NONE;
    // A known entry with an unknown word in it is a value error, while an entry the morph does not
    // know at all is a keyword error.
    EXPECT_EQ(readMorph(scene, "(\n\toption(loop)\n)\n", oxSCRIPTLEVEL_ALL, &error), nullptr);
    EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
    EXPECT_EQ(readMorph(scene, "(\n\tfov(1.0)\n)\n", oxSCRIPTLEVEL_ALL, &error), nullptr);
    EXPECT_EQ(error, oxSCRIPTERROR_KEYWORD);
    EXPECT_EQ(readMorph(scene, "(\n\tmesh(\"body0\")\n)\n"), nullptr) << "the level is missing";
    // This block names no mesh, so after a complete read no level qualifies and 9 ends at 0. The
    // reader stopped by fov further down ends at 2 instead, the last index of the tables.
    oxCMorph* far = readMorph(scene, "(\n\tlod(9)\n)\n");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->getLod(), 0) << "a level read outside the tables is taken to one that exists";

    // A reader that stops early leaves a level inside the tables too: a scene reader keeps a
    // node that linked itself, and draws it.
    oxtest::writeBytes("stopped.oxs", "(\n\tlod(9)\n\tfov(1.0)\n)\n");
    ASSERT_TRUE(oxLoadKeywords());
    oxCScript s;
    ASSERT_TRUE(s.openRead("stopped.oxs", true));
    s.setUserPtr(&scene);
    // This morph is on the stack and is not added to the scene here, which leaves its level to be
    // checked directly after the failed read.
    oxCMorph stopped;
    EXPECT_FALSE(stopped.readScript(&s));
    EXPECT_EQ(stopped.getLod(), 2);
    stopped.render(rc); // no keyframe list: nothing, and no index past the tables
}

TEST_F(MorphTest, TheCameraDistanceChoosesTheLevelThatHasAMesh) {
    // The level is the distance divided by the range of 10, rounded down: 5 gives 0, 10 gives 1
    // and 25 gives 2. The mask has one bit for each mesh level, and a level without a mesh falls
    // back to the next lower one that has it. So 15 with mask 5 (levels 0 and 2) asks for 1 and
    // gets 0, and 25 with mask 3 asks for 2 and gets 1.
    const struct {
        float distance;
        unsigned meshes;
        int level;
    } cases[] = {
        {5.0f, 7u, 0},  {15.0f, 7u, 1}, {15.0f, 5u, 0}, {25.0f, 7u, 2},
        {25.0f, 3u, 1}, {25.0f, 1u, 0}, {20.0f, 7u, 2}, {10.0f, 7u, 1},
    };
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " meshes " << c.meshes);
        // Clearing drops the nodes and resources of the round before, the camera among them, so
        // the pointer is renewed before anything uses it.
        scene.clear();
        camera = new oxCCamera;
        scene.addChild(camera);
        addMorphResources(scene, c.meshes);
        oxCMorph* m = readMorph(scene, fullMorphBlock("\toption(lod)\n"));
        ASSERT_NE(m, nullptr);
        m->setTranslation(oxCVector3d(3, 0, 0), OX_TRANSFORM_SET);
        // Morph and camera share the same x, so the distance between them is exactly the value in
        // the table.
        camera->setTranslation(oxCVector3d(3, 0, c.distance), OX_TRANSFORM_SET);
        m->update();
        EXPECT_EQ(m->getLod(), 0) << "no camera selected";
        // The first update had a camera in the scene but none selected and left the level alone.
        // Selecting one is what lets the second update choose.
        scene.selectCamera(camera);
        m->update();
        EXPECT_EQ(m->getLod(), c.level);
    }
}

TEST_F(MorphTest, WithoutTheFlagTheLevelIsSetByHand) {
    addMorphResources(scene, 3u);
    oxCMorph* m = readMorph(scene, fullMorphBlock());
    ASSERT_NE(m, nullptr);
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    scene.selectCamera(camera);
    // At 50 units the distance would ask for a higher level, so the 0 after the update shows that
    // the missing flag keeps the camera out of it.
    camera->setTranslation(oxCVector3d(0, 0, 50), OX_TRANSFORM_SET);
    m->update();
    EXPECT_EQ(m->getLod(), 0);
    // Mask 3 gives meshes to the levels 0 and 1. A request is first brought into the tables and
    // then down to a level with a mesh: 5 and 2 both end at 1, and -3 ends at 0.
    const struct { int asked, level; } cases[] = {{5, 1}, {-3, 0}, {1, 1}, {2, 1}};
    for (const auto& c : cases) {
        m->setLod(c.asked);
        EXPECT_EQ(m->getLod(), c.level) << c.asked;
    }
    // Adds the mesh of level 2 to the two already there, and no keyframe lists. Now 5 stops at the
    // last level, 2, because that one has a mesh.
    addMorphResources(scene, 4u, 0u);
    oxCMorph* all = readMorph(scene, fullMorphBlock());
    all->setLod(5);
    EXPECT_EQ(all->getLod(), 2);
}

TEST_F(MorphTest, TheSequenceIsClampedToTheList) {
    addMorphResources(scene);
    oxCMorph* m = readMorph(scene, fullMorphBlock());
    ASSERT_NE(m, nullptr);
    // The list has three sequences, 0 to 2. A request beyond either end takes the nearest one, so
    // 7 plays the last and -3 the first.
    const struct {
        int asked, sequence;
        float duration;
        oxAnimatorMode mode;
    } cases[] = {
        {7, 2, 3.0f, oxANIMATOR_PLAYONCE},
        {-3, 0, 2.0f, oxANIMATOR_LOOPFORWARD},
        {1, 1, 1.0f, oxANIMATOR_LOOPFORWARD},
    };
    for (const auto& c : cases) {
        // A mode that none of the cases expects, so that a match afterwards proves the mode was
        // set by the choice of the sequence.
        m->setMode(oxANIMATOR_ORIGIN);
        m->setCurrentSequence(c.asked);
        EXPECT_EQ(m->getCurrentSequence(), c.sequence) << c.asked;
        EXPECT_EQ(m->getDuration(), c.duration) << c.asked;
        EXPECT_EQ(m->getMode(), c.mode) << c.asked;
    }

    scene.clear();
    // The same resources, but with lists that hold no sequences. The current sequence is then -1,
    // since even 0 would point at nothing.
    addMorphResources(scene, 7u, 7u, false);
    oxCMorph* bare = readMorph(scene, fullMorphBlock());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getCurrentSequence(), -1);
    // Duration and mode are set by hand first, so that it would show if the failed choice
    // overwrote them.
    bare->setDuration(4.0f);
    bare->setMode(oxANIMATOR_PINGPONG);
    bare->setCurrentSequence(1);
    EXPECT_EQ(bare->getCurrentSequence(), -1);
    EXPECT_EQ(bare->getDuration(), 4.0f) << "the animator is left alone";
    EXPECT_EQ(bare->getMode(), oxANIMATOR_PINGPONG);
}

TEST_F(MorphTest, UpdateTakesTheAnimationTimeFromTheAnimator) {
    oxCMorph* m = morphInView("\tsequence(1)\n");
    ASSERT_NE(m, nullptr);
    // Taken before the clock moves on, to compare with the box of the blend at 0.5 s.
    const float restHeight = m->getOwnBoundingBox().getMax().y;
    oxCAnimator::setTime(0.5f, false);
    m->update();
    EXPECT_FLOAT_EQ(m->getAnimationTime(), 0.5f);
    EXPECT_GT(m->getOwnBoundingBox().getMax().y, restHeight) << "the box follows the blend";
    m->setUpdateMode(oxANIMATOR_PERIODIC);
    // Each call of setTime counts as a frame: 0.5 was frame 1, 0.75 is frame 2 and 0.8 is frame 3.
    // With a step of 2 the morph takes over the time on frame 2 and keeps 0.75 on frame 3.
    m->setFrameStep(2);
    oxCAnimator::setTime(0.75f, false); // frame 2: an update frame
    m->update();
    EXPECT_FLOAT_EQ(m->getAnimationTime(), 0.75f);
    oxCAnimator::setTime(0.8f, false); // frame 3: not one
    m->update();
    EXPECT_FLOAT_EQ(m->getAnimationTime(), 0.75f);
}

TEST_F(MorphTest, AnOpaqueMorphBlendsAndDrawsItsLevel) {
    oxCMorph* m = morphInView("\tsequence(1)\n");
    ASSERT_NE(m, nullptr);
    // A child that counts its renders, to show that drawing goes on to the children after the
    // mesh.
    auto* child = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "child");
    m->addChild(child);
    oxCAnimator::setTime(0.5f, false);
    m->update();
    // The override is a state of the viewport while the morph draws: 2 is set first, and the last
    // call puts back -1 so that nodes drawn later are not coloured by it.
    m->setPaletteOverride(2);
    rc->log().clear();
    m->render(rc);
    const auto* draw = rc->log().first("drawMesh");
    ASSERT_NE(draw, nullptr) << rc->log().dump();
    ASSERT_FALSE(draw->pointers.empty());
    EXPECT_EQ(draw->pointers[0], m->getMesh(0));
    EXPECT_EQ(rc->log().first("setTeamPalette")->args, "2");
    EXPECT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(rc->log().last("setTeamPalette")->args, "-1");
    // The mesh holds the blend of the moment: the top of the box raised.
    oxCDeviceMesh* device = m->getMesh(0)->getDeviceMesh();
    // Searches for the highest vertex in the device mesh itself, because the blend is written into
    // the mesh and not kept in the morph.
    float top = 0.0f;
    for (int v = 0; v < device->getVertexCount(); ++v)
        top = std::max(top, device->getPosition(v).y);
    EXPECT_GT(top, 1.0f);
    EXPECT_EQ(m->getMaterial()->getOpacityOverride(), -1.0f);
}

TEST_F(MorphTest, WithoutAKeyframeListNothingIsDrawnNotEvenTheChildren) {
    // All three levels have meshes, but only level 0 has a keyframe list.
    addMorphResources(scene, 7u, 1u);
    oxCMorph* m = readMorph(scene, fullMorphBlock());
    ASSERT_NE(m, nullptr);
    m->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    auto* child = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "child");
    m->addChild(child);
    // The choice of a level asks for a mesh and not for a list, so level 1 is accepted and the
    // lack shows only when it is drawn.
    m->setLod(1);
    ASSERT_EQ(m->getLod(), 1);
    m->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    // Without a list the render ends before it reaches the children, so a missing list takes the
    // whole subtree out of the picture.
    EXPECT_EQ(child->renders, 0);
    // Level 0 has both mesh and list and could be drawn, so the empty log below is due to the
    // hidden option alone.
    m->setLod(0);
    m->setOption(OX_NODE_HIDDEN);
    rc->log().clear();
    m->render(rc);
    EXPECT_TRUE(rc->log().empty()) << rc->log().dump();
}

TEST_F(MorphTest, TheNodesOwnOpacityOverridesTheMaterialWhileItDraws) {
    oxCMorph* m = morphInView();
    ASSERT_NE(m, nullptr);
    // The value and the option that turns it on are separate, and both are set here.
    m->setOpacityOverride(0.25f);
    m->setOption(OX_NODE_OPACITY_OVERRIDE);
    m->render(rc);
    // The morph lends its opacity to the material for the draw. Nodes can share a material, so a
    // value left behind would fade the others too; -1 stands for no override.
    EXPECT_EQ(m->getMaterial()->getOpacityOverride(), -1.0f) << "reset after the draw";

    // Outside the view the draw ends early and still resets it.
    m->setTranslation(oxCVector3d(0, 0, -50), OX_TRANSFORM_SET);
    rc->log().clear();
    m->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    EXPECT_EQ(m->getMaterial()->getOpacityOverride(), -1.0f);
}

TEST_F(MorphTest, ResourceQueriesAskTheChildrenThenTheMorph) {
    oxCMorph* m = morphInView("\ttexture(\"shade\")\n");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->usesMesh(scene.findMesh(oxCName("body2")), false));
    EXPECT_TRUE(m->usesKeyframeList(scene.findKeyframeList(oxCName("anim1")), false));
    EXPECT_TRUE(m->usesMaterial(scene.findMaterial(oxCName("skin")), false));
    EXPECT_TRUE(m->usesTexture(scene.findTexture(oxCName("shade")), false));
    // These three are registered nowhere and differ from everything the morph holds, so even a
    // search through the children must fail.
    oxCMesh other;
    oxCKeyframeList otherList;
    oxCMaterial otherMaterial(false);
    EXPECT_FALSE(m->usesMesh(&other, true));
    EXPECT_FALSE(m->usesKeyframeList(&otherList, true));
    EXPECT_FALSE(m->usesMaterial(&otherMaterial, true));
    // Null is not a match for an empty slot: the answer is no instead of finding a texture that is
    // not set.
    EXPECT_FALSE(m->usesTexture(nullptr, true));

    // The outer morph has no resources of its own. Whatever it claims to use must come from its
    // child, and the second argument decides whether children are asked.
    auto* outer = new oxCMorph;
    scene.addChild(outer);
    // The morph is a child of the scene until now and has to leave it before it can be added
    // elsewhere.
    m->unlink();
    outer->addChild(m);
    EXPECT_TRUE(outer->usesMesh(scene.findMesh(oxCName("body0")), true));
    EXPECT_FALSE(outer->usesMesh(scene.findMesh(oxCName("body0")), false));
}

TEST_F(MorphTest, ACopySharesTheResources) {
    oxCMorph* m = morphInView("\tsequence(2)\n\toption(lod)\n");
    ASSERT_NE(m, nullptr);
    // Level, shadow mode and sequence all differ from the defaults, so a copy that merely
    // constructed a new morph would fail the checks below.
    m->setLod(1);
    m->setShadowMode(oxSHADOW_NONE);
    oxCMorph copy(*m);
    for (int level = 0; level < 3; ++level) {
        // Pointers are copied, not resources: both morphs use the objects in the scene's
        // registries, and blending one writes to the mesh of the other too.
        EXPECT_EQ(copy.getMesh(level), m->getMesh(level));
        EXPECT_EQ(copy.getKeyframeList(level), m->getKeyframeList(level));
    }
    EXPECT_EQ(copy.getMaterial(), m->getMaterial());
    EXPECT_EQ(copy.getCurrentSequence(), 2);
    EXPECT_EQ(copy.getLod(), 1);
    EXPECT_TRUE(copy.getFlag(OX_MORPH_AUTO_LOD));
    EXPECT_EQ(copy.getShadowMode(), oxSHADOW_NONE);
    // The third sequence lasts 3 s, so the duration shows that the animator's settings are copied
    // along with the sequence number.
    EXPECT_EQ(copy.getDuration(), 3.0f);
}

TEST_F(MorphTest, TheBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        // The second round starts from an empty scene; morphInView then registers the resources
        // again and reads a new morph.
        scene.clear();
        oxCMorph* m = morphInView("\tsequence(2)\n\tlod(1)\n\tlodscale(7.5)\n"
                                  "\ttexture(\"shade\")\n\toption(lod)\n");
        ASSERT_NE(m, nullptr);
        m->rename(oxCName("robot"));
        ASSERT_TRUE(oxanimtest::writeNode(m, "morph_out.oxs", binary, &scene));
        // Read into the same scene: its registries hold the resources.
        m->unlink();
        // With the original gone, what is checked below can come from the file alone.
        delete m;
        const auto r = oxanimtest::readNodes("morph_out.oxs", scene);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.nodes.size(), 1u);
        auto* read = static_cast<oxCMorph*>(r.nodes[0]);
        EXPECT_EQ(read->getName(), oxCName("robot"));
        for (int level = 0; level < 3; ++level) {
            // The file stores names, and reading looks them up again, so a name that was lost
            // would show as null here.
            EXPECT_NE(read->getMesh(level), nullptr);
            EXPECT_NE(read->getKeyframeList(level), nullptr);
        }
        EXPECT_EQ(read->getMaterial(), scene.findMaterial(oxCName("skin")));
        EXPECT_EQ(read->getCustomShadow(), scene.findTexture(oxCName("shade")));
        EXPECT_EQ(read->getCurrentSequence(), 2);
        // Level 1 has a mesh and a list, so the check of the level at the end of the read leaves
        // it alone.
        EXPECT_EQ(read->getLod(), 1);
        EXPECT_EQ(read->getLodRange(), 7.5f);
        EXPECT_TRUE(read->getFlag(OX_MORPH_AUTO_LOD));
    }
}

} // namespace
