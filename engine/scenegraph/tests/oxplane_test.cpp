// Plane and selection-box nodes: the plane equation, a departing plane released by the nodes
// that named it, the markers they draw, edge highlighting, sizes and bounds, and both blocks.
#include "objecttest.h"
#include "oxfile.h"
#include "oxkeywordids.h"
#include "oxkeywords.h"
#include "oxplane.h"
#include "oxscript.h"
#include "oxselectionbox.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using oxtest::SceneObjectTest;

namespace {

// Checks plane and selection-box nodes in three settings: bare nodes on the stack, nodes linked
// into a fixture scene and rendered into a recorded call log, and nodes sent through a script
// file. Nodes added to a scene are left to it, except a plane that is unlinked, which the test
// then deletes itself. The script tests share one path: roundTrip writes a node to node.oxs and
// hands over to readBack, which checks the opening keyword, lets the node read its own block and
// keeps the script's error code for the test to compare.
TEST(Plane, TheEquationFacesTheNodesDirection) {
    oxCPlane plane;
    plane.setTranslation(oxCVector3d(0, 5, 0), OX_TRANSFORM_SET);
    plane.setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    // The equation cases below rest on this turn: a rotation of -90 about x must point the node
    // along +y.
    ASSERT_NEAR(plane.getDirection().y, 1.0f, 1e-5f);
    const struct {
        bool reversed;
        float y, d;
    } cases[] = {{false, 1.0f, 5.0f}, {true, -1.0f, -5.0f}};
    for (const auto& c : cases) {
        // The fourth component is the direction times the position: at y = 5 facing +y it is 1 * 5
        // = 5. Reversing negates the normal and the distance together, giving -1 and -5.
        const oxCVector4d e = plane.getPlaneEquation(c.reversed);
        EXPECT_NEAR(e.x, 0.0f, 1e-5f);
        EXPECT_NEAR(e.y, c.y, 1e-5f);
        EXPECT_NEAR(e.z, 0.0f, 1e-5f);
        EXPECT_NEAR(e.w, c.d, 1e-4f);
    }
}

class PlaneNodes : public SceneObjectTest {};

TEST_F(PlaneNodes, AnUnlinkedPlaneIsNoLongerAnyNodesClippingPlane) {
    auto* plane = static_cast<oxCPlane*>(oxCNode::createNode(OX_NODE_TYPE_PLANE));
    ASSERT_NE(plane, nullptr);
    plane->rename(oxCName("cut"));
    scene.addChild(plane);
    auto* other = new oxCPlane;
    other->rename(oxCName("other"));
    scene.addChild(other);
    oxCObject* a = object(&scene, "a", oxCVector3d());
    oxCObject* b = object(a, "b", oxCVector3d());
    oxCObject* c = object(&scene, "c", oxCVector3d());
    a->setClippingPlane(oxCName("cut"));
    ASSERT_EQ(a->getClippingPlane(), plane) << "cached before the plane leaves";
    b->setClippingPlane(oxCName("cut")); // named, not yet looked up
    c->setClippingPlane(oxCName("other"));
    // Counted while both planes are linked, so that the drop of one further down can come from
    // "cut" alone.
    const int names = scene.getNodeNames().getCount();

    // Unlinking has to reach a, which holds the plane already found, and b, which holds just the
    // name and sits one level deeper. The object that names "other" must stay as it was.
    plane->unlink();
    EXPECT_TRUE(a->getClippingPlaneName().isEmpty());
    EXPECT_TRUE(b->getClippingPlaneName().isEmpty());
    // If the found plane were kept here, a would hold a pointer to the node that is deleted at the
    // end of the test.
    EXPECT_EQ(a->getClippingPlane(), nullptr);
    EXPECT_EQ(c->getClippingPlaneName(), oxCName("other"));
    EXPECT_EQ(c->getClippingPlane(), other);
    EXPECT_EQ(scene.getNodeNames().getCount(), names - 1) << "its name left the scene";
    EXPECT_EQ(plane->getScene(), nullptr);
    // An unlinked node belongs to no scene, so nothing else would delete it.
    delete plane;
}

TEST_F(PlaneNodes, AClippingPlaneNameThatNamesAnotherKindOfNodeGivesNoPlane) {
    oxCObject* a = object(&scene, "a", oxCVector3d());
    object(&scene, "notaplane", oxCVector3d());
    a->setClippingPlane(oxCName("notaplane"));
    // The name does belong to a node of the scene, so the null comes from that node's type and not
    // from a failed look-up.
    EXPECT_EQ(a->getClippingPlane(), nullptr);
}

TEST_F(PlaneNodes, APlaneDrawsItsMarkerUnlessInvisible) {
    auto* plane = new oxCPlane;
    scene.addChild(plane);
    plane->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    plane->render(rc);
    const size_t lines = rc->log().count("drawLine3d");
    EXPECT_GE(lines, 4u) << "the rectangle and the arrow";
    const oxtest::Call* line = rc->log().first("drawLine3d");
    ASSERT_NE(line, nullptr);
    // The marker is drawn under the node's own world matrix, here its translation of 10 along z.
    EXPECT_EQ(line->world, oxtest::translationMatrix(0, 0, 10));
    EXPECT_EQ(rc->log().last("setClipping")->args, "1,255");

    plane->setFlag(OX_PLANE_INVISIBLE);
    viewport->resetWorldMatrix();
    // Cleared last before the second render, so that an empty log speaks for that render alone.
    rc->log().clear();
    plane->render(rc);
    EXPECT_TRUE(rc->log().empty()) << "an invisible plane without children does nothing";
}

TEST(SelectionBox, SizesAreStoredWithoutSignAndMakeTheBounds) {
    oxCSelectionBox box;
    // The sign is dropped per component: (-2, 3, -4) is kept as (2, 3, 4), which keeps the box's
    // minimum below its maximum.
    box.setSize(oxCVector3d(-2, 3, -4));
    EXPECT_EQ(box.getSize(), oxCVector3d(2, 3, 4));
    EXPECT_EQ(box.getOwnBoundingBox().getMin(), oxCVector3d(0, 0, 0));
    EXPECT_EQ(box.getOwnBoundingBox().getMax(), oxCVector3d(2, 3, 4));
    // The bounds follow the flag without another setSize: half of each size goes to either side of
    // the origin, so 3 becomes -1.5 to 1.5.
    box.setFlag(OX_SELECTIONBOX_CENTRED);
    EXPECT_EQ(box.getOwnBoundingBox().getMin(), oxCVector3d(-1, -1.5f, -2));
    EXPECT_EQ(box.getOwnBoundingBox().getMax(), oxCVector3d(1, 1.5f, 2));
}

TEST(SelectionBox, HighlightingEdges) {
    const uint32_t all = 0xFFF;
    // One box takes the steps in turn, so each mask builds on the last: edge 3 alone is 0x008,
    // adding 5 gives 0x028, switching 5 off exclusively lights the others, 0xFDF. Edges 12 and -1
    // are out of range and change nothing, even when exclusive. Edge 0 off then leaves 0xFDE.
    const struct {
        int edge;
        bool on, exclusive;
        uint32_t mask;
    } steps[] = {{3, true, true, 1u << 3},           {5, true, false, (1u << 3) | (1u << 5)},
                 {5, false, true, all & ~(1u << 5)}, {12, true, true, all & ~(1u << 5)},
                 {-1, true, true, all & ~(1u << 5)}, {0, false, false, all & ~(1u << 5) & ~1u}};
    oxCSelectionBox box;
    for (const auto& s : steps) {
        box.highlightEdge(s.edge, s.on, s.exclusive);
        EXPECT_EQ(box.getHighlightedEdges(), s.mask) << s.edge;
    }
}

class SelectionBoxRender : public SceneObjectTest {};

TEST_F(SelectionBoxRender, EdgesAreDrawnInTheColourOfTheirHighlight) {
    auto* box = static_cast<oxCSelectionBox*>(oxCNode::createNode(OX_NODE_TYPE_SELECTIONBOX));
    ASSERT_NE(box, nullptr);
    scene.addChild(box);
    box->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    box->setSize(oxCVector3d(2, 3, 4));
    box->highlightEdge(10, true, true); // c2 (2, 0, 4) to c6 (2, 3, 4)
    box->render(rc);
    const auto lines = rc->log().all("drawLine3d");
    // One line for each edge. Edge 10 comes last although edge 11 has the higher number, so a
    // highlighted edge is drawn after the plain ones.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.back()->vertices.at(0).getCoords(), oxCVector3d(2, 0, 4));
    EXPECT_EQ(lines.back()->vertices.at(1).getCoords(), oxCVector3d(2, 3, 4));
    EXPECT_NE(lines.front()->material, nullptr);
    EXPECT_EQ(lines.front()->vertices.at(0).getCoords(), oxCVector3d(0, 0, 0)) << "edge 0 first";
    EXPECT_EQ(lines.front()->vertices.at(1).getCoords(), oxCVector3d(2, 0, 0));
}

// ---- blocks -----------------------------------------------------------------------------------

class PlaneScript : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The path has to be in place before a test loads the keyword table.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    }
    void TearDown() override {
        oxCScript::unloadSymbols();
        TempDirTest::TearDown();
    }

    // Writes the node, then reads the block back into a fresh node of the type.
    bool roundTrip(oxCNode* written, oxCNode* read, int keyword) {
        {
            // The inner scope ends the writing script before readBack opens the same file. Its
            // destructor also unloads the keyword table, which is why readBack loads it again.
            if (!oxLoadKeywords())
                return false;
            oxCScript s;
            if (!s.openWrite("node.oxs", false) || !written->writeScript(&s))
                return false;
        }
        return readBack(read, keyword);
    }

    bool readBack(oxCNode* read, int keyword) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead("node.oxs", true) || s.readTokenType() != oxTOKEN_SYMBOL ||
            s.readSymbol() != keyword)
            return false;
        const bool ok = read->readScript(&s);
        // Taken whether or not the block was read, since the failing cases compare it. When
        // readBack returns earlier than this, error keeps its former value.
        error = s.getError();
        return ok;
    }

    int error = 0;
};

TEST_F(PlaneScript, ThePlaneBlockKeepsTheInvisibleOption) {
    for (bool invisible : {false, true}) {
        // Fresh nodes in each pass, so an option set in one pass cannot show up in the next.
        oxCPlane written, read;
        written.rename(oxCName("cut"));
        if (invisible)
            written.setFlag(OX_PLANE_INVISIBLE);
        ASSERT_TRUE(roundTrip(&written, &read, oxID_PLANE)) << oxtest::readBytes("node.oxs");
        EXPECT_EQ(read.getName(), oxCName("cut"));
        EXPECT_EQ(read.getFlag(OX_PLANE_INVISIBLE), invisible);
    }
}

TEST_F(PlaneScript, TheSelectionBoxBlockKeepsSizeColoursAndCentring) {
    oxCSelectionBox written, read;
    written.setSize(oxCVector3d(2, 3.5f, 4));
    written.setColour(oxCColour(1, 2, 3, 255));
    written.setHighlightColour(oxCColour(4, 5, 6, 255));
    written.setFlag(OX_SELECTIONBOX_CENTRED);
    // Set so that the zero mask after reading shows highlights being left out, not merely never
    // set.
    written.highlightEdge(4, true, true);
    ASSERT_TRUE(roundTrip(&written, &read, oxID_SELECTIONBOX)) << oxtest::readBytes("node.oxs");
    EXPECT_EQ(read.getSize(), oxCVector3d(2, 3.5f, 4));
    EXPECT_EQ(read.getColour(), oxCColour(1, 2, 3, 255));
    EXPECT_EQ(read.getHighlightColour(), oxCColour(4, 5, 6, 255));
    EXPECT_TRUE(read.getFlag(OX_SELECTIONBOX_CENTRED));
    EXPECT_EQ(read.getHighlightedEdges(), 0u) << "highlights are not saved";
    EXPECT_EQ(read.getOwnBoundingBox().getMin(), oxCVector3d(-1, -1.75f, -2));
}

TEST_F(PlaneScript, UnknownOptionsAndKeywordsAreErrors) {
    // A word that the block's option entry does not take is a value error; an entry the block does
    // not have is a keyword error.
    const struct {
        const char* text;
        int keyword;
        int error;
    } cases[] = {
        {"plane ( option ( centre ) )", oxID_PLANE, oxSCRIPTERROR_VALUE},
        {"plane ( size ( 1 2 3 ) )", oxID_PLANE, oxSCRIPTERROR_KEYWORD},
        {"selectionbox ( option ( invisible ) )", oxID_SELECTIONBOX, oxSCRIPTERROR_VALUE},
        {"selectionbox ( fov ( 1 ) )", oxID_SELECTIONBOX, oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        oxtest::writeBytes("node.oxs", c.text);
        oxCPlane plane;
        oxCSelectionBox box;
        // The cast gives both branches a common type; pointers to two sibling node classes have
        // none of their own.
        oxCNode* node = c.keyword == oxID_PLANE ? static_cast<oxCNode*>(&plane) : &box;
        EXPECT_FALSE(readBack(node, c.keyword));
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
