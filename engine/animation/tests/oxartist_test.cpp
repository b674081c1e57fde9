// Artist and trigger: grouping nodes with an animator part; the artist's shared marker, the
// trigger's hidden rule, and both blocks.
#include "animnodetest.h"
#include "oxartist.h"
#include "oxkeywords.h"
#include "oxtrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;

class GroupingDrawing : public DrawTest {
  protected:
    // The marker meshes are static and shared by all artists, so they are released after each
    // test; otherwise a test that expects no marker would depend on which test ran before it. The
    // call must also cope with nothing to destroy, since the trigger test creates none and the
    // first test has already destroyed its own.
    void TearDown() override {
        oxCArtist::destroyDummyMeshes();
        DrawTest::TearDown();
    }
    // A child in front of the eye, with a box of its own.
    static FrameNode* child(oxCNode* parent) {
        auto* c = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        c->setOwnBox(oxCBox3d(-1, -1, 4, 1, 1, 6));
        parent->addChild(c);
        return c;
    }
};

TEST_F(GroupingDrawing, WithoutTheMarkerMeshAnArtistDrawsOnlyItsChildren) {
    oxCArtist artist;
    // With no marker mesh the artist has no extent of its own, so its own box stays empty.
    EXPECT_TRUE(artist.getOwnBoundingBox().isEmpty());
    FrameNode* c = child(&artist);
    draw(&artist);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    EXPECT_EQ(c->renders, 1);

    oxCArtist::createDummyMeshes();
    ASSERT_TRUE(oxCArtist::dummyMeshesCreated());
    // The own box was already read as empty before the meshes existed, so it is invalidated by
    // hand before being read again.
    artist.invalidateBoundingBox(true);
    EXPECT_FALSE(artist.getOwnBoundingBox().isEmpty());
    // Only the log is cleared, so drawMesh is counted for the second draw alone, while the child's
    // render counter runs on from 1 to 2.
    rc->log().clear();
    draw(&artist);
    ASSERT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_EQ(c->renders, 2);
    EXPECT_TRUE(rc->log().inOrder({"selectMaterial", "drawMesh"}));
    oxCArtist::destroyDummyMeshes();
    EXPECT_FALSE(oxCArtist::dummyMeshesCreated());
}

TEST_F(GroupingDrawing, AnArtistWithAHiddenMarkerAndNoChildrenIsNotEvenClipTested) {
    oxCArtist::createDummyMeshes();
    oxCArtist artist;
    artist.setFlag(OX_ARTIST_MARKER_HIDDEN);
    // The meshes exist here, so the empty box comes from the flag alone: hiding the marker removes
    // its extent as well as its mesh.
    EXPECT_TRUE(artist.getOwnBoundingBox().isEmpty());
    draw(&artist);
    EXPECT_EQ(rc->log().count("clipTest"), 0u);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    FrameNode* c = child(&artist);
    rc->log().clear();
    draw(&artist);
    // The child's box now gives the artist something to test. The count has a lower bound only, as
    // the test does not fix how many nodes are clip tested.
    EXPECT_GE(rc->log().count("clipTest"), 1u);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u) << "the marker stays hidden";
    EXPECT_EQ(c->renders, 1);
}

TEST_F(GroupingDrawing, ToggleTwiceRestoresTheFlagsAndRenewsTheBoxesEachTime) {
    oxCArtist::createDummyMeshes();
    oxCArtist outer;
    // With its own marker hidden, the outer artist has a box made up of the inner one alone, so
    // any change of the inner marker shows directly in the outer maximum.
    outer.setFlag(OX_ARTIST_MARKER_HIDDEN);
    auto* inner = new oxCArtist;
    inner->setTranslation(oxCVector3d(10.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    outer.addChild(inner);
    const oxCBox3d marker = inner->getOwnBoundingBox();
    ASSERT_FALSE(marker.isEmpty());
    // Reading the outer box before the toggle gives it a value that a missed renewal would leave
    // behind for the later checks to catch.
    ASSERT_FALSE(outer.getBoundingBox().isEmpty());
    inner->toggleFlag(OX_ARTIST_MARKER_HIDDEN);
    EXPECT_TRUE(inner->getFlag(OX_ARTIST_MARKER_HIDDEN));
    EXPECT_TRUE(inner->getOwnBoundingBox().isEmpty());
    EXPECT_LT(outer.getBoundingBox().getMaxX(), 10.0f + marker.getMaxX())
        << "the parent's box is renewed too";
    inner->toggleFlag(OX_ARTIST_MARKER_HIDDEN);
    // The mask covers all 32 bits, so this shows that the second toggle left no flag set, not just
    // that the marker flag is gone.
    EXPECT_FALSE(inner->getFlag(0xFFFFFFFFu));
    EXPECT_EQ(inner->getOwnBoundingBox().getMax(), marker.getMax());
    EXPECT_FLOAT_EQ(outer.getBoundingBox().getMaxX(), 10.0f + marker.getMaxX());
}

TEST(oxCTriggerPasses, AHiddenTriggerNeitherUpdatesNorDrawsItsChildren) {
    oxCTrigger trigger;
    EXPECT_FALSE(trigger.isAnimated());
    EXPECT_EQ(trigger.getAnimator(), nullptr);
    EXPECT_TRUE(trigger.getBoundingBox().isEmpty());
    auto* c = new FrameNode(OX_NODE_TYPE_GROUP, "child");
    c->setOwnBox(oxCBox3d(0, 0, 0, 2, 3, 4));
    trigger.addChild(c);
    // The trigger adds no extent of its own: its box was empty before and now ends exactly where
    // the child's does.
    EXPECT_EQ(trigger.getBoundingBox().getMax(), oxCVector3d(2.0f, 3.0f, 4.0f));
    // The event list is shared, so it is cleared before each update to count that update only. The
    // single event expected is the child's.
    oxtest::frameEvents().clear();
    trigger.update();
    EXPECT_EQ(oxtest::frameEvents().size(), 1u);
    trigger.setOption(OX_NODE_HIDDEN);
    oxtest::frameEvents().clear();
    trigger.update();
    EXPECT_TRUE(oxtest::frameEvents().empty());
}

TEST_F(GroupingDrawing, TheTriggerClipTestsItsChildrenBox) {
    oxCTrigger trigger;
    FrameNode* c = child(&trigger);
    draw(&trigger);
    EXPECT_EQ(c->renders, 1);
    // The child's box spans z 4 to 6, so this move takes it to z -46 to -44.
    trigger.setTranslation(oxCVector3d(0.0f, 0.0f, -50.0f), OX_TRANSFORM_SET); // behind the eye
    draw(&trigger);
    EXPECT_EQ(c->renders, 1) << "outside: the children are skipped";
    // Moving back in front of the eye first leaves the hidden option as the only reason for the
    // child to be skipped.
    trigger.setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
    trigger.setOption(OX_NODE_HIDDEN);
    draw(&trigger);
    EXPECT_EQ(c->renders, 1);
}

// ---- blocks -------------------------------------------------------------------------------------

class GroupingScript : public ScriptTest {};

TEST_F(GroupingScript, BothBlocksRoundTrip) {
    oxCArtist artist;
    artist.rename(oxCName("painter"));
    artist.setFlag(OX_ARTIST_MARKER_HIDDEN);
    // Unlike the trigger's duration below, the artist's is part of its block and has to come back
    // as 6.
    artist.setDuration(6.0f);
    std::string first, last;
    auto a = roundTrip(&artist, OX_NODE_TYPE_ARTIST, oxID_ARTIST, &first, &last);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(first, last);
    EXPECT_TRUE(static_cast<oxCArtist*>(a.get())->getFlag(OX_ARTIST_MARKER_HIDDEN));
    EXPECT_EQ(static_cast<oxCArtist*>(a.get())->getDuration(), 6.0f);

    oxCTrigger trigger;
    trigger.rename(oxCName("switch"));
    trigger.setDuration(3.0f); // not stored
    auto t = roundTrip(&trigger, OX_NODE_TYPE_TRIGGER, oxID_TRIGGER, &first, &last);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(first, last);
    // Equal texts alone would not show that the duration was dropped, so the first text is
    // searched for an animator block.
    EXPECT_EQ(first.find("animator"), std::string::npos) << first;
    EXPECT_EQ(t->getName(), oxCName("switch"));
}

TEST_F(GroupingScript, AnyEntryButTheNodeInATriggerIsAKeywordError) {
    // The two error kinds differ in where reading stops: an entry name the block does not take is
    // a keyword error, while the artist knows option but not the value fade, which is a value
    // error.
    const struct {
        const char* text;
        oxNodeType type;
        int keyword;
        oxScriptError error;
    } cases[] = {
        {"trigger (\n\tanimator (\n\t)\n)\n", OX_NODE_TYPE_TRIGGER, oxID_TRIGGER,
         oxSCRIPTERROR_KEYWORD},
        {"trigger (\n\tradius(1.0)\n)\n", OX_NODE_TYPE_TRIGGER, oxID_TRIGGER,
         oxSCRIPTERROR_KEYWORD},
        {"artist (\n\toption(fade)\n)\n", OX_NODE_TYPE_ARTIST, oxID_ARTIST, oxSCRIPTERROR_VALUE},
        {"artist (\n\tradius(1.0)\n)\n", OX_NODE_TYPE_ARTIST, oxID_ARTIST, oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        // Starting from no error means a read that fails without reporting a reason is caught by
        // the second check.
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", k.type, k.keyword, nullptr, &error), nullptr) << k.text;
        EXPECT_EQ(error, k.error) << k.text;
    }
}

} // namespace
