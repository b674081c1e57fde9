// Group, instance, dummy, array and switch nodes: boxes, drawing and updating through the
// recording context, the choice of the shown child, and the factory.
#include "framenodes.h"
#include "oxanimator.h"
#include "oxarray.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxinstance.h"
#include "oxmesh.h"
#include "oxscene.h"
#include "oxswitch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using oxtest::ActiveContextTest;
using oxtest::frameEvents;
using oxtest::FrameNode;

namespace {

// Notes the world translation it is drawn with.
class Probe : public FrameNode {
  public:
    // The box reaches 1 unit to each side of the origin, so the boxes expected in the tests are
    // the probe's place plus or minus 1.
    explicit Probe(const char* n) : FrameNode(OX_NODE_TYPE_GROUP, n) {
        setOwnBox(oxCBox3d(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    }
    // The world translation is read before the base class renders, so it is the matrix as the
    // caller left it. Without a viewport nothing is noted, and the size of the list then no longer
    // counts the renders.
    void render(oxCRenderContext* ctx) override {
        if (oxCViewport* v = ctx->getViewport(-1))
            drawnAt.push_back(v->getWorldMatrix()->getTranslation());
        FrameNode::render(ctx);
    }
    // One entry per render, in drawing order. The probe never empties it, so a test that renders
    // more than once must clear it between passes.
    std::vector<oxCVector3d> drawnAt;
};

class SimpleNodes : public ActiveContextTest {
  protected:
    // The base setup comes first because the later steps work on its viewport and rc. The world
    // matrix starts from identity, so the translations a probe notes come from the nodes under
    // test alone.
    void SetUp() override {
        ActiveContextTest::SetUp();
        viewport->resetWorldMatrix();
        // Far enough along +z that every test's nodes are in view.
        placeEye(oxtest::translationMatrix(0.0f, 0.0f, -50.0f));
        // With the eye at z = -50, a node at z = 7 lies 57 units away, well between the near limit
        // of 1 and the far limit of 255.
        rc->setClipping(1, 255);
    }
};

// Keeps the drawing order, so comparing the result with a list of cells checks the order in which
// they were drawn as well as their places.
std::vector<float> xs(const std::vector<oxCVector3d>& at) {
    std::vector<float> out;
    for (const oxCVector3d& v : at)
        out.push_back(v.x);
    return out;
}

} // namespace

TEST(SimpleNodeFactory, MakesEachTypeWithItsTypeString) {
    const struct {
        oxNodeType type;
        const char* text;
        // Expected both of isAnimated() and of having an animator: the two answers must agree for
        // each type, and among these only the switch has one.
        bool animated;
    } cases[] = {{OX_NODE_TYPE_ARRAY, "array", false},
                 {OX_NODE_TYPE_GROUP, "group", false},
                 {OX_NODE_TYPE_INSTANCE, "instance", false},
                 {OX_NODE_TYPE_SWITCH, "switch", true},
                 {OX_NODE_TYPE_DUMMY, "dummy", false}};
    for (const auto& c : cases) {
        std::unique_ptr<oxCNode> n(oxCNode::createNode(c.type));
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_EQ(n->getNodeType(), c.type);
        EXPECT_STREQ(n->getTypeString(), c.text);
        EXPECT_EQ(n->isAnimated(), c.animated) << c.text;
        EXPECT_EQ(n->getAnimator() != nullptr, c.animated) << c.text;
    }
}

// ---- group, instance, dummy ---------------------------------------------------------------------

TEST_F(SimpleNodes, GroupBoxIsItsChildrenBoxWithoutPlanes) {
    oxCGroup group;
    auto* plane = new FrameNode(OX_NODE_TYPE_PLANE, "water");
    plane->setOwnBox(oxCBox3d(-5, -5, -5, 5, 5, 5));
    group.addChild(plane);
    // The plane's own box is 10 units wide, yet the group stays empty: a plane child adds nothing
    // to it.
    EXPECT_TRUE(group.getBoundingBox().isEmpty());

    auto* probe = new Probe("a");
    probe->setTranslation(oxCVector3d(3, 0, 0), OX_TRANSFORM_SET);
    group.addChild(probe);
    // The probe at x = 3 gives 2 to 4. The plane would have widened this to at least -5 to 5. The
    // box was already asked for while empty, so linking the probe must also make the group work it
    // out again.
    const oxCBox3d b = group.getBoundingBox();
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b.getMin(), oxCVector3d(2, -1, -1));
    EXPECT_EQ(b.getMax(), oxCVector3d(4, 1, 1));
}

TEST_F(SimpleNodes, HiddenGroupNeitherDrawsNorUpdatesButHiddenInstanceDraws) {
    const struct {
        oxNodeType type;
        bool drawn;
        bool updated;
    } cases[] = {{OX_NODE_TYPE_GROUP, false, false}, {OX_NODE_TYPE_INSTANCE, true, true}};
    for (const auto& c : cases) {
        std::unique_ptr<oxCNode> n(oxCNode::createNode(c.type));
        n->addChild(new Probe("child"));
        n->setOption(OX_NODE_HIDDEN);
        // The event list is shared by all nodes and tests, so the previous case's events have to
        // go first.
        frameEvents().clear();
        n->update();
        n->render(rc);
        // The update event stands first because update() is called before render() below.
        const std::vector<std::string> expected =
            c.drawn ? std::vector<std::string>{"update child", "render child"}
                    : std::vector<std::string>{};
        EXPECT_EQ(frameEvents(), expected) << n->getTypeString();
        // Shown, both draw their child once, moved by their own translation.
        n->clearOption(OX_NODE_HIDDEN);
        n->setTranslation(oxCVector3d(0, 0, 7), OX_TRANSFORM_SET);
        // Back to identity, so that the 7 units found below can only come from this node's
        // translation.
        viewport->resetWorldMatrix();
        auto* child = static_cast<Probe*>(n->getFirstChild());
        // The hidden instance has already drawn its child once, so the record is emptied to count
        // the next render alone.
        child->drawnAt.clear();
        n->render(rc);
        ASSERT_EQ(child->drawnAt.size(), 1u);
        EXPECT_EQ(child->drawnAt[0], oxCVector3d(0, 0, 7));
    }
}

TEST_F(SimpleNodes, DummyMarkerDrawnUnlessInvisible) {
    // The marker mesh is shared by all dummies. It must exist before the first render here, and it
    // is destroyed at the end so that later tests don't find it.
    oxCDummy::createDummyMeshes();
    ASSERT_NE(oxCDummy::getDummyMesh(), nullptr);
    const struct {
        bool invisible;
        bool child;
        size_t markers;
        size_t childRenders;
        // Number of multiplyWorldMatrix calls in the log. A dummy with neither marker nor child
        // must not touch the world matrix, while an invisible one with a child still has to apply
        // its transform for that child.
        size_t worldChanges;
    } cases[] = {
        {false, false, 1, 0, 1},
        {true, false, 0, 0, 0}, // does nothing at all
        {true, true, 0, 1, 2},  // the dummy's and the child's
        {false, true, 1, 1, 2},
    };
    for (const auto& c : cases) {
        oxCDummy dummy;
        if (c.invisible)
            dummy.setFlag(OX_DUMMY_INVISIBLE);
        Probe* child = nullptr;
        if (c.child)
            dummy.addChild(child = new Probe("c"));
        // The log gathers calls across cases, and the counts below are for one render only.
        rc->log().clear();
        dummy.render(rc);
        size_t markers = 0;
        // Only draws whose first pointer is the marker mesh are counted, so a mesh drawn by
        // anything else can't pass for a marker.
        for (const oxtest::Call* call : rc->log().all("drawMesh"))
            if (!call->pointers.empty() && call->pointers[0] == oxCDummy::getDummyMesh())
                ++markers;
        EXPECT_EQ(markers, c.markers) << c.invisible << c.child;
        EXPECT_EQ(child ? child->drawnAt.size() : 0u, c.childRenders);
        EXPECT_EQ(rc->log().count("multiplyWorldMatrix"), c.worldChanges);
    }
    oxCDummy::destroyDummyMeshes();
    EXPECT_EQ(oxCDummy::getDummyMesh(), nullptr);
}

TEST_F(SimpleNodes, DummyToggleTwiceRestoresItsBox) {
    oxCDummy::createDummyMeshes();
    oxCGroup parent;
    auto* dummy = new oxCDummy;
    parent.addChild(dummy);
    // A copy, taken while the marker is visible, to compare with after the second toggle.
    const oxCBox3d shown = dummy->getOwnBoundingBox();
    ASSERT_FALSE(shown.isEmpty()); // the marker's box
    // Asking for the parent's box now means that the toggle below has to replace a box already
    // worked out, not just lead to a first one.
    EXPECT_FALSE(parent.getBoundingBox().isEmpty());

    dummy->toggleFlag(OX_DUMMY_INVISIBLE);
    EXPECT_TRUE(dummy->getFlag(OX_DUMMY_INVISIBLE));
    EXPECT_TRUE(dummy->getOwnBoundingBox().isEmpty());
    // The parent's box was made again: only the dummy's origin is left of it.
    EXPECT_EQ(parent.getBoundingBox().getSize(), oxCVector3d(0, 0, 0));

    dummy->toggleFlag(OX_DUMMY_INVISIBLE);
    EXPECT_FALSE(dummy->getFlag(OX_DUMMY_INVISIBLE));
    EXPECT_EQ(dummy->getOwnBoundingBox().getMin(), shown.getMin());
    EXPECT_EQ(dummy->getOwnBoundingBox().getMax(), shown.getMax());
    EXPECT_EQ(parent.getBoundingBox().getSize(), shown.getSize());
    oxCDummy::destroyDummyMeshes();
}

// ---- array -------------------------------------------------------------------------------------

TEST_F(SimpleNodes, ArrayDrawsEveryCellAndBoxesCoverThem) {
    // Cell i stands at i * 2 along x: 0, 2 and 4. Centring moves the row back by half its length,
    // (3 - 1) * 2 / 2 = 2, giving -2, 0 and 2. The probe's 1 unit on each side then makes the box
    // -1 to 5, or -3 to 3.
    const struct {
        bool centred;
        std::vector<float> cells;
        float minX, maxX;
    } cases[] = {{false, {0, 2, 4}, -1, 5}, {true, {-2, 0, 2}, -3, 3}};
    for (const auto& c : cases) {
        oxCArray array;
        array.setDimensions(3, 1, 1);
        array.setSpacing(oxCVector3d(2, 0, 0));
        if (c.centred)
            array.setFlag(OX_ARRAY_CENTRED);
        auto* probe = new Probe("post");
        array.addChild(probe);
        viewport->resetWorldMatrix();
        // Noted before the render, so that any state pushed for a cell and not popped shows as a
        // difference afterwards.
        const int depth = rc->stateDepth();
        array.render(rc);
        EXPECT_EQ(rc->stateDepth(), depth);
        EXPECT_EQ(xs(probe->drawnAt), c.cells) << c.centred;
        oxCMatrix4d identity;
        identity.identity();
        EXPECT_EQ(*viewport->getWorldMatrix(), identity) << "world matrix put back";
        const oxCBox3d b = array.getBoundingBox();
        EXPECT_EQ(b.getMinX(), c.minX);
        EXPECT_EQ(b.getMaxX(), c.maxX);
        // There is a single cell along y and z, so the box keeps the probe's own extent there.
        EXPECT_EQ(b.getMinY(), -1.0f);
        EXPECT_EQ(b.getMaxZ(), 1.0f);
    }
}

TEST_F(SimpleNodes, ArrayInsideGroupLeavesTheGroupsTransformToTheNextChild) {
    oxCGroup group;
    group.setTranslation(oxCVector3d(0, 5, 0), OX_TRANSFORM_SET);
    auto* array = new oxCArray;
    array->setDimensions(2, 2, 1);
    array->setSpacing(oxCVector3d(3, 3, 0));
    array->setTranslation(oxCVector3d(10, 0, 0), OX_TRANSFORM_SET);
    array->addChild(new Probe("cell"));
    group.addChild(array);
    auto* after = new Probe("after");
    group.addChild(after);
    group.render(rc);
    auto* cell = static_cast<Probe*>(array->getFirstChild());
    // 2 * 2 * 1 cells, all drawn by the one child node.
    EXPECT_EQ(cell->drawnAt.size(), 4u);
    ASSERT_EQ(after->drawnAt.size(), 1u);
    // Only the group's 5 units remain: neither the array's 10 along x nor the 3 of a cell offset
    // may reach the sibling drawn after it.
    EXPECT_EQ(after->drawnAt[0], oxCVector3d(0, 5, 0));
}

TEST(SimpleArray, DimensionsBelowOneBecomeOneAndEmptyArrayHasEmptyBox) {
    oxCArray array;
    // 0 and -3 are raised to 1, while the valid 2 is kept.
    array.setDimensions(0, -3, 2);
    int x = 0, y = 0, z = 0;
    array.getDimensions(&x, &y, &z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 2);
    array.setSpacing(oxCVector3d(4, 4, 4));
    // Two layers spaced 4 apart would have an extent, but with no child there is nothing to
    // repeat, so the box stays empty.
    EXPECT_TRUE(array.getBoundingBox().isEmpty());
}

// ---- switch -------------------------------------------------------------------------------------

namespace {

// Reads the hidden option of each direct child in link order; true means not hidden. It doesn't
// render, so it shows what the switch has set and not what was drawn.
std::vector<bool> shown(oxCNode& parent) {
    std::vector<bool> out;
    for (oxCNode* c = parent.getFirstChild(); c; c = c->getNext())
        out.push_back(!c->getOption(OX_NODE_HIDDEN));
    return out;
}

// The children are linked without any selection being made, so a test must call setSelection()
// itself if it needs exactly one child shown at the start.
oxCSwitch* switchWith(oxCNode& parent, int children) {
    auto* s = new oxCSwitch;
    parent.addChild(s);
    for (int i = 0; i < children; ++i)
        s->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "level"));
    return s;
}

} // namespace

// The range of each level ends at twice the distance of the one before: with scale 10 the three
// children cover 0 to 10, 10 to 20 and 20 to 40. A limit belongs to the farther level, so 10 gives
// child 1 and 40 gives none. A scale of 0 leaves no range, and nothing is selected even at
// distance 0.
TEST(SimpleSwitch, LevelOfDetailByDistanceToTheCamera) {
    const struct {
        float scale;
        float distance;
        int selection;
    } cases[] = {{10, 0, 0},  {10, 9.9f, 0}, {10, 10, 1},   {10, 19.9f, 1}, {10, 20, 2},
                 {10, 39, 2}, {10, 40, -1},  {10, 500, -1}, {0, 0, -1},     {0, 5, -1}};
    for (const auto& c : cases) {
        oxCScene scene;
        auto* camera = new oxCCamera;
        scene.addChild(camera);
        scene.selectCamera(camera);
        oxCSwitch* s = switchWith(scene, 3);
        s->setSelection(0); // as reading a scene leaves it
        s->setType(OX_SWITCH_LOD);
        s->setLodScale(c.scale);
        // The camera isn't moved, so the switch's z is its distance from it.
        s->setTranslation(oxCVector3d(0, 0, c.distance), OX_TRANSFORM_SET);
        s->update();
        EXPECT_EQ(s->getSelection(), c.selection) << c.scale << " at " << c.distance;
        std::vector<bool> expected(3, false);
        if (c.selection >= 0)
            expected[size_t(c.selection)] = true;
        EXPECT_EQ(shown(*s), expected) << c.scale << " at " << c.distance;
    }
}

TEST(SimpleSwitch, LevelOfDetailWithoutCameraHidesAll) {
    oxCScene scene;
    oxCSwitch* s = switchWith(scene, 2);
    // Must come before setType(), as a level-of-detail switch doesn't take a selection. Child 1 is
    // shown at first, so the update has something to hide.
    s->setSelection(1);
    s->setType(OX_SWITCH_LOD);
    s->setLodScale(10);
    s->update();
    EXPECT_EQ(s->getSelection(), -1);
    // Unlike setSelection(-1) on a manual switch, which leaves the children as they are, finding
    // no level hides them all.
    EXPECT_EQ(shown(*s), (std::vector<bool>{false, false}));
}

// Each of the four children gets a quarter of the run: 0.3 falls in the second quarter, child 1,
// and 0.8 in the last, child 3. A position on a limit stays with the earlier child, so 0.5 still
// gives child 1, and 1.0 gives the last child without wrapping to the first.
TEST(SimpleSwitch, AnimatedSwitchSharesTheRunBetweenItsChildren) {
    const struct {
        float t;
        int child;
    } cases[] = {{0.0f, 0}, {0.2f, 0}, {0.3f, 1}, {0.5f, 1}, {0.8f, 3}, {1.0f, 3}};
    for (const auto& c : cases) {
        oxCGroup root;
        oxCSwitch* s = switchWith(root, 4);
        s->setSelection(0); // as reading a scene leaves it
        s->setType(OX_SWITCH_ANIMATED);
        // With a run of 1 the phases in the table can be read directly as fractions of it.
        s->setDuration(1.0f);
        s->setMode(oxANIMATOR_ORIGIN); // held at the phase: the position is the phase
        s->setPhase(c.t);
        s->update();
        EXPECT_EQ(s->getSelection(), c.child) << c.t;
        std::vector<bool> expected(4, false);
        expected[size_t(c.child)] = true;
        EXPECT_EQ(shown(*s), expected) << c.t;
    }
}

TEST(SimpleSwitch, SetSelectionClampsAndOnlyManualSwitchesTakeIt) {
    oxCGroup root;
    oxCSwitch* s = switchWith(root, 3);
    // Past the end: with three children 7 becomes 2, the last index.
    s->setSelection(7);
    EXPECT_EQ(s->getSelection(), 2);
    EXPECT_EQ(shown(*s), (std::vector<bool>{false, false, true}));
    // Applied again even when unchanged: a child shown by hand is hidden once more.
    s->getChild(0)->clearOption(OX_NODE_HIDDEN);
    s->setSelection(2);
    EXPECT_EQ(shown(*s), (std::vector<bool>{false, false, true}));
    // -1 touches no child.
    s->setSelection(-5);
    EXPECT_EQ(s->getSelection(), -1);
    EXPECT_EQ(shown(*s), (std::vector<bool>{false, false, true}));

    oxCSwitch* lod = switchWith(root, 3);
    lod->setType(OX_SWITCH_LOD);
    lod->setSelection(7);
    // A manual switch would clamp 7 to 2 and hide the other children; here the selection reads 0
    // and no child has been hidden.
    EXPECT_EQ(lod->getSelection(), 0);
    EXPECT_EQ(shown(*lod), (std::vector<bool>{true, true, true}));
}

TEST(SimpleSwitch, ManualUpdateAppliesOnlyWhenClampingChangesTheSelection) {
    oxCGroup root;
    oxCSwitch* s = switchWith(root, 3);
    s->setSelection(2);
    s->getChild(0)->clearOption(OX_NODE_HIDDEN); // a steady switch leaves its children alone
    s->update();
    // Child 0 stays visible beside the selected child 2: the selection was already in range, so
    // update() had nothing to apply.
    EXPECT_EQ(shown(*s), (std::vector<bool>{true, false, true}));
    // Its shown child leaves: the selection falls back to the last child and is applied.
    oxCNode* last = s->getChild(2);
    // Unlinking leaves two children, so the selection of 2 is now out of range. The node is then
    // the test's own to delete.
    last->unlink();
    delete last;
    s->update();
    EXPECT_EQ(s->getSelection(), 1);
    // Clamping 2 to 1 changed the selection, so it is applied to every child: child 1 is shown,
    // and child 0, made visible by hand above, is hidden again.
    EXPECT_EQ(shown(*s), (std::vector<bool>{false, true}));
}

TEST(SimpleSwitch, SwitchWithoutChildrenSelectsNone) {
    oxCSwitch s;
    EXPECT_EQ(s.getSelection(), -1);
    // Clamping to the last child must cope with there being none: the selection stays -1 and
    // doesn't become 0.
    s.update();
    EXPECT_EQ(s.getSelection(), -1);
}
