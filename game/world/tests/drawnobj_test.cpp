// Drawn objects over the real model cache with the shipped models (and one fire model written
// by the test): the model made for a type, facility parts, objects without a model, the team
// colour, positions and fog cells, the screen rectangle, and the archive form.
#include "catalogue/objinfo.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxgroup.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxslider.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/records.h"
#include "testutil.h"
#include "world/drawnobj.h"
#include "world/fogofwar.h"
#include "world/gameobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The leaf a test makes: a drawn object and nothing more.
class testObject : public drawnObj {
  public:
    testObject() = default;
    testObject(int t, int colourIndex) : drawnObj(t, colourIndex) {}
};

// Registers the leaf under its class name. roundTrip reads into a null testObject pointer, so the
// archive has to make the object itself and needs a maker for that name.
poNDynCreate::factory<testObject> testObjectFactory("testObject");

// A group whose box is a given one.
class boxNode : public oxCGroup {
  public:
    explicit boxNode(const oxCBox3d& b) : box(b) {}
    // Answers with the stored box whatever children the group has, so the expected centres follow
    // from the box and the translation alone: (-1, 0, -1)-(1, 2, 1) has its centre at (0, 1, 0).
    const oxCBox3d& getBoundingBox() override { return box; }
    oxCBox3d box;
};

// A group with one child "d_fxfire01" at (2, 0, 0): a mesh of the box (0, 0, 0)-(1, 1, 1).
const char kFireModel[] =
    "scene ( mesh ( name(\"fm\") size(3,1) vertex(0,0,0,0,0) vertex(1,0,0,1,0) "
    "vertex(0,1,1,0,1) face(0,1,2) ) )\n"
    "group ( node ( name(\"firebase\") parent(\"scene\") ) )\n"
    "object ( node ( name(\"d_fxfire01\") parent(\"firebase\") translation(2,0,0) ) "
    "part ( mesh(\"fm\") ) )\n";

constexpr int kFireSlot = 21;
// The slots the tests fill: a facility part shows another model than type 68.
const struct {
    // Slots left out matter as much as those filled: types 20, 100 and 167 stand for "no model" in
    // the cases below. Slot 163 is filled, so a missing model for that type after loading can't be
    // blamed on an empty slot.
    int slot;
    const char* file;
} kModels[] = {{10, "tank.oxs"},  {40, "tank.oxs"},   {68, "tank.oxs"},
               {163, "tank.oxs"}, {166, "house.oxs"}, {kFireSlot, "fire.oxs"}};

class drawnObjects : public jxtest::FrontEndTest {
  protected:
    // The order counts: the base set-up comes before the engine pointer is read, the search paths
    // are added before models are loaded by bare file name, and fire.oxs is written before the
    // loop asks for it.
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        oxtest::writeBytes("fire.oxs", kFireModel);
        for (const auto& m : kModels)
            ASSERT_TRUE(load(m.slot, m.file)) << m.slot;
    }
    bool load(int slot, const char* file) {
        // The record starts zeroed and at most size - 1 characters are copied, so the name stays
        // terminated; a longer name would be cut short.
        preloadRecord r{slot, {}};
        std::strncpy(r.file, file, sizeof r.file - 1);
        return engine->loadModelSlot(r, true);
    }
    // Names the file a node's model came from, which is how the tests tell the tank, house and
    // fire models apart without looking at their geometry.
    std::string fileOf(oxCNode* node) { return engine->database.getFileName(node).getString(); }
    C3dEngine* engine = nullptr;
};

// Type 166 is held as 68 with 166 kept in partType, yet its model is the house of slot 166, not
// the tank of slot 68. Where the slot is empty, the constructor drops the type as well: 167 ends
// with type 0 and partType 0, not as a 68 without a model.
TEST_F(drawnObjects, ATypeGetsItsModelAndAFacilityPartIsHeldAs68) {
    struct Case {
        int type;
        int32_t heldType, partType;
        const char* file; // null: no model
    } cases[] = {{10, 10, 0, "tank.oxs"}, {166, 68, 166, "house.oxs"}, {40, 40, 0, "tank.oxs"},
                 {20, 0, 0, nullptr},     {0, 0, 0, nullptr},          {167, 0, 0, nullptr}};
    for (const Case& c : cases) {
        testObject o(c.type, 8);
        EXPECT_EQ(o.type, c.heldType) << c.type;
        EXPECT_EQ(o.partType, c.partType) << c.type;
        // An assertion, not an expectation, because the checks further down go through the node.
        ASSERT_EQ(o.node != nullptr, c.file != nullptr) << c.type;
        EXPECT_EQ(o.pooledModel, 1);
        EXPECT_EQ(o.spareWord, -1);
        EXPECT_EQ(o.lastFogCell[0], -1.0f);
        EXPECT_EQ(o.lastFogCell[2], -1.0f);
        EXPECT_EQ(o.weaponNode, nullptr);
        if (!o.node)
            continue;
        EXPECT_EQ(fileOf(o.node), c.file);
        EXPECT_TRUE(o.node->getOption(OX_NODE_PICKABLE));
        EXPECT_EQ(o.fireNode, nullptr) << "the model has no fire node";
        EXPECT_EQ(o.getNode(), o.node);
    }
}

// Only the low twelve bits of the word count: red is bits 8-11, green bits 4-7 and blue bits 0-3.
// So 0x000ABC gives 10, 11, 12, and 0x1E1E1E gives 14, 1, 14 from its last three digits. 0xFF0000
// gives black, since its set bits lie above the twelve. Alpha is 255 throughout.
TEST_F(drawnObjects, TheModelIsMadeInTheOwnersTeamColourFourBitsAChannel) {
    struct Case {
        uint32_t word;
        int red, green, blue;
    } cases[] = {{0x0000FF, 0, 15, 15}, {0xFF0000, 0, 0, 0},   {0x00FF00, 15, 0, 0},
                 {0x808080, 0, 8, 0},   {0x1E1E1E, 14, 1, 14}, {0x000ABC, 10, 11, 12}};
    // The colour words are shared by all players' objects, so the word is put back at the end. The
    // loop uses expectations only, which don't leave the test early and skip that.
    const uint32_t kept = player::colourWords[3];
    for (const Case& c : cases) {
        player::colourWords[3] = c.word;
        const oxCColour colour = drawnObj::teamColour(3);
        EXPECT_EQ(colour.getRed(), c.red) << std::hex << c.word;
        EXPECT_EQ(colour.getGreen(), c.green) << std::hex << c.word;
        EXPECT_EQ(colour.getBlue(), c.blue) << std::hex << c.word;
        EXPECT_EQ(colour.getAlpha(), 255);
    }
    player::colourWords[3] = kept;
}

TEST_F(drawnObjects, WithoutAModelTheObjectAnswersNeutrallyAndIgnoresNodeOperations) {
    testObject o(20, 8);
    ASSERT_EQ(o.node, nullptr);
    // The cached position and centre get different values, so the answers below show which of the
    // two each getter falls back on.
    o.position = objpos(1, 2, 3);
    o.centre = objpos(4, 5, 6);
    objpos out;
    o.getPosition(out);
    EXPECT_EQ(out.z, 3.0f) << "the cached position";
    EXPECT_EQ(o.updatePosition().y, 2.0f);
    EXPECT_EQ(o.getHeading(), 0.0f);
    EXPECT_EQ(o.getPitch(), 0.0f);
    EXPECT_FALSE(o.isSelected());
    EXPECT_TRUE(o.isHidden());
    // None of these calls may touch the missing node or leave a trace: the roll still reads 0
    // after setRoll(30), the centre is still the cached one, and the rectangle passed in keeps its
    // width of 3.
    o.setPositionFrom(objpos(7, 8, 9));
    o.moveBy(objpos(1, 1, 1));
    o.moveByXYZ(1, 1, 1);
    o.setHeading(30, true);
    o.setPitch(30, false);
    o.setRoll(30);
    o.hide();
    o.show();
    EXPECT_EQ(o.getRoll(), 0.0f);
    EXPECT_EQ(o.getGlobalCentre().x, 4.0f);
    rect r{1, 2, 3, 4};
    o.getScreenRect(r);
    EXPECT_EQ(r.width, 3);
    // setPosition still files the object in the fog cell of its last translation.
    o.fogCell[0] = 9;
    // The 50 and 60 are not stored, and the cell is worked out from the old translation (0, 0, 0).
    // The 9 put in beforehand shows that the cell really is rewritten.
    o.setPosition(50, 0, 60);
    EXPECT_EQ(o.translation[0], 0.0f);
    EXPECT_EQ(o.fogCell[0], 0.0f);
    EXPECT_EQ(o.fogCell[2], 0.0f);
}

TEST_F(drawnObjects, SetPositionPlacesTheNodeAndFilesTheFogCell) {
    struct Case {
        int grid; // 0: no fog object
        float x, z;
        float cellX, cellZ;
    } cases[] = {{0, 10.3f, 70.9f, 20, 141},
                 {0, 127.99f, 0.4f, 255, 0},
                 {256, 0.5f, 0.49f, 1, 0},
                 {128, 10.3f, 70.9f, 10, 70},
                 {0, -0.3f, -1.2f, 0, -2}};
    testObject o(10, 8);
    ASSERT_NE(o.node, nullptr);
    for (const Case& c : cases) {
        // The fog object is global, so each case starts by dropping the previous one. The last row
        // has grid 0, which leaves none behind when the loop ends.
        delete theFogOfWar;
        theFogOfWar = nullptr;
        if (c.grid) {
            theFogOfWar = new fogOfWar(512);
            // Overrides whatever the constructor set, so the cell depends on the grid size of the
            // case.
            theFogOfWar->gridSize = c.grid;
        }
        o.setPosition(c.x, 4, c.z);
        EXPECT_EQ(o.node->getTranslation(), oxCVector3d(c.x, 4, c.z));
        EXPECT_EQ(o.translation[0], c.x);
        EXPECT_EQ(o.translation[1], 4.0f);
        EXPECT_EQ(o.fogCell[0], c.cellX) << c.grid << " " << c.x;
        EXPECT_EQ(o.fogCell[1], 0.0f);
        EXPECT_EQ(o.fogCell[2], c.cellZ) << c.grid << " " << c.z;
    }
    // setPositionFrom moves the node only; getPosition reads the node's world position back.
    o.setPositionFrom(objpos(1, 2, 3));
    EXPECT_EQ(o.node->getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(o.translation[0], -0.3f);
    EXPECT_EQ(o.fogCell[2], -2.0f);
    objpos out;
    // Besides filling its argument, getPosition refreshes the cached position, as the check on
    // o.position shows.
    o.getPosition(out);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(o.position.x, 1.0f);
    // The moves add up on the node: (1, 2, 3) becomes (2, 3, 4), then (3, 3, 4). updatePosition
    // reads that back into the cached position.
    o.moveByXYZ(1, 1, 1);
    o.moveBy(objpos(1, 0, 0));
    EXPECT_EQ(o.updatePosition().x, 3.0f);
    EXPECT_EQ(o.position.y, 3.0f);
}

// The fire child sits at (2, 0, 0) and its mesh has its centre at (0.5, 0.5, 0.5), so the centre
// is the object's place plus (2.5, 0.5, 0.5). At (10, 0, 10) that makes (12.5, 0.5, 10.5). Both
// ways of placing the object refresh the centre, though setPositionFrom leaves the translation at
// 10.
TEST_F(drawnObjects, TheFireNodeIsFoundAndGivesTheCentreWhenTheObjectMoves) {
    testObject o(kFireSlot, 8);
    ASSERT_NE(o.node, nullptr);
    ASSERT_NE(o.fireNode, nullptr);
    // Instances take numbered copies of the model's names.
    EXPECT_EQ(std::string(o.fireNode->getName().getString()).rfind("d_fxfire", 0), 0u);
    EXPECT_EQ(o.fireNode->getParent(), o.node);
    o.setPosition(10, 0, 10);
    EXPECT_NEAR(o.centre.x, 12.5f, 1e-4f);
    EXPECT_NEAR(o.centre.y, 0.5f, 1e-4f);
    EXPECT_NEAR(o.centre.z, 10.5f, 1e-4f);
    o.setPositionFrom(objpos(20, 0, 0));
    EXPECT_NEAR(o.centre.x, 22.5f, 1e-4f);
    EXPECT_NEAR(o.centre.z, 0.5f, 1e-4f);
    EXPECT_EQ(o.translation[0], 10.0f);
    // The model's centre is the whole model's: the fire child is all of it here.
    EXPECT_NEAR(o.getGlobalCentre().x, 22.5f, 1e-4f);
}

// The second child stands far off at x = 50 so that a centre taken over both would show: it would
// be 27.5, not 5. For the plain group the boxes at 5 and -5 span -6 to 6, centre 0, where taking
// the first child would give 5.
TEST_F(drawnObjects, TheGlobalCentreOfASliderWrapperIsItsFirstChilds) {
    testObject o;
    oxCSlider slider;
    auto* first = new boxNode(oxCBox3d(-1, 0, -1, 1, 2, 1));
    auto* second = new boxNode(oxCBox3d(-1, 0, -1, 1, 2, 1));
    slider.addChild(first);
    slider.addChild(second);
    first->setTranslation(oxCVector3d(5, 0, 0), OX_TRANSFORM_SET);
    second->setTranslation(oxCVector3d(50, 0, 0), OX_TRANSFORM_SET);
    o.setNode(&slider);
    EXPECT_NEAR(o.getGlobalCentre().x, 5.0f, 1e-4f);
    // getGlobalCentre also stores its result in the object's centre.
    EXPECT_NEAR(o.centre.y, 1.0f, 1e-4f);
    oxCGroup group;
    group.addChild(new boxNode(oxCBox3d(-1, 0, -1, 1, 2, 1)));
    group.getChild(0)->setTranslation(oxCVector3d(5, 0, 0), OX_TRANSFORM_SET);
    group.addChild(new boxNode(oxCBox3d(-1, 0, -1, 1, 2, 1)));
    group.getChild(1)->setTranslation(oxCVector3d(-5, 0, 0), OX_TRANSFORM_SET);
    o.setNode(&group);
    EXPECT_NEAR(o.getGlobalCentre().x, 0.0f, 1e-4f) << "any other node: the whole box";
    // The slider and the group are locals declared after the object and are destroyed before it,
    // so the object must let go of the node first.
    o.setNode(nullptr);
}

TEST_F(drawnObjects, HeadingRollVisibilityAndSelectionWorkOnTheNode) {
    testObject o(10, 8);
    ASSERT_NE(o.node, nullptr);
    o.setHeading(30, false);
    o.setPitch(15, false);
    o.setRoll(5);
    // Pitch turns about x, heading about y and roll about z, and setting one leaves the others as
    // they were.
    EXPECT_EQ(o.node->getRotation(), oxCVector3d(15, 30, 5));
    EXPECT_EQ(o.getRoll(), 5.0f);
    // Starts from a known state, so that hide() is seen to set the option and show() to clear it.
    o.node->clearOption(OX_NODE_HIDDEN);
    EXPECT_FALSE(o.isHidden());
    o.hide();
    EXPECT_TRUE(o.node->getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(o.isHidden());
    o.show();
    EXPECT_FALSE(o.isHidden());
    EXPECT_FALSE(o.isSelected());
    // Selection has no flag of its own here: it is read from the node's option to draw its bounds.
    o.node->setOption(OX_NODE_DRAW_BOUNDS);
    EXPECT_TRUE(o.isSelected());
    EXPECT_TRUE(o.extraQuery1());
}

// With s as the scale, a = |cos| of the camera's pitch and b = |cos| of its heading, the width
// blends the record's 10 and 20 by b and the height blends 5 and 20 by a. The rectangle is centred
// on screenX: 320 - 51.2 / 2 = 294.4, cut to 294. Its top lies above screenY by (0.5 + 0.25 a) of
// the height: 240 - 0.75 x 25.6 = 220.8, cut to 220.
TEST_F(drawnObjects, TheScreenRectangleFollowsTheCameraAnglesAndTheDepthFactor) {
    jxtest::placeRecord(10).size = objsize(10, 5, 20);
    testObject o(10, 8);
    ASSERT_NE(o.node, nullptr);
    objNodeLink link;
    link.onScreen = 1;
    link.screenX = 320;
    link.screenY = 240;
    // The node's data word 0 carries the address of the link record, from which getScreenRect
    // takes the screen point, the depth factor and the on-screen flag.
    o.node->setData(uintptr_t(&link), 0);
    oxCCamera camera;
    engine->scene->selectCamera(&camera);
    struct Case {
        float fov, depth, pivotX, pivotY;
        rect expected;
    } cases[] = {
        // s = 45 / fov x depth x 512.
        // s 5.12, a = b = 1: H 25.6, W 51.2.
        {45, 0.01f, 0, 0, {294, 220, 51, 25}},
        // s 5.4528, a = 0.5: H = 5 s 0.5 + 0.5 x 20 s = 68.16, W = 54.528; y = 240 - 0.625 H.
        {90, 0.0213f, 60, 0, {292, 197, 54, 68}},
        // b = |cos 90| = 0: W = the depth 20 x 5.12.
        {45, 0.01f, 0, 90, {268, 220, 102, 25}},
        // Turned the other way round, the same sizes.
        {45, 0.01f, 180, 180, {294, 220, 51, 25}},
        // s 10.24 (twice the depth factor).
        {45, 0.02f, 0, 0, {268, 201, 102, 51}},
    };
    for (const Case& c : cases) {
        camera.setFieldOfView(c.fov);
        camera.setRotation(oxCVector3d(c.pivotX, c.pivotY, 0), OX_TRANSFORM_SET);
        link.depth = c.depth;
        rect r;
        o.getScreenRect(r);
        EXPECT_EQ(r.x, c.expected.x) << c.fov << " " << c.pivotX << " " << c.pivotY;
        EXPECT_EQ(r.y, c.expected.y) << c.fov << " " << c.pivotX << " " << c.pivotY;
        EXPECT_EQ(r.width, c.expected.width) << c.fov << " " << c.pivotX << " " << c.pivotY;
        EXPECT_EQ(r.height, c.expected.height) << c.fov << " " << c.pivotX << " " << c.pivotY;
    }
    // Off screen, without a link record or without a camera: untouched. (A field of view of 0
    // is refused too, but the engine's cameras keep theirs within 1..90.)
    const rect untouched{1, 2, 3, 4};
    // Fills the rectangle with known numbers and expects them back. Each condition is restored
    // before the next is broken, so every refusal is tested by itself.
    auto unchanged = [&](const char* what) {
        rect r = untouched;
        o.getScreenRect(r);
        EXPECT_TRUE(r.x == 1 && r.y == 2 && r.width == 3 && r.height == 4) << what;
    };
    link.onScreen = 0;
    unchanged("off screen");
    link.onScreen = 1;
    o.node->setData(0, 0);
    unchanged("no link record");
    o.node->setData(uintptr_t(&link), 0);
    // Also needed for the clean-up: the camera is a local, and the scene must not keep it selected
    // after the test.
    engine->scene->selectCamera(nullptr);
    unchanged("no camera");
    // The link record is a local that goes before the object does, so the node must not keep its
    // address.
    o.node->setData(0, 0);
}

// Writes the object as a reference and reads it back; null when the archive failed.
std::unique_ptr<testObject> roundTrip(testObject& o, std::string* error = nullptr) {
    poCArchive out;
    out.openMemory();
    // The object is written through its base pointer and read back through a pointer to the leaf,
    // so the type has to come from the archive.
    poCPersistence* p = &o;
    out.serialize(p, false);
    EXPECT_TRUE(out.close());
    poCArchive in;
    EXPECT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    testObject* read = nullptr;
    in.serialize(read, true);
    if (read && !in.isFailed())
        in.claim(read);
    // close() decides the outcome: even if a pointer was read, a failed close makes the result
    // null. The error text is taken after it, so it covers the whole read.
    const bool ok = in.close();
    if (error)
        *error = in.getError();
    return ok ? std::unique_ptr<testObject>(read) : nullptr;
}

// The fields get values a fresh object would not have, so one left out of the archive shows up.
// The options are tested in two passes with opposite settings, because a single pass could not
// tell a restored option from one the new node happens to have.
TEST_F(drawnObjects, TheArchiveKeepsTheFieldsTheNodesPlaceTurnAndOptions) {
    testObject o(kFireSlot, 8);
    ASSERT_NE(o.node, nullptr);
    o.setPosition(5, 1, 7);
    o.setHeading(30, false);
    o.setRoll(12);
    o.spareFlag = 1;
    o.spareWord = 42;
    o.lastFogCell[1] = 3;
    o.position = objpos(9, 8, 7);
    o.pooledModel = 0;
    const uint32_t kept = OX_NODE_HIDDEN | OX_NODE_HIGHLIGHT | OX_NODE_REFLECTED;
    o.node->clearOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    // A fading object keeps its opacity.
    o.node->setOption(kept | OX_NODE_OPACITY_OVERRIDE);
    o.node->setOpacityOverride(0.4f);
    auto read = roundTrip(o);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->type, kFireSlot);
    EXPECT_EQ(read->spareFlag, 1);
    EXPECT_EQ(read->spareWord, 42);
    EXPECT_EQ(read->roll, 12.0f);
    EXPECT_EQ(read->lastFogCell[1], 3.0f);
    EXPECT_EQ(read->fogCell[0], o.fogCell[0]);
    EXPECT_EQ(read->translation[2], 7.0f);
    EXPECT_EQ(read->position.y, 8.0f);
    EXPECT_EQ(read->centre.x, o.centre.x);
    EXPECT_EQ(read->pooledModel, 0);
    ASSERT_NE(read->node, nullptr);
    // The node itself is not shared or stored: loading makes a new one from the type and gives it
    // the saved place, turn and options.
    EXPECT_NE(read->node, o.node);
    EXPECT_EQ(fileOf(read->node), "fire.oxs");
    EXPECT_EQ(read->node->getTranslation(), oxCVector3d(5, 1, 7));
    EXPECT_EQ(read->node->getRotation(), oxCVector3d(0, 30, 12));
    EXPECT_TRUE(read->node->getOption(OX_NODE_PICKABLE));
    ASSERT_NE(read->fireNode, nullptr) << "looked up again";
    EXPECT_EQ(read->fireNode->getParent(), read->node);
    EXPECT_EQ(read->node->getOptions() &
                  (kept | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND | OX_NODE_OPACITY_OVERRIDE),
              kept | OX_NODE_OPACITY_OVERRIDE);
    EXPECT_EQ(read->node->getOpacityOverride(), 0.4f);

    // The other way round: options set on the new node are cleared by the saved zeros.
    o.node->clearOption(kept | OX_NODE_OPACITY_OVERRIDE);
    o.node->setOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    read = roundTrip(o);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->node, nullptr);
    EXPECT_EQ(read->node->getOptions() &
                  (kept | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND | OX_NODE_OPACITY_OVERRIDE),
              uint32_t(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND));
    // Without the override option the new node is fully opaque; the 0.4 set on the source earlier
    // does not come through.
    EXPECT_EQ(read->node->getOpacityOverride(), 1.0f);
}

// The place and turn read from the archive are kept until putBackLoadedPlace applies them once.
// Without that, a later step of the load that moves the node would win over the saved state.
TEST_F(drawnObjects, AfterTheWholeLoadTheReadNodeStandsWhereItWasSaved) {
    testObject o(kFireSlot, 8);
    ASSERT_NE(o.node, nullptr);
    o.setPosition(5, 1, 7);
    o.setHeading(30, false);
    auto read = roundTrip(o);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->node, nullptr);
    // A set-up step of the load seats it elsewhere.
    read->node->setTranslation(oxCVector3d(5, 0, 7), OX_TRANSFORM_SET);
    read->node->setRotation(oxCVector3d(4, 30, 2), OX_TRANSFORM_SET);
    read->putBackLoadedPlace();
    EXPECT_EQ(read->node->getTranslation(), oxCVector3d(5, 1, 7));
    EXPECT_EQ(read->node->getRotation(), oxCVector3d(0, 30, 0));
    // Once only: the game moves it on afterwards.
    read->node->setTranslation(oxCVector3d(6, 2, 8), OX_TRANSFORM_SET);
    read->putBackLoadedPlace();
    EXPECT_EQ(read->node->getTranslation(), oxCVector3d(6, 2, 8));
    // An object that took another node (a gun on its centre's) leaves that node alone.
    auto other = roundTrip(o);
    ASSERT_NE(other, nullptr);
    oxCNode* own = other->node;
    other->node = read->node;
    other->putBackLoadedPlace();
    EXPECT_EQ(read->node->getTranslation(), oxCVector3d(6, 2, 8));
    // Gives the object its own node back, so that two objects don't end up holding the same one
    // when they are destroyed.
    other->node = own;
}

// Unlike the constructor, loading keeps the type even when no model is made. A 68 takes its model
// from partType if that is set (166 gives the house) and from slot 68 otherwise. No model is made
// for type 163 though its slot is filled, for type 100 with an empty slot, or for an object saved
// at (-1, -1, -1).
TEST_F(drawnObjects, LoadingRemakesTheModelByTypeOrLeavesItOut) {
    struct Case {
        int32_t type, partType;
        float x;          // -1: placed at (-1, -1, -1)
        const char* file; // null: no model
    } cases[] = {
        {10, 0, 3, "tank.oxs"},        {10, 0, -1, nullptr},   {163, 0, 3, nullptr},
        {68, 166, 3, "house.oxs"},     {68, 0, 3, "tank.oxs"}, {100, 0, 3, nullptr},
        {kFireSlot, 0, 3, "fire.oxs"},
    };
    for (const Case& c : cases) {
        testObject o(10, 8);
        ASSERT_NE(o.node, nullptr);
        // Changed after construction, so the object is saved with a tank node in every case; a
        // node missing after loading is then the loader's decision.
        o.type = c.type;
        o.partType = c.partType;
        o.setPosition(c.x, c.x, c.x);
        auto read = roundTrip(o);
        ASSERT_NE(read, nullptr) << c.type;
        EXPECT_EQ(read->type, c.type);
        EXPECT_EQ(read->partType, c.partType);
        ASSERT_EQ(read->node != nullptr, c.file != nullptr) << c.type << " " << c.x;
        if (!c.file)
            continue;
        EXPECT_EQ(read->node->getTranslation(), oxCVector3d(c.x, c.x, c.x)) << c.type;
        EXPECT_EQ(fileOf(read->node), c.file) << c.type;
    }
    // An object saved without a node loads without one.
    testObject none(20, 8);
    ASSERT_EQ(none.node, nullptr);
    auto read = roundTrip(none);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->node, nullptr);
    EXPECT_TRUE(read->isHidden());
}

// Type has to lie within 0 to 168. For a 68 the cases accept a partType from 164 to 168 and refuse
// 163, 150 and -5; the loading test above shows that 0 is accepted too.
TEST_F(drawnObjects, ATypeOrPartTypeOutsideTheCatalogueFailsTheArchive) {
    struct Case {
        int32_t type, partType;
    } cases[] = {{200, 0}, {-1, 0}, {169, 0}, {68, 150}, {68, 163}, {68, -5}};
    for (const Case& c : cases) {
        testObject o(10, 8);
        o.type = c.type;
        o.partType = c.partType;
        std::string error;
        EXPECT_EQ(roundTrip(o, &error), nullptr) << c.type << " " << c.partType;
        // The message has to name the class, so that the refusal is known to come from the
        // object's own check and not from some other archive error.
        EXPECT_NE(error.find("drawnObj"), std::string::npos) << error;
    }
    // The limits themselves load.
    for (const Case& c : {Case{168, 0}, Case{0, 0}, Case{68, 164}, Case{68, 168}}) {
        testObject o(10, 8);
        o.type = c.type;
        o.partType = c.partType;
        // Only the object is required, not a node: slots 164 and 168 are empty in this fixture,
        // and a missing model is no archive failure.
        EXPECT_NE(roundTrip(o), nullptr) << c.type << " " << c.partType;
    }
}

} // namespace
