// Scaler: the three-stage scale and opacity of the first child, the colour rings of its mesh,
// the box over the three sizes, the fading draw and the scaler block.
#include "animnodetest.h"
#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxobject.h"
#include "oxscaler.h"
#include "recordingmesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::holdAt;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;

// Notes whether it was drawn with its node opacity.
class OpacityProbe : public FrameNode {
  public:
    OpacityProbe() : FrameNode(OX_NODE_TYPE_GROUP, "disc") {}
    // Reads the option at the moment of drawing, because the scaler sets it for the draw only and
    // it is gone again afterwards.
    void render(oxCRenderContext* ctx) override {
        drawnWithOpacity = getOption(OX_NODE_OPACITY_OVERRIDE);
        FrameNode::render(ctx);
    }
    bool drawnWithOpacity = false;
};

// Fills a scaler with three stages whose middle is not the average of start and end: the average
// would be (3, 0.5, 1) with opacity 0.125, the middle is (3, 2, 1) with opacity 1. A test can so
// tell a stored middle from a computed one. The child has a box of -1 to 1 and belongs to the
// scaler; its pointer goes out through the second argument.
oxCScaler* blast(oxCScaler& s, FrameNode** child = nullptr) {
    s.setStartScale(oxCVector3d(1.0f, 1.0f, 1.0f));
    s.setMiddleScale(oxCVector3d(3.0f, 2.0f, 1.0f));
    s.setEndScale(oxCVector3d(5.0f, 0.0f, 1.0f));
    s.setStartOpacity(0.0f);
    s.setMiddleOpacity(1.0f);
    s.setEndOpacity(0.25f);
    auto* c = new FrameNode(OX_NODE_TYPE_GROUP, "disc");
    c->setOwnBox(oxCBox3d(-1, -1, -1, 1, 1, 1));
    s.addChild(c);
    if (child)
        *child = c;
    return &s;
}

// Two straight lines meet at 0.5. At 0.75 the child is half way from middle to end: x (3 + 5) / 2
// = 4, y (2 + 0) / 2 = 1, opacity (1 + 0.25) / 2 = 0.625. These values are exact in binary, so the
// checks need no tolerance.
TEST(oxCScalerUpdate, MiddleAtHalfEndAtOneAndLinearBetween) {
    const struct {
        float t;
        oxCVector3d scale;
        float opacity;
    } cases[] = {
        {0.0f, {1.0f, 1.0f, 1.0f}, 0.0f},  {0.25f, {2.0f, 1.5f, 1.0f}, 0.5f},
        {0.5f, {3.0f, 2.0f, 1.0f}, 1.0f},  {0.75f, {4.0f, 1.0f, 1.0f}, 0.625f},
        {1.0f, {5.0f, 0.0f, 1.0f}, 0.25f},
    };
    for (const auto& k : cases) {
        oxCScaler s;
        FrameNode* child = nullptr;
        blast(s, &child);
        s.setFlag(OX_SCALER_FADE);
        // Starts from a real shadow mode, so that finding none afterwards shows that the update
        // switched it off.
        child->setShadowMode(oxSHADOW_COMPLEX);
        holdAt(s, k.t);
        s.update();
        EXPECT_EQ(child->getScale(), k.scale) << k.t;
        EXPECT_EQ(child->getOpacityOverride(), k.opacity) << k.t;
        EXPECT_EQ(child->getShadowMode(), oxSHADOW_NONE) << "a fading child casts no shadow";
    }
}

// An opacity of 0.7 is none of the stage values, so it survives only if the update does not write
// the opacity at all. The scale is still set.
TEST(oxCScalerUpdate, WithoutTheFadeBitTheChildsOpacityIsLeftAlone) {
    oxCScaler s;
    FrameNode* child = nullptr;
    blast(s, &child);
    child->setOpacityOverride(0.7f);
    holdAt(s, 0.5f);
    s.update();
    EXPECT_EQ(child->getOpacityOverride(), 0.7f);
    EXPECT_EQ(child->getScale(), oxCVector3d(3.0f, 2.0f, 1.0f));
}

// The defaults are 1 at the start, 1 in the middle and 0 at the end, so all of the fading falls in
// the second half: 0.75 is half way down, at 0.5.
TEST(oxCScalerUpdate, ADefaultFadingScalerIsOpaqueThroughTheFirstHalf) {
    const struct {
        float t, opacity;
    } cases[] = {{0.0f, 1.0f}, {0.3f, 1.0f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}};
    for (const auto& k : cases) {
        oxCScaler s;
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "c");
        s.addChild(child);
        s.setFlag(OX_SCALER_FADE);
        holdAt(s, k.t);
        s.update();
        EXPECT_FLOAT_EQ(child->getOpacityOverride(), k.opacity) << k.t;
    }
}

// Time 5 is far past the duration of 1, so asking the cycle for its position would turn play-once
// into finished. The mode staying as it was shows that update() returns before that when there is
// nothing to scale.
TEST(oxCScalerUpdate, WithoutAChildTheCycleIsNotConsulted) {
    oxCAnimator::setTime(0.0f, true);
    oxCScaler s;
    s.setDuration(1.0f);
    s.setMode(oxANIMATOR_PLAYONCE);
    oxCAnimator::setTime(5.0f, false);
    s.update();
    EXPECT_EQ(s.getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_TRUE(s.getBoundingBox().isEmpty());
    // The clock is shared by all animators, so it is put back for the tests that follow.
    oxCAnimator::setTime(0.0f, true);
}

// The box takes the largest size on each axis, whichever stage it comes from: x 5 from the end, y
// 2 from the middle, z 1 from all three.
TEST(oxCScalerBounds, TheBoxCoversTheThreeSizesAndKeepsTheChildsScale) {
    oxCScaler s;
    FrameNode* child = nullptr;
    blast(s, &child);
    // The child's own scale is replaced by the stages, not multiplied with them, or x would reach
    // only 2.5. Measuring the sizes must also leave this scale as it was found.
    child->setScale(oxCVector3d(0.5f, 0.5f, 0.5f), OX_TRANSFORM_SET);
    const oxCBox3d& b = s.getBoundingBox();
    EXPECT_EQ(b.getMax(), oxCVector3d(5.0f, 2.0f, 1.0f));
    EXPECT_EQ(b.getMin(), oxCVector3d(-5.0f, -2.0f, -1.0f));
    EXPECT_EQ(child->getScale(), oxCVector3d(0.5f, 0.5f, 0.5f));
    s.setMiddleScale(oxCVector3d(1.0f, 7.0f, 1.0f));
    EXPECT_EQ(s.getBoundingBox().getMaxY(), 7.0f) << "a new size renews the box";
}

// The box made before an update stays right through it: each change of the subtree before the
// update is in the box after it, as in a scaler whose box was never made.
TEST(oxCScalerBounds, AnUpdateKeepsTheBoxOnlyWhileTheSubtreeIsUnchanged) {
    // Each row changes the tree in one way that a kept box could miss. The second child moved to x
    // = 9 reaches 10 where the first child's sizes reach only 5, and its grown box reaches y = 4
    // where they reach 2. The first row is the control, where nothing changes.
    const struct {
        const char* change;
        void (*apply)(FrameNode& first, FrameNode& second);
    } cases[] = {
        {"nothing", [](FrameNode&, FrameNode&) {}},
        {"second child moved",
         [](FrameNode&, FrameNode& second) {
             second.setTranslation(oxCVector3d(9.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
         }},
        {"second child's box grown",
         [](FrameNode&, FrameNode& second) { second.setOwnBox(oxCBox3d(-1, -4, -1, 1, 4, 1)); }},
        {"first child's box grown",
         [](FrameNode& first, FrameNode&) { first.setOwnBox(oxCBox3d(-2, -2, -2, 2, 2, 3)); }},
        {"first child turned",
         [](FrameNode& first, FrameNode&) {
             first.setRotation(oxCVector3d(0.0f, 45.0f, 0.0f), OX_TRANSFORM_SET);
         }},
    };
    // Builds the same tree twice, so that one change can be applied to both and the boxes
    // compared. Only the first child is scaled by the update; the second keeps its size.
    const auto build = [](oxCScaler& s, FrameNode*& first, FrameNode*& second) {
        blast(s, &first);
        second = new FrameNode(OX_NODE_TYPE_GROUP, "ring");
        second->setOwnBox(oxCBox3d(-1, -1, -1, 1, 1, 1));
        s.addChild(second);
    };
    for (const auto& k : cases) {
        oxCScaler warm, fresh;
        FrameNode *warmFirst, *warmSecond, *freshFirst, *freshSecond;
        build(warm, warmFirst, warmSecond);
        build(fresh, freshFirst, freshSecond);
        holdAt(warm, 0.25f);
        warm.update();
        // The result is not used; the call makes the box, so that there is one to go stale before
        // the change below.
        warm.getBoundingBox();
        k.apply(*warmFirst, *warmSecond);
        k.apply(*freshFirst, *freshSecond);
        // The second update moves the first child's scale from (2, 1.5, 1) to (4, 1, 1). The fresh
        // scaler goes straight to 0.75 and has had no box before, which makes it the reference.
        holdAt(warm, 0.75f);
        warm.update();
        holdAt(fresh, 0.75f);
        fresh.update();
        EXPECT_EQ(warmFirst->getScale(), oxCVector3d(4.0f, 1.0f, 1.0f)) << k.change;
        EXPECT_EQ(warm.getBoundingBox().getMin(), fresh.getBoundingBox().getMin()) << k.change;
        EXPECT_EQ(warm.getBoundingBox().getMax(), fresh.getBoundingBox().getMax()) << k.change;
    }
}

// Some changes below a unit leave the boxes above them as they were (an option such as hidden, a
// matrix set outright); the update's setting of the first child's size drops the boxes of the
// scaler's ancestors, and they are made again with those changes in, as a tree built with them
// makes them: the boxes the frame's passes read after the update, and with them the game's
// course, depend on it. The tree: a unit, a mount on it, and on the mount the scaler and a second
// child.
TEST(oxCScalerBounds, AnUpdateHasTheAncestorsBoxesMadeAgainWithChangesThatLeftThemKept) {
    // Neither of these changes drops the boxes above by itself, so a difference between the two
    // trees would show that the update did not have them made again.
    const struct {
        const char* change;
        void (*apply)(oxCScaler& scaler, FrameNode& second);
    } cases[] = {
        {"scaler hidden", [](oxCScaler& s, FrameNode&) { s.setOption(OX_NODE_HIDDEN); }},
        {"second child placed by its matrix",
         [](oxCScaler&, FrameNode& second) {
             // Placed by its matrix at y = 6, the second child reaches y = 7, well outside the
             // boxes that were made before.
             oxCMatrix4d m;
             m.translation(oxCVector3d(0.0f, 6.0f, 0.0f));
             second.setMatrix(m);
         }},
    };
    // The unit is a member and the other nodes are made with new and handed to the tree, which
    // then owns them. The pointers are kept only to reach the nodes.
    struct Unit {
        FrameNode unit{OX_NODE_TYPE_OBJECT, "unit"};
        FrameNode* mount = new FrameNode(OX_NODE_TYPE_DUMMY, "mount");
        oxCScaler* scaler = new oxCScaler;
        FrameNode* second = new FrameNode(OX_NODE_TYPE_OBJECT, "second");
        Unit() {
            unit.setOwnBox(oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
            // Off the origin, so that the world box and the local box differ and each has to be
            // right by itself.
            unit.setTranslation(oxCVector3d(10.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
            unit.addChild(mount);
            blast(*scaler);
            mount->addChild(scaler);
            second->setOwnBox(oxCBox3d(-1, -1, -1, 1, 1, 1));
            mount->addChild(second);
        }
    };
    for (const auto& k : cases) {
        Unit warm, fresh;
        holdAt(*warm.scaler, 0.25f);
        warm.scaler->update();
        // Makes the boxes of the whole warm tree before the change. The fresh tree has none until
        // its update is done.
        warm.unit.getGlobalBoundingBox(false);
        k.apply(*warm.scaler, *warm.second);
        k.apply(*fresh.scaler, *fresh.second);
        holdAt(*warm.scaler, 0.75f);
        warm.scaler->update();
        holdAt(*fresh.scaler, 0.75f);
        fresh.scaler->update();
        EXPECT_EQ(warm.unit.getBoundingBox().getMin(), fresh.unit.getBoundingBox().getMin())
            << k.change;
        EXPECT_EQ(warm.unit.getBoundingBox().getMax(), fresh.unit.getBoundingBox().getMax())
            << k.change;
        // The world boxes are compared too, since a local box can be renewed while the one in
        // world coordinates stays old.
        const oxCBox3d warmWorld = warm.unit.getGlobalBoundingBox(false);
        const oxCBox3d freshWorld = fresh.unit.getGlobalBoundingBox(false);
        EXPECT_EQ(warmWorld.getMin(), freshWorld.getMin()) << k.change;
        EXPECT_EQ(warmWorld.getMax(), freshWorld.getMax()) << k.change;
        EXPECT_EQ(warm.mount->getBoundingBox().getMax(), fresh.mount->getBoundingBox().getMax())
            << k.change;
    }
}

// ---- colour rings -------------------------------------------------------------------------------

class ScalerDrawing : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        material = std::make_unique<oxCMaterial>();
    }
    // Meshes and materials go before the render context that holds their device objects.
    void TearDown() override {
        mesh.reset();
        material.reset();
        DrawTest::TearDown();
    }
    // An object with a disc part: a centre and rings of 8 points.
    oxCObject* discObject(oxCScaler& s, int rings) {
        // The object only points to the mesh and the material, so the scaler has to go before
        // either is replaced or deleted. The tests keep their scaler as a local variable, which
        // ends before TearDown().
        mesh.reset(oxCMeshBuilder::disc(1.0f, rings, 8));
        auto* object = new oxCObject;
        object->addPart(mesh.get(), material.get());
        s.addChild(object);
        return object;
    }
    // The cast is unchecked: it relies on the mesh having been made with the recording context of
    // the fixture, and on discObject() having been called.
    oxtest::RecordingMesh* deviceMesh() {
        return static_cast<oxtest::RecordingMesh*>(mesh->getDeviceMesh());
    }
    std::unique_ptr<oxCMesh> mesh;
    std::unique_ptr<oxCMaterial> material;
};

// In the second half the colours run from middle to end and the start colours have no part in
// them. The inner blue goes from 0 to 255, and its half, 127.5, is cut to 127.
TEST_F(ScalerDrawing, RingsColourTheInnerAndOuterVerticesByTheStagePair) {
    oxCScaler s;
    discObject(s, 2);
    s.setFlag(OX_SCALER_COLOUR);
    s.setStartInnerColour(oxCColour(0, 0, 0, 255));
    s.setMidInnerColour(oxCColour(200, 100, 0, 255));
    s.setEndInnerColour(oxCColour(200, 100, 255, 255));
    s.setStartOuterColour(oxCColour(10, 10, 10, 255));
    s.setMidOuterColour(oxCColour(10, 250, 10, 255));
    s.setEndOuterColour(oxCColour(10, 250, 250, 255));
    holdAt(s, 0.75f); // half way from the middle to the end
    s.update();
    const auto& v = deviceMesh()->vertices();
    // One centre and two rings of 8 points, in this order, so indices 0 to 8 are inner and 9 to 16
    // are outer.
    ASSERT_EQ(v.size(), 17u);
    // The centre and the inner ring (d^2 = 0 and 0.25, below (0 + 1) / 2) are inner.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(v[i].red, 200) << i;
        EXPECT_EQ(v[i].blue, 127) << i;
    }
    for (size_t i = 9; i < 17; ++i) {
        EXPECT_EQ(v[i].green, 250) << i;
        EXPECT_EQ(v[i].blue, 129) << i;
    }
    EXPECT_EQ(v[0].alpha, 255) << "opaque without the fade bit";
}

// The dividing line is half way between the smallest and the largest squared distance. Here each
// point is at 2 * 2 = 4, up to rounding, so there is no inner ring and the whole mesh counts as
// outer.
TEST_F(ScalerDrawing, VerticesAllAtOneDistanceTakeTheOuterColour) {
    oxCMesh ring;
    ring.getDeviceMesh()->create(0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        oxCVertex v;
        const float a = oxDegToRad(60.0f * float(i));
        v.setCoords(oxCVector3d(2.0f * std::cos(a), 0.0f, 2.0f * std::sin(a)));
        ring.getDeviceMesh()->addVertex(v);
    }
    // Called without a scaler or an update, on a mesh built by hand. The alpha of 40 shows that
    // the outer colour's alpha is written along with its red, green and blue.
    oxCScaler::colourRings(ring.getDeviceMesh(), oxCColour(255, 0, 0, 255),
                           oxCColour(0, 0, 255, 40));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ring.getDeviceMesh()->getColour(i).getBlue(), 255) << i;
        EXPECT_EQ(ring.getDeviceMesh()->getAlpha(i), 40.0f) << i;
    }
}

// The opacity is held to the range 0 to 1 before it becomes a byte: 2 gives 255 instead of
// wrapping round, -1 gives 0, and 0.5 gives 127.5, cut to 127.
TEST_F(ScalerDrawing, TheRingAlphaIsTheOpacityHeldTo255) {
    const struct {
        float opacity;
        int alpha;
    } cases[] = {{2.0f, 255}, {-1.0f, 0}, {0.5f, 127}};
    for (const auto& k : cases) {
        // Made anew for each case, so that the object of the last case is gone before discObject()
        // replaces the mesh it points to.
        oxCScaler s;
        discObject(s, 2);
        s.setFlag(OX_SCALER_FADE);
        s.setFlag(OX_SCALER_COLOUR);
        s.setStartOpacity(k.opacity);
        // At position 0 only the start opacity counts, so the two other stages can keep their
        // defaults.
        holdAt(s, 0.0f);
        s.update();
        for (const auto& v : deviceMesh()->vertices())
            EXPECT_EQ(v.alpha, k.alpha) << k.opacity;
    }
}

TEST_F(ScalerDrawing, AFinishedFadingScalerDrawsNothing) {
    oxCScaler s;
    auto* child = new OpacityProbe;
    child->setOwnBox(oxCBox3d(-1, -1, -1, 1, 1, 1));
    s.addChild(child);
    s.setTranslation(oxCVector3d(0.0f, 0.0f, 20.0f), OX_TRANSFORM_SET);
    s.setFlag(OX_SCALER_FADE);
    s.setDuration(1.0f);
    s.setMode(oxANIMATOR_PLAYONCE);
    oxCAnimator::setTime(0.5f, false);
    s.update();
    draw(&s);
    EXPECT_EQ(child->renders, 1);
    EXPECT_TRUE(child->drawnWithOpacity);
    EXPECT_FALSE(child->getOption(OX_NODE_OPACITY_OVERRIDE)) << "for the draw only";
    // Time 2 is past the duration of 1, and it is the update that turns play-once into finished;
    // the draw only looks at the mode.
    oxCAnimator::setTime(2.0f, false);
    s.update();
    ASSERT_EQ(s.getMode(), oxANIMATOR_FINISHED);
    rc->log().clear();
    draw(&s);
    EXPECT_EQ(child->renders, 1);
    const std::vector<std::string> only = {"pushState", "popState"}; // the draw helper's own
    EXPECT_EQ(rc->log().ops(), only) << rc->log().dump();
    // Being finished is not enough to skip the draw: the fade bit is needed as well, so without it
    // the child is drawn a second time.
    s.clearFlag(OX_SCALER_FADE);
    draw(&s);
    EXPECT_EQ(child->renders, 2) << "a finished scaler without fading still draws";
}

// ---- block --------------------------------------------------------------------------------------

class ScalerScript : public ScriptTest {};

TEST_F(ScalerScript, TheScalerBlockRoundTripsWithItsMiddleValues) {
    oxCScaler s;
    blast(s);
    s.setStartInnerColour(oxCColour(1, 2, 3, 255));
    s.setEndOuterColour(oxCColour(250, 240, 230, 255));
    s.setFlag(OX_SCALER_SMOOTH);
    s.setFlag(OX_SCALER_COLOUR);
    s.setFlag(OX_SCALER_FADE);
    // The child is there only for other tests and is taken out, so that the block holds the
    // scaler's values alone. It must be unlinked before it is deleted, which also lets the loop
    // move on to the next child.
    while (oxCNode* c = s.getFirstChild()) {
        c->unlink();
        delete c;
    }
    std::string first, last;
    auto r = roundTrip(&s, OX_NODE_TYPE_SCALER, oxID_SCALER, &first, &last);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(first, last);
    auto* b = static_cast<oxCScaler*>(r.get());
    // An average taken on reading would give y = 0.5 here, and an opacity of 0.125 below.
    EXPECT_EQ(b->getMiddleScale(), oxCVector3d(3.0f, 2.0f, 1.0f)) << "not the average";
    EXPECT_EQ(b->getMiddleOpacity(), 1.0f);
    EXPECT_EQ(b->getEndScale(), s.getEndScale());
    EXPECT_EQ(b->getEndOpacity(), 0.25f);
    EXPECT_EQ(b->getStartInnerColour(), oxCColour(1, 2, 3, 255));
    EXPECT_EQ(b->getEndOuterColour(), oxCColour(250, 240, 230, 255));
    // Never set in this test, so the default has to come back unchanged.
    EXPECT_EQ(b->getMidOuterColour(), oxCColour(255, 255, 0, 255));
    EXPECT_TRUE(b->getFlag(OX_SCALER_SMOOTH));
    EXPECT_TRUE(b->getFlag(OX_SCALER_FADE));
    EXPECT_TRUE(b->getFlag(OX_SCALER_COLOUR));
}

// With no middle in the text, reading takes the mean of start and end: (1 + 3) / 2 = 2 for x and
// (1.0 + 0.5) / 2 = 0.75 for the opacity. The end scale is written under the word maxposition.
TEST_F(ScalerScript, ABlockWithoutMiddleValuesGetsTheAverages) {
    oxtest::writeBytes("s.oxs", "scaler (\n\tstartscale(1.0 2.0 3.0)\n\tmaxposition(3.0 4.0 5.0)\n"
                                "\topacity(1.0 0.5)\n)\n");
    auto r = readNode("s.oxs", OX_NODE_TYPE_SCALER, oxID_SCALER);
    ASSERT_NE(r, nullptr);
    auto* s = static_cast<oxCScaler*>(r.get());
    EXPECT_EQ(s->getMiddleScale(), oxCVector3d(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(s->getMiddleOpacity(), 0.75f);
    const struct {
        const char* text;
        oxScriptError error;
    } cases[] = {
        {"scaler (\n\toption(camera)\n)\n", oxSCRIPTERROR_VALUE},
        {"scaler (\n\tradius(1.0)\n)\n", oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        // Reset for each text, so that an error left from the case before cannot pass for this
        // one.
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", OX_NODE_TYPE_SCALER, oxID_SCALER, nullptr, &error), nullptr);
        EXPECT_EQ(error, k.error) << k.text;
    }
}

} // namespace
