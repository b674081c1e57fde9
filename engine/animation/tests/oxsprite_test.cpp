// Sprite: its rectangle, the cells of an animation strip, the frame choice, the turn toward the
// camera, the shared material and the sprite block.
#include "animnodetest.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxsprite.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::holdAt;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;

// Draws sprites into a recording context. The tests then read the recorded quads, their corners,
// texture coordinates and depth mode instead of pixels.
class SpriteDrawing : public DrawTest {
  protected:
    // Emptying the scene destroys its sprites before the base class tears down. It also matters
    // for the life tests below, which expect no sprite to be left and so no shared material.
    void TearDown() override {
        scene.clear();
        DrawTest::TearDown();
    }
    // A sprite in front of the eye, so that it passes the clip test.
    oxCSprite* sprite() {
        auto* s = new oxCSprite;
        scene.addChild(s);
        s->setTranslation(oxCVector3d(0.0f, 0.0f, 10.0f), OX_TRANSFORM_SET);
        return s;
    }
    // The texture coordinates of the four corners of the last quad drawn.
    std::vector<oxCVector2d> drawnUV() {
        std::vector<oxCVector2d> uv;
        // Without a recorded quad the result is empty, so the size tells a clipped or undrawn
        // sprite from a drawn one.
        if (const oxtest::Call* c = rc->log().last("drawQuad3d"))
            for (const oxCVertex& v : c->vertices)
                uv.push_back(v.getTCoords());
        return uv;
    }
    oxCScene scene;
};

// The centre is measured from the lower left corner, so the box runs from -centre to size -
// centre. With size (2, 1) and centre (1, 0) that is x from -1 to 1 and y from 0 to 1.
TEST_F(SpriteDrawing, TheRectangleSitsOnItsCentrePoint) {
    oxCSprite* s = sprite();
    s->setSize(oxCVector2d(2.0f, 1.0f));
    s->setCentre(oxCVector2d(1.0f, 0.0f));
    const oxCBox3d& box = s->getOwnBoundingBox();
    EXPECT_EQ(box.getMin(), oxCVector3d(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.getMax(), oxCVector3d(1.0f, 1.0f, 0.0f));
    draw(s);
    const oxtest::Call* quad = rc->log().first("drawQuad3d");
    ASSERT_NE(quad, nullptr);
    // The corners go top left, top right, bottom right, bottom left. The texture coordinates
    // follow the same order, with UV1 at corner 0 and UV2 at corner 2.
    const oxCVector3d corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quad->vertices[i].getCoords(), corners[i]) << i;
    // The centre moved afterwards moves the box with it.
    s->setCentre(oxCVector2d(0.0f, 0.5f));
    EXPECT_EQ(s->getOwnBoundingBox().getMin(), oxCVector3d(0.0f, -0.5f, 0.0f));
}

// UV1 and UV2 mark the first cell, and its size gives the grid: 0.25 by 0.5 makes 4 columns and 2
// rows, 8 cells. Frame 5 is column 1 of row 1, so its corner is (0.25, 0.5). Frames past the last
// cell wrap, so 13 shows the same cell as 5.
TEST_F(SpriteDrawing, FramesStepThroughTheCellsOfTheStrip) {
    oxCSprite* s = sprite();
    s->setUV1(oxCVector2d(0.0f, 0.0f));
    s->setUV2(oxCVector2d(0.25f, 0.5f));
    // With a run of one frame the current frame stays 0, so the start frame alone chooses the
    // cell.
    s->setNumFrames(1);
    const struct {
        int frame;
        float u, v;
    } cases[] = {
        {0, 0.0f, 0.0f},   {3, 0.75f, 0.0f},       {4, 0.0f, 0.5f},
        {5, 0.25f, 0.5f},  {7, 0.75f, 0.5f},       {8, 0.0f, 0.0f}, // the strip starts over
        {13, 0.25f, 0.5f}, {INT_MAX, 0.75f, 0.5f},                  // 2^31 - 1 = 7 mod 8
    };
    for (const auto& k : cases) {
        s->setStartFrame(k.frame);
        s->update();
        rc->log().clear();
        const auto start = std::chrono::steady_clock::now();
        draw(s);
        // The time limit guards the largest frame number: it has to be reduced by arithmetic,
        // since walking the strip cell by cell would take about two billion steps.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << k.frame;
        const auto uv = drawnUV();
        ASSERT_EQ(uv.size(), 4u);
        EXPECT_NEAR(uv[0].x, k.u, 1e-6f) << k.frame;
        EXPECT_NEAR(uv[0].y, k.v, 1e-6f) << k.frame;
        EXPECT_NEAR(uv[2].x, k.u + 0.25f, 1e-6f) << k.frame;
        EXPECT_NEAR(uv[2].y, k.v + 0.5f, 1e-6f) << k.frame;
        // Neighbouring corners share a coordinate, so the cell is an upright rectangle and not
        // just right at its two checked corners.
        EXPECT_EQ(uv[1].y, uv[0].y);
        EXPECT_EQ(uv[3].x, uv[0].x);
    }
}

TEST_F(SpriteDrawing, TheCycleChoosesTheFrameOfARunOrAList) {
    oxCSprite* s = sprite();
    s->setUV2(oxCVector2d(0.25f, 0.5f));
    s->setStartFrame(2);
    s->setNumFrames(4);
    const struct {
        float t;
        int frame;
    } run[] = {{0.0f, 0}, {0.24f, 0}, {0.5f, 2}, {0.99f, 3}, {1.0f, 3}};
    for (const auto& k : run) {
        holdAt(*s, k.t);
        s->update();
        EXPECT_EQ(s->getCurrentFrame(), k.frame) << k.t;
    }
    // Frame 2 + 3 = 5 is drawn.
    draw(s);
    EXPECT_NEAR(drawnUV()[0].x, 0.25f, 1e-6f);
    EXPECT_NEAR(drawnUV()[0].y, 0.5f, 1e-6f);

    // In list mode the current frame is an index into the list, and the entry there is the cell.
    // The start frame of 2 set above plays no part.
    s->setFrameMode(OX_SPRITE_FRAME_LIST);
    s->addFrameToList(6);
    s->addFrameToList(1);
    // 0.75 x 2 entries = 1.5, so index 1 is chosen. Its entry is also 1, which is the second cell
    // of the first row.
    holdAt(*s, 0.75f);
    s->update();
    EXPECT_EQ(s->getCurrentFrame(), 1);
    rc->log().clear();
    draw(s);
    EXPECT_NEAR(drawnUV()[0].x, 0.25f, 1e-6f) << "cell 1";
    EXPECT_NEAR(drawnUV()[0].y, 0.0f, 1e-6f);
}

// When the list gives no cell, the sprite shows everything between UV1 and UV2. That holds for an
// empty list and for a current frame that no longer lies inside the list.
TEST_F(SpriteDrawing, WithoutCellsTheWholeRectangleOfUVsShows) {
    oxCSprite* s = sprite();
    s->setUV1(oxCVector2d(0.1f, 0.2f));
    s->setUV2(oxCVector2d(0.6f, 0.9f));
    s->setFrameMode(OX_SPRITE_FRAME_LIST);
    holdAt(*s, 0.5f);
    s->update();
    EXPECT_EQ(s->getCurrentFrame(), 0);
    draw(s);
    const std::vector<oxCVector2d> whole = {{0.1f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.9f}, {0.1f, 0.9f}};
    EXPECT_EQ(drawnUV(), whole);

    // A list emptied after the update chose its last entry has no cell to read.
    for (int f : {0, 1, 2, 3})
        s->addFrameToList(f);
    holdAt(*s, 1.0f);
    s->update();
    ASSERT_EQ(s->getCurrentFrame(), 3);
    s->resetFrameList();
    // One entry is put back so that the list is not empty. The current frame is still 3, as no
    // update has run, so drawing must compare it with the list's length and not just ask whether
    // there are entries.
    s->addFrameToList(2);
    rc->log().clear();
    draw(s);
    EXPECT_EQ(drawnUV(), whole);
}

// The sprite's turn is the camera's yaw plus half a turn, so 45 becomes 225. The upright mode sets
// the other two angles to 0, the tilted mode adds the pitch, and the rolling mode also rolls by
// four times the sum of both angles: 4 x 270 = 1080, not reduced to one turn.
TEST_F(SpriteDrawing, BillboardsTurnTowardTheSelectedCamera) {
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    scene.selectCamera(camera);
    // The camera is 20 away from the sprite, so a near distance of 1 keeps out the rule that stops
    // the turn close to the camera.
    camera->setNearZ(1.0f);
    // The offset from the sprite is (10, 14.14, 10). Its horizontal length is also 14.14, which
    // makes the pitch 45 degrees.
    camera->setTranslation(oxCVector3d(10.0f, 10.0f * std::sqrt(2.0f), 20.0f), OX_TRANSFORM_SET);
    // From the sprite at (0, 0, 10): yaw 45, pitch 45.
    const struct {
        oxSpriteBillboardMode mode;
        oxCVector3d rotation;
    } cases[] = {
        {OX_SPRITE_BILLBOARD_UPRIGHT, {0.0f, 225.0f, 0.0f}},
        {OX_SPRITE_BILLBOARD_TILTED, {45.0f, 225.0f, 0.0f}},
        {OX_SPRITE_BILLBOARD_ROLLING, {45.0f, 225.0f, 4.0f * (45.0f + 225.0f)}},
        {OX_SPRITE_BILLBOARD_NONE, {1.0f, 2.0f, 3.0f}},
        {OX_SPRITE_BILLBOARD_FACING, {1.0f, 2.0f, 3.0f}},
    };
    for (const auto& k : cases) {
        // Each mode gets a fresh sprite, because update() writes the rotation. The start values 1,
        // 2, 3 show which angles a mode has overwritten and which it left alone.
        oxCSprite* s = sprite();
        s->setRotation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
        s->setBillboardMode(k.mode);
        s->update();
        EXPECT_NEAR(s->getRotation().x, k.rotation.x, 1e-3f) << k.mode;
        EXPECT_NEAR(s->getRotation().y, k.rotation.y, 1e-3f) << k.mode;
        EXPECT_NEAR(s->getRotation().z, k.rotation.z, 1e-3f) << k.mode;
    }
}

// When the camera is nearer than its own near distance, update() returns before it turns the
// sprite and before it reaches the children. At 3 units with a near distance of 5 nothing happens.
// At 6 units the sprite turns to 90 + 180 = 270 and the child is updated.
TEST_F(SpriteDrawing, ACameraInsideItsNearDistanceStopsTheTurnAndTheChildren) {
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    scene.selectCamera(camera);
    camera->setNearZ(5.0f);
    camera->setTranslation(oxCVector3d(3.0f, 0.0f, 10.0f), OX_TRANSFORM_SET); // 3 away
    oxCSprite* s = sprite();
    s->setBillboardMode(OX_SPRITE_BILLBOARD_UPRIGHT);
    auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
    s->addChild(child);
    // The event list is shared by all FrameNodes, so it is emptied before counting the updates of
    // this child.
    oxtest::frameEvents().clear();
    s->update();
    EXPECT_EQ(s->getRotation(), oxCVector3d());
    EXPECT_TRUE(oxtest::frameEvents().empty());
    camera->setTranslation(oxCVector3d(6.0f, 0.0f, 10.0f), OX_TRANSFORM_SET);
    s->update();
    EXPECT_NEAR(s->getRotation().y, 270.0f, 1e-3f);
    EXPECT_EQ(oxtest::frameEvents().size(), 1u);
}

// Covers both ways of having no camera: a sprite in no scene at all, and one in a scene where none
// is selected. Unlike a camera that is too near, neither keeps the children from being updated.
TEST_F(SpriteDrawing, WithoutACameraABillboardKeepsItsRotationAndUpdatesItsChildren) {
    oxCSprite outside; // in no scene
    oxCSprite* inScene = sprite();
    for (oxCSprite* s : {&outside, inScene}) {
        s->setBillboardMode(OX_SPRITE_BILLBOARD_TILTED);
        s->setRotation(oxCVector3d(0.0f, 30.0f, 0.0f), OX_TRANSFORM_SET);
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        s->addChild(child);
        oxtest::frameEvents().clear();
        s->update();
        EXPECT_EQ(s->getRotation(), oxCVector3d(0.0f, 30.0f, 0.0f));
        EXPECT_EQ(oxtest::frameEvents().size(), 1u);
    }
}

// All sprites share one material, which is set anew at each draw, so its state is that of the
// sprite drawn last. The test draws the same sprite plain, then textured, then additive, and reads
// the material after each draw.
TEST_F(SpriteDrawing, TheSharedMaterialFollowsTextureAndFlag) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Fx/oxTexture").c_str());
    auto* strip = new oxCTexture;
    strip->setFilename("spritestrip.tga");
    scene.addTexture(strip);
    oxCSprite* s = sprite();
    s->setColour(oxCColour(10, 20, 30, 255));
    draw(s);
    oxCMaterial* m = oxCSprite::getSharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getTexturingMode(), OX_TEXTURING_OFF);
    // Without a texture the sprite's colour is in the material. With one, as checked further down,
    // it travels in the vertices and the shading mode is switched to match.
    EXPECT_EQ(m->getColour(), oxCColour(10, 20, 30, 255));
    EXPECT_EQ(m->getCullingMode(), OX_CULLING_OFF);
    const int depthMode = rc->getDepthMode();
    // The usual depth mode must differ from 1, or the later check that an alpha texture switches
    // to 1 would prove nothing.
    ASSERT_NE(depthMode, 1);
    EXPECT_EQ(rc->log().first("drawQuad3d")->depthMode, depthMode) << "no alpha texture";

    s->setTexture(strip);
    const struct {
        bool additive;
        oxTexturingMode texturing;
        oxAlphaMode alpha;
    } cases[] = {{false, OX_TEXTURING_PERSPECTIVE, OX_ALPHA_ON},
                 {true, OX_TEXTURING_ADDITIVE, OX_ALPHA_MODULATE}};
    for (const auto& k : cases) {
        // The flag is never cleared again, so the additive case has to stay last in the table.
        if (k.additive)
            s->setFlag(OX_SPRITE_ADDITIVE);
        rc->log().clear();
        draw(s);
        EXPECT_EQ(m->getTexture(), strip);
        EXPECT_EQ(m->getShadingMode(), OX_SHADING_VERTEX);
        EXPECT_EQ(m->getTexturingMode(), k.texturing);
        EXPECT_EQ(m->getAlphaMode(), k.alpha);
        EXPECT_EQ(m->getClampMode(), OX_CLAMP_ON);
        const oxtest::Call* quad = rc->log().first("drawQuad3d");
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->vertices[2].getColour(), oxCColour(10, 20, 30, 255));
        ASSERT_TRUE(strip->hasAlpha()) << "the strip is drawn with alpha";
        EXPECT_EQ(quad->depthMode, 1);
        EXPECT_EQ(rc->getDepthMode(), depthMode) << "and the depth mode put back";
    }
}

// A facing sprite is not turned by update(): the whole rectangle goes to the context in one
// drawSprite call, and no quad is drawn.
TEST_F(SpriteDrawing, AFacingSpriteIsDrawnByTheContext) {
    oxCSprite* s = sprite();
    s->setBillboardMode(OX_SPRITE_BILLBOARD_FACING);
    s->setSize(oxCVector2d(4.0f, 2.0f));
    s->setCentre(oxCVector2d(1.0f, 0.5f));
    draw(s);
    EXPECT_EQ(rc->log().count("drawQuad3d"), 0u);
    const oxtest::Call* c = rc->log().first("drawSprite");
    ASSERT_NE(c, nullptr);
    // First come the rectangle's two corners, -centre and size - centre: (-1, -0.5) and (4 - 1, 2
    // - 0.5) = (3, 1.5). Then follow the four texture corners and the colour, both at their
    // defaults, the whole texture and opaque white.
    EXPECT_EQ(c->args, "-1,-0.5,3,1.5,0 0,1 0,1 1,0 1,ffffffff");
}

// The shared material lives as long as there is at least one sprite. Copies count like any other
// sprite, so a copy constructor that forgot to count would free the material while another sprite
// still needs it.
TEST(oxCSpriteLife, TheLastSpriteFreesTheSharedMaterial) {
    // This holds only if earlier tests left no sprite alive.
    EXPECT_EQ(oxCSprite::getSharedMaterial(), nullptr);
    {
        oxCSprite a;
        oxCMaterial* shared = oxCSprite::getSharedMaterial();
        ASSERT_NE(shared, nullptr);
        {
            oxCSprite b(a);
            EXPECT_EQ(oxCSprite::getSharedMaterial(), shared);
        }
        EXPECT_EQ(oxCSprite::getSharedMaterial(), shared) << "one sprite is left";
    }
    EXPECT_EQ(oxCSprite::getSharedMaterial(), nullptr);
    oxCSprite again;
    EXPECT_NE(oxCSprite::getSharedMaterial(), nullptr);
}

// The cycle position is not carried over: the original is at index 1 (0.9 x 2 = 1.8), the copy
// starts at 0. The list is copied entry by entry, so resetting the original's list does not touch
// the copy's.
TEST(oxCSpriteLife, ACopyStartsAtItsFirstFrameWithTheListOfAListSprite) {
    oxCSprite s;
    s.setFrameMode(OX_SPRITE_FRAME_LIST);
    s.addFrameToList(4);
    s.addFrameToList(9);
    holdAt(s, 0.9f);
    s.update();
    ASSERT_EQ(s.getCurrentFrame(), 1);
    oxCSprite copy(s);
    EXPECT_EQ(copy.getCurrentFrame(), 0);
    ASSERT_EQ(copy.getNumFrames(), 2);
    EXPECT_EQ(copy.getFrameFromList(1), 9);
    s.resetFrameList();
    EXPECT_EQ(copy.getNumFrames(), 2) << "its own list";
}

// ---- block --------------------------------------------------------------------------------------

class SpriteScript : public ScriptTest {};

// The sprite is given both a run and a list, and the mode decides which of them is written. A run
// comes back with 5 frames starting at 3, a list with its 2 entries.
TEST_F(SpriteScript, TheSpriteBlockRoundTripsInBothFrameModes) {
    oxCScene scene;
    auto* strip = new oxCTexture;
    strip->getName().setString("strip");
    scene.addTexture(strip);
    for (oxSpriteFrameMode mode : {OX_SPRITE_FRAME_RUN, OX_SPRITE_FRAME_LIST}) {
        oxCSprite s;
        s.rename(oxCName("flare"));
        s.setSize(oxCVector2d(2.5f, 1.5f));
        s.setCentre(oxCVector2d(1.25f, 0.0f));
        s.setUV1(oxCVector2d(0.0f, 0.5f));
        s.setUV2(oxCVector2d(0.25f, 1.0f));
        s.setBillboardMode(OX_SPRITE_BILLBOARD_ROLLING);
        s.setTexture(strip);
        s.setColour(oxCColour(200, 100, 50, 255));
        s.setStartFrame(3);
        s.setNumFrames(5);
        s.addFrameToList(7);
        s.addFrameToList(2);
        // The mode is set after the run and the list are filled, so that the mode under test is
        // the one that counts.
        s.setFrameMode(mode);
        s.setFlag(OX_SPRITE_ADDITIVE);
        s.setDuration(0.5f);
        std::string first, last;
        // The scene is passed along so that the texture can be found again by its name. The two
        // texts handed back must be equal, so the block keeps its form on the way through.
        auto r = roundTrip(&s, OX_NODE_TYPE_SPRITE, oxID_SPRITE, &first, &last, &scene);
        ASSERT_NE(r, nullptr) << mode;
        EXPECT_EQ(first, last);
        auto* back = static_cast<oxCSprite*>(r.get());
        EXPECT_EQ(back->getSize(), s.getSize());
        EXPECT_EQ(back->getCentre(), s.getCentre());
        EXPECT_EQ(back->getUV1(), s.getUV1());
        EXPECT_EQ(back->getUV2(), s.getUV2());
        EXPECT_EQ(back->getBillboardMode(), OX_SPRITE_BILLBOARD_ROLLING);
        EXPECT_EQ(back->getTexture(), strip);
        EXPECT_EQ(back->getColour(), s.getColour());
        EXPECT_EQ(back->getFrameMode(), mode);
        EXPECT_EQ(back->getNumFrames(), mode == OX_SPRITE_FRAME_RUN ? 5 : 2);
        if (mode == OX_SPRITE_FRAME_RUN)
            EXPECT_EQ(back->getStartFrame(), 3);
        else
            EXPECT_EQ(back->getFrameFromList(0), 7);
        EXPECT_TRUE(back->getFlag(OX_SPRITE_ADDITIVE));
        EXPECT_EQ(back->getDuration(), 0.5f);
    }
}

// The first number of a framelist is its count: (2 5 6) holds the entries 5 and 6. A second
// framelist adds to the first, giving 5, 6, 9.
TEST_F(SpriteScript, TwoFrameListsAppendAndARangeTakesTheRunMode) {
    oxtest::writeBytes("s.oxs", "sprite (\n\tframelist(2 5 6)\n\tframelist(1 9)\n)\n");
    auto r = readNode("s.oxs", OX_NODE_TYPE_SPRITE, oxID_SPRITE);
    ASSERT_NE(r, nullptr);
    auto* s = static_cast<oxCSprite*>(r.get());
    ASSERT_EQ(s->getNumFrames(), 3);
    EXPECT_EQ(s->getFrameFromList(0), 5);
    EXPECT_EQ(s->getFrameFromList(2), 9);
    // A framerange after a framelist takes the sprite back to run mode, so the order of the
    // entries decides the mode.
    oxtest::writeBytes("s.oxs", "sprite (\n\tframelist(1 9)\n\tframerange(4 -3)\n)\n");
    r = readNode("s.oxs", OX_NODE_TYPE_SPRITE, oxID_SPRITE);
    ASSERT_NE(r, nullptr);
    // Assigning r released the node of the first block, so the pointer must be fetched again.
    s = static_cast<oxCSprite*>(r.get());
    EXPECT_EQ(s->getFrameMode(), OX_SPRITE_FRAME_RUN);
    EXPECT_EQ(s->getNumFrames(), 0) << "a negative count is 0";
}

// Unknown symbols and a negative list count are value errors. The entry radius is valid in a sky
// box block but not in this one, so it is a keyword error. In each case the reader returns no node
// at all.
TEST_F(SpriteScript, BadEntriesAreTheBlockErrors) {
    const struct {
        const char* text;
        oxScriptError error;
    } cases[] = {
        {"sprite (\n\tbillboard(sphere)\n)\n", oxSCRIPTERROR_VALUE},
        {"sprite (\n\toption(fade)\n)\n", oxSCRIPTERROR_VALUE},
        {"sprite (\n\tframelist(-1)\n)\n", oxSCRIPTERROR_VALUE},
        {"sprite (\n\tradius(1.0)\n)\n", oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        // Starts as no error, so the expected code must have been written by the reader.
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", OX_NODE_TYPE_SPRITE, oxID_SPRITE, nullptr, &error), nullptr)
            << k.text;
        EXPECT_EQ(error, k.error) << k.text;
    }
    // A frame list that ends before its count is refused.
    oxtest::writeBytes("short.oxs", "sprite (\n\tframelist(3 1 2)\n)\n");
    // Only the refusal is checked here, not which error it raises: the count promises 3 entries
    // and only 2 follow.
    EXPECT_EQ(readNode("short.oxs", OX_NODE_TYPE_SPRITE, oxID_SPRITE), nullptr);
}

} // namespace
