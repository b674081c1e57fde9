// Where a node's shadow falls, read from the terrain map's shadow records: the opacity
// override, the sun shadow's rectangle, a light straight down, and the lights and places that
// record nothing (grazing, below the top, outside the cone, at the range, on a deck).
#include "maptest.h"

#include "oxdevicemesh.h"
#include "oxlight.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxshadow.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using maptest::FrameTest;
using maptest::TestMap;

namespace {

class NodeShadows : public FrameTest {
  protected:
    // Runs in the order the shadow pass needs: the map first, then the blob texture, then the mesh
    // whose box shapes the footprint. The mesh has two vertices and no faces, since only its
    // bounds matter here: opposite corners (-1, 0, -1) and (1, 2, 1) give a half-width of 1 and a
    // height of 2, the numbers the expected corners below are worked from.
    void SetUp() override {
        FrameTest::SetUp();
        map = addMap(16);
        blob = scene->createTexture();
        scene->addTexture(blob);
        // A caster whose box is (-1, 0, -1) to (1, 2, 1), standing at (8, 0, 8).
        oxCMesh* m = scene->createMesh();
        oxCDeviceMesh* d = m->getDeviceMesh();
        d->create(2, 0, 0);
        oxCVertex v;
        v.setCoords(oxCVector3d(-1, 0, -1));
        d->setVertex(0, v);
        v.setCoords(oxCVector3d(1, 2, 1));
        d->setVertex(1, v);
        scene->addMesh(m);
        caster = new oxCObject;
        scene->addChild(caster);
        caster->addPart(m, nullptr);
        caster->setCustomShadow(blob);
        caster->setTranslation(oxCVector3d(8, 0, 8), OX_TRANSFORM_SET);
    }
    // The sun light is held by oxCShadow itself, not by the fixture, so it would carry over into
    // the next test. It is reset before the base class tears down the scene that holds the light.
    void TearDown() override {
        oxCShadow::setSunLight(nullptr);
        FrameTest::TearDown();
    }

    // Every light made here starts as a shadow light; a case that wants none clears the flag
    // afterwards. The rotation is in degrees: (90, 0, 0) turns the light straight down, as the
    // first test asserts.
    oxCLight* light(oxLightType type, const oxCVector3d& at, const oxCVector3d& rotation) {
        auto* l = new oxCLight;
        scene->addChild(l);
        l->setType(type);
        l->setTranslation(at, OX_TRANSFORM_SET);
        l->setRotation(rotation, OX_TRANSFORM_SET);
        l->setFlag(OX_LIGHT_SHADOW);
        return l;
    }

    // The records of one shadow pass of the caster, as the frame render makes them.
    std::vector<oxCMapShadowRecord> shadows() {
        // The update comes first so that moved nodes and new lights count. The map's old records
        // are then dropped, which lets a test call this twice and get only the second pass. The
        // light list exists just around renderShadow, and the records are returned as copies.
        scene->update();
        map->clearShadows();
        scene->setFlag(OX_SCENE_SUN_SHADOWS);
        scene->createLightList();
        caster->renderShadow(rc);
        scene->destroyLightList();
        std::vector<oxCMapShadowRecord> out;
        for (int i = 0; i < map->getNumShadowRecords(); ++i)
            out.push_back(*map->getShadowRecord(i));
        return out;
    }

    TestMap* map = nullptr;
    oxCTexture* blob = nullptr;
    oxCObject* caster = nullptr;
};

// Compares the ground plane only: y is left out, so the 0 that callers pass as y states nothing
// about the record.
void expectNear(const oxCVector3d& a, const oxCVector3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(NodeShadows, ALightStraightDownRecordsTheWidenedFootprint) {
    oxCLight* down = light(OX_LIGHT_DIRECTIONAL, oxCVector3d(0, 50, 0), oxCVector3d(90, 0, 0));
    ASSERT_NEAR(down->getDirection().y, -1.0f, 1e-5f);
    const auto records = shadows();
    ASSERT_EQ(records.size(), 1u);
    // The box's half-width of 1 is widened to 8/7, about 1.143, so the footprint runs from 6.857
    // to 9.143 on both axes. Three corners fix the rectangle: p0 to p1 is its x side and p0 to p2
    // its z side.
    const float w = 8.0f / 7.0f;
    expectNear(records[0].p0, oxCVector3d(8 - w, 0, 8 - w));
    expectNear(records[0].p1, oxCVector3d(8 + w, 0, 8 - w));
    expectNear(records[0].p2, oxCVector3d(8 - w, 0, 8 + w));
    EXPECT_EQ(records[0].texture, blob);
    EXPECT_EQ(records[0].light, down);
    EXPECT_EQ(records[0].opacity, 1.0f);
    EXPECT_EQ(records[0].clipHeight, 0.0f);
}

TEST_F(NodeShadows, TheOpacityOverrideScalesOrStopsTheSunShadow) {
    // The sun is also an ordinary shadow light in the scene, so it could be recorded twice, once
    // as the sun and once from the light list. The expected single record with a null light shows
    // that the sun's own shadow replaces the per-light one.
    oxCLight* sun = light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(90, 0, 0));
    oxCShadow::setSunLight(sun);
    caster->setShadowMode(oxSHADOW_COMPLEX);
    caster->setOption(OX_NODE_OPACITY_OVERRIDE);
    caster->setOpacityOverride(0.0f);
    EXPECT_TRUE(shadows().empty());
    caster->setOpacityOverride(0.5f);
    const auto records = shadows();
    ASSERT_EQ(records.size(), 1u) << "one sun shadow, not one per light";
    EXPECT_EQ(records[0].opacity, 0.5f);
    EXPECT_EQ(records[0].light, nullptr);
    // The box enlarged by 0.02 of its radius, seen straight from above.
    const float r = oxCBox3d(-1, 0, -1, 1, 2, 1).getRadius();
    const float e = 1 + 0.02f * r;
    expectNear(records[0].p0, oxCVector3d(8 - e, 0, 8 - e));
    expectNear(records[0].p1, oxCVector3d(8 + e, 0, 8 - e));
    expectNear(records[0].p2, oxCVector3d(8 - e, 0, 8 + e));
}

TEST_F(NodeShadows, LightsAndPlacesThatCastNoShadow) {
    // The pitch whose sine is 0.05, about 2.87 degrees, so the light's direction drops by 0.05 per
    // unit of length. That is still too flat to record, while the 6 degrees of the next case, a
    // drop of about 0.105, is enough.
    const float grazing = std::asin(0.05f) * 180.0f / 3.14159265f;
    const struct {
        const char* what;
        std::function<void()> setUp;
        size_t records;
    } cases[] = {
        {"grazing",
         [&, this] { light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(grazing, 0, 0)); }, 0},
        {"just steep enough",
         [&, this] { light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(6, 0, 0)); }, 1},
        {"point below the top",
         [this] { light(OX_LIGHT_POINT, oxCVector3d(8, 1.5f, 12), oxCVector3d()); }, 0},
        {"point above the top",
         [this] { light(OX_LIGHT_POINT, oxCVector3d(8, 10, 12), oxCVector3d()); }, 1},
        {"spot beside its cone",
         [this] {
             // Unrotated, the spot looks along the horizontal, so the node straight below it is 90
             // degrees off the axis, far outside a cone of 30.
             oxCLight* l = light(OX_LIGHT_SPOT, oxCVector3d(8, 10, 8), oxCVector3d());
             l->setConeAngle(30.0f);
         },
         0},
        {"spot on the node",
         [this] {
             oxCLight* l = light(OX_LIGHT_SPOT, oxCVector3d(8, 10, 8), oxCVector3d(90, 0, 0));
             l->setConeAngle(30.0f);
         },
         1},
        {"local at its range",
         [this] {
             // The light stands exactly 10 above the node's origin, and a range equal to that
             // distance already counts as out of reach; the next case needs 10.5 to get its
             // record.
             oxCLight* l = light(OX_LIGHT_POINT, oxCVector3d(8, 10, 8), oxCVector3d());
             l->setFlag(OX_LIGHT_LOCAL);
             l->setRange(10.0f);
         },
         0},
        {"local within its range",
         [this] {
             oxCLight* l = light(OX_LIGHT_POINT, oxCVector3d(8, 10, 8), oxCVector3d());
             l->setFlag(OX_LIGHT_LOCAL);
             l->setRange(10.5f);
         },
         1},
        {"not a shadow light",
         [this] {
             oxCLight* l = light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(90, 0, 0));
             l->clearFlag(OX_LIGHT_SHADOW);
         },
         0},
        {"standing on a deck",
         [this] {
             // The deck's top is at 3 and the caster is lifted to 3.2, just above it. The deck
             // must be in the scene with its bridge option set before createBridges, which gathers
             // the decks.
             light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(90, 0, 0));
             auto* deck = new maptest::BoxNode(oxCBox3d(0, 0, 0, 16, 3, 16), "deck");
             deck->setOption(OX_NODE_BRIDGE);
             scene->addChild(deck);
             map->createBridges();
             caster->setTranslation(oxCVector3d(8, 3.2f, 8), OX_TRANSFORM_SET);
         },
         0},
        {"two lights",
         [this] {
             // With no sun light set, each shadow light makes a record of its own.
             light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(90, 0, 0));
             light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(60, 30, 0));
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scene, as the lights of the one before would add records of their
        // own. Tearing down first keeps the calls paired with the ones the test framework makes
        // around the test body.
        TearDown();
        SetUp();
        c.setUp();
        const auto records = shadows();
        ASSERT_EQ(records.size(), c.records);
        // Lights of multiplier 1 on an opaque node record intensity 1 (the spot less, off its
        // axis).
        for (const auto& r : records) {
            EXPECT_GT(r.opacity, 0.0f);
            EXPECT_LE(r.opacity, 1.0f);
            if (r.light && r.light->getType() == OX_LIGHT_DIRECTIONAL) {
                EXPECT_EQ(r.opacity, 1.0f);
            }
        }
    }
}

TEST_F(NodeShadows, ASpotLightFadesTowardsTheEdgeOfItsCone) {
    // Straight down from 3 units beside the node and 10 above: the node is 16.7 degrees off the
    // axis of a 30-degree cone.
    oxCLight* spot = light(OX_LIGHT_SPOT, oxCVector3d(11, 10, 8), oxCVector3d(90, 0, 0));
    spot->setConeAngle(30.0f);
    const auto records = shadows();
    ASSERT_EQ(records.size(), 1u);
    // The opacity falls linearly in the cosine, from 1 on the axis to 0 at the cone's edge. Here
    // the cosine is 10 / sqrt(109) = 0.958 and the edge's is 0.866, giving 0.092 / 0.134, about
    // 0.685. The cone angle is measured from the axis, not across the whole cone.
    const float along = 10.0f / std::sqrt(109.0f), c = std::cos(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(records[0].opacity, (along - c) / (1.0f - c), 1e-4f);
    EXPECT_EQ(records[0].light, spot);
}

TEST_F(NodeShadows, AFlatShadowGrowsOutOfTheNodesBase) {
    // The light falls at 45 degrees toward -x: the footprint's top corners are cast 2 units
    // toward -x. A flat node keeps the corner on the lit side at its base.
    const float w = 8.0f / 7.0f;
    // Only p1, the corner on the lit side, depends on the option: 8 + 1.143 - 2 = 7.143 for a
    // plain node, 9.143 for a flat one or one on the ground. The far corners p0 and p2 are shifted
    // in all three cases, so a flat shadow is longer by the 2 units of the cast.
    const struct {
        uint32_t option;
        float p1x;
    } cases[] = {{0, 8 + w - 2}, {OX_NODE_FLAT_SHADOW, 8 + w}, {OX_NODE_ON_GROUND, 8 + w}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TearDown();
        SetUp();
        oxCLight* l = light(OX_LIGHT_DIRECTIONAL, oxCVector3d(), oxCVector3d(45, -90, 0));
        ASSERT_NEAR(l->getDirection().x, -std::sqrt(0.5f), 1e-5f);
        caster->setOption(c.option);
        const auto records = shadows();
        ASSERT_EQ(records.size(), 1u);
        expectNear(records[0].p0, oxCVector3d(8 - w - 2, 0, 8 - w));
        expectNear(records[0].p1, oxCVector3d(c.p1x, 0, 8 - w));
        expectNear(records[0].p2, oxCVector3d(8 - w - 2, 0, 8 + w));
    }
}

} // namespace
