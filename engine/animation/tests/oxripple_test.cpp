// Ripple: the wave over the copy of its template, the copy's life, its drawing in place of the
// children and the ripple block.
#include "animnodetest.h"
#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxobject.h"
#include "oxripple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::holdAt;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;

// Holds what a ripple needs to be drawn: the test owns the template mesh and the material, while
// the scene holds the nodes that point to them. A test sets the ripple up, holds its cycle at a
// point, calls update() and then compares the ripple's local mesh with the template, vertex by
// vertex.
class RippleTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        material = std::make_unique<oxCMaterial>();
    }
    // Nodes, meshes and materials go before the render context that holds their device objects.
    void TearDown() override {
        scene.clear();
        template_mesh.reset();
        material.reset();
        DrawTest::TearDown();
    }
    // A ripple in the scene over a flat grid of 1 x 1 in the x-z plane, 4 x 4 cells, centred:
    // points at -0.5, -0.25, 0, 0.25 and 0.5 along x and z.
    oxCRipple* ripple() {
        // Replacing the grid deletes the one before, so a ripple made by an earlier call has to be
        // out of the scene by then.
        template_mesh.reset(oxCMeshBuilder::grid(1.0f, 1.0f, 4, 4, true, 0.0f, false, 1.0f, 1.0f));
        auto* r = new oxCRipple;
        scene.addChild(r);
        r->setTranslation(oxCVector3d(0.0f, 0.0f, 5.0f), OX_TRANSFORM_SET);
        object = new oxCObject;
        object->addPart(template_mesh.get(), material.get());
        r->addChild(object);
        return r;
    }
    // The index of the template's vertex at (x, 0, z).
    int vertexAt(float x, float z) {
        // Only x and z are compared, so the height does not matter, and the indices found here are
        // used on the ripple's copy too. A point off the grid gives -1.
        oxCDeviceMesh* dm = template_mesh->getDeviceMesh();
        for (int i = 0; i < dm->getVertexCount(); ++i) {
            const oxCVector3d p = dm->getPosition(i);
            if (std::fabs(p.x - x) < 1e-5f && std::fabs(p.z - z) < 1e-5f)
                return i;
        }
        return -1;
    }
    // Needs a local mesh: call it after an update(), and not straight after a change that drops
    // the copy.
    oxCVector3d copied(oxCRipple* r, int i) {
        return r->getLocalMesh()->getDeviceMesh()->getPosition(i);
    }

    // Members are destroyed in reverse order, which would take the material and the mesh before
    // the scene, so TearDown() empties the scene first.
    oxCScene scene;
    std::unique_ptr<oxCMesh> template_mesh;
    std::unique_ptr<oxCMaterial> material;
    oxCObject* object = nullptr;
};

// At cycle position 0 the height depends on the distance from the centre alone: amplitude * sin(2
// pi * distance). The distance 0.25 gives 0.5 * 1 and the distance 0.5 gives 0.
TEST_F(RippleTest, AnAxialWaveRaisesTheRingsAlongItsAxis) {
    oxCRipple* r = ripple();
    r->setAxis(OX_AXIS_Y);
    r->setAmplitude(0.5f);
    holdAt(*r, 0.0f);
    r->update();
    ASSERT_NE(r->getLocalMesh(), nullptr);
    const struct {
        float x, z, rise;
    } cases[] = {
        {0.25f, 0.0f, 0.5f}, // distance 0.25: sin 90
        {0.0f, -0.25f, 0.5f},
        {0.5f, 0.0f, 0.0f}, // distance 0.5: sin 180
        {0.0f, 0.0f, 0.0f},
    };
    for (const auto& k : cases) {
        const int i = vertexAt(k.x, k.z);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(copied(r, i).y, k.rise, 1e-5f) << k.x << "," << k.z;
        EXPECT_EQ(copied(r, i).x, k.x);
    }
    EXPECT_EQ(template_mesh->getDeviceMesh()->getPosition(vertexAt(0.25f, 0.0f)).y, 0.0f)
        << "the template is never moved";
    // The template is flat, so a top of 0.5 can only come from a box made over the moved copy.
    EXPECT_NEAR(r->getOwnBoundingBox().getMaxY(), 0.5f, 1e-5f);
}

// Each of the two zeros has to leave an exact copy. The comparison has no tolerance, so a NaN from
// a division by zero would fail it as well.
TEST_F(RippleTest, WavelengthOrRadiusZeroKeepsTheTemplatesShape) {
    for (int zeroRadius : {0, 1}) {
        oxCRipple* r = ripple();
        r->setAxis(OX_AXIS_Y);
        if (zeroRadius)
            r->setRadius(0.0f);
        else
            r->setWavelength(0.0f);
        // Away from position 0 a wave still running would lift even the centre, by sin(2 pi *
        // 0.3), about 0.95 of the amplitude.
        holdAt(*r, 0.3f);
        r->update();
        ASSERT_NE(r->getLocalMesh(), nullptr);
        oxCDeviceMesh* dm = template_mesh->getDeviceMesh();
        for (int i = 0; i < dm->getVertexCount(); ++i)
            EXPECT_EQ(copied(r, i), dm->getPosition(i)) << i;
        // The old object still points to the grid that the next call of ripple() deletes, so it
        // goes first.
        scene.clear();
    }
}

// Calls wave() directly, with no scene or template. The sine's phase is distance plus cycle
// position, with its crest at a sum of 0.25, and the decay multiplies it by exp(-decay *
// |distance|): exp(-2 * ln 2 / 2) = 0.5.
TEST_F(RippleTest, DecayTwoHalvesTheWaveAtLn2Over2) {
    oxCRipple r;
    const float d = std::log(2.0f) / 2.0f;
    const float t = 0.25f - d; // the crest
    EXPECT_NEAR(r.wave(d, t, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(r.wave(d, t, 2.0f), 0.5f, 1e-5f);
    // With the distance -d the position t + 2d brings the sum back to 0.25, so this is the crest
    // again and only the decay could differ.
    EXPECT_NEAR(r.wave(-d, t + 2.0f * d, 2.0f), 0.5f, 1e-5f) << "by the distance's size";
}

// The vertex at x = 0.25 is on the crest and moves outwards by the whole amplitude: 0.25 + 0.5 =
// 0.75.
TEST_F(RippleTest, ARadialWaveMovesEachVertexAwayFromTheOrigin) {
    oxCRipple* r = ripple();
    r->setMode(OX_RIPPLE_RADIAL);
    r->setAmplitude(0.5f);
    holdAt(*r, 0.0f);
    r->update();
    const int i = vertexAt(0.25f, 0.0f);
    EXPECT_NEAR(copied(r, i).x, 0.75f, 1e-5f);
    const int centre = vertexAt(0.0f, 0.0f);
    EXPECT_EQ(copied(r, centre), oxCVector3d()) << "no direction at the origin, no wave";
}

TEST_F(RippleTest, WithoutAnObjectTemplateTheRippleIsEmpty) {
    for (int kind = 0; kind < 2; ++kind) {
        auto* r = new oxCRipple;
        scene.addChild(r);
        if (kind == 0) {
            // This node carries the object type but is no oxCObject, so the type alone must not
            // make it a template.
            auto* group = new FrameNode(OX_NODE_TYPE_OBJECT, "notanobject");
            r->addChild(group);
        } else {
            auto* bare = new oxCObject;
            template_mesh.reset(oxCMeshBuilder::disc(1.0f, 2, 6));
            bare->addPart(template_mesh.get(), nullptr); // no material
            r->addChild(bare);
        }
        holdAt(*r, 0.2f);
        r->update();
        EXPECT_EQ(r->getLocalMesh(), nullptr) << kind;
        EXPECT_TRUE(r->getOwnBoundingBox().isEmpty()) << kind;
        rc->log().clear();
        draw(r);
        EXPECT_EQ(rc->log().count("drawMesh"), 0u) << kind;
        scene.clear();
    }
}

// The wave is written vertex for vertex, so a copy with another count than its template keeps its
// last shape until refresh() has it made anew.
TEST_F(RippleTest, ATemplateThatChangedItsVertexCountIsNotDeformed) {
    oxCRipple* r = ripple();
    r->setAxis(OX_AXIS_Y);
    holdAt(*r, 0.0f);
    r->update();
    const int i = vertexAt(0.25f, 0.0f);
    const float before = copied(r, i).y;
    ASSERT_NE(before, 0.0f);
    template_mesh->getDeviceMesh()->addVertex(oxCVertex());
    // At 0.25 the phase of this vertex is 0.25 + 0.25, where the sine is about 0. A copy that was
    // still deformed would drop from the crest and fail the next check.
    holdAt(*r, 0.25f);
    r->update();
    EXPECT_EQ(copied(r, i).y, before);
    r->refresh();
    r->update();
    EXPECT_NE(copied(r, i).y, before) << "a new copy follows the template";
}

TEST_F(RippleTest, TheCopyIsDrawnOrRecordedAndTheChildrenNever) {
    oxCRipple* r = ripple();
    auto* extra = new FrameNode(OX_NODE_TYPE_GROUP, "extra");
    r->addChild(extra);
    holdAt(*r, 0.1f);
    r->update();
    draw(r);
    ASSERT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_EQ(rc->log().first("drawMesh")->pointers[0], r->getLocalMesh());
    EXPECT_EQ(extra->renders, 0);
    EXPECT_EQ(scene.getNumTransparencies(), 0);

    // A see-through material sends the copy to the scene's list of transparencies instead of
    // drawing it at once.
    material->setOpacity(0.5f);
    rc->log().clear();
    draw(r);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    ASSERT_EQ(scene.getNumTransparencies(), 1);
    EXPECT_EQ(extra->renders, 0);

    r->setOption(OX_NODE_HIDDEN);
    draw(r);
    // The one entry is left from the draw before; a hidden ripple adds no second.
    EXPECT_EQ(scene.getNumTransparencies(), 1) << "hidden: nothing";
}

// The amplitude is read anew in each update and leaves the copy standing, while a new axis or mode
// drops it at once, before the next update().
TEST_F(RippleTest, ModeAndAxisChangesDropTheCopyAndACopyBuildsItsOwn) {
    oxCRipple* r = ripple();
    holdAt(*r, 0.1f);
    r->update();
    ASSERT_NE(r->getLocalMesh(), nullptr);
    r->setAmplitude(2.0f);
    EXPECT_NE(r->getLocalMesh(), nullptr);
    r->setAxis(OX_AXIS_Z);
    EXPECT_EQ(r->getLocalMesh(), nullptr);
    r->update();
    ASSERT_NE(r->getLocalMesh(), nullptr);
    r->setMode(OX_RIPPLE_RADIAL);
    EXPECT_EQ(r->getLocalMesh(), nullptr);

    oxCRipple copy(*r);
    EXPECT_EQ(copy.getMode(), OX_RIPPLE_RADIAL);
    EXPECT_EQ(copy.getAxis(), OX_AXIS_Z);
    EXPECT_EQ(copy.getAmplitude(), 2.0f);
    EXPECT_EQ(copy.getLocalMesh(), nullptr);
}

// ---- block --------------------------------------------------------------------------------------

class RippleScript : public ScriptTest {};

TEST_F(RippleScript, TheRippleBlockRoundTrips) {
    oxCRipple r;
    r.rename(oxCName("pond"));
    r.setMode(OX_RIPPLE_RADIAL);
    r.setAxis(OX_AXIS_Z);
    r.setAmplitude(0.3f);
    r.setWavelength(0.5f);
    r.setDecay(1.5f);
    r.setRadius(4.0f);
    r.setDuration(2.0f);
    std::string first, last;
    auto back = roundTrip(&r, OX_NODE_TYPE_RIPPLE, oxID_RIPPLE, &first, &last);
    ASSERT_NE(back, nullptr);
    // The text written from the node that was read back must equal the first text, which also
    // covers entries not compared below.
    EXPECT_EQ(first, last);
    auto* b = static_cast<oxCRipple*>(back.get());
    EXPECT_EQ(b->getMode(), OX_RIPPLE_RADIAL);
    EXPECT_EQ(b->getAxis(), OX_AXIS_Z);
    EXPECT_EQ(b->getAmplitude(), 0.3f);
    EXPECT_EQ(b->getWavelength(), 0.5f);
    EXPECT_EQ(b->getDecay(), 1.5f);
    EXPECT_EQ(b->getRadius(), 4.0f);
    EXPECT_EQ(b->getDuration(), 2.0f);
}

// A known entry with a word it does not take is a value error; an entry the block does not have is
// a keyword error. Either way no node comes back.
TEST_F(RippleScript, BadEntriesAreTheBlockErrors) {
    const struct {
        const char* text;
        oxScriptError error;
    } cases[] = {
        {"ripple (\n\tmode(camera)\n)\n", oxSCRIPTERROR_VALUE},
        {"ripple (\n\taxis(front)\n)\n", oxSCRIPTERROR_VALUE},
        {"ripple (\n\tsize(3)\n)\n", oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", OX_NODE_TYPE_RIPPLE, oxID_RIPPLE, nullptr, &error), nullptr);
        EXPECT_EQ(error, k.error) << k.text;
    }
}

} // namespace
