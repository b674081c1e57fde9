// oxCMap's level-of-detail preprocessing (roughness, its propagation, layer masks, height bounds,
// the sector pass against a full pass), the fan table, and the lighting of the points: normals,
// lit colours, contour colours and the rule that decides when everything is relit.
#include "maptest.h"

#include "oxlight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using maptest::TestMap;

namespace {

// Channels within one step: a normal made with the fast inverse square root is up to 0.2 %
// short of unit length, and a light's direction is as exact as its rotation.
void expectNearColour(const oxCColour& got, const oxCColour& want) {
    EXPECT_NEAR(got.getRed(), want.getRed(), 1) << std::hex << got.getARGB();
    EXPECT_NEAR(got.getGreen(), want.getGreen(), 1) << std::hex << got.getARGB();
    EXPECT_NEAR(got.getBlue(), want.getBlue(), 1) << std::hex << got.getARGB();
    EXPECT_EQ(got.getAlpha(), want.getAlpha());
}

void flatAt(oxCMap& map, int h) {
    const int n = map.getGridDim();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            map.setPointHeight(x, z, h);
}

} // namespace

TEST(oxCMapPreprocess, FlatMapsAboveOrUnderWaterAreSmoothEverywhere) {
    for (int water : {0, 50}) {
        TestMap map(16);
        flatAt(map, 20);
        map.setWaterHeight(water); // 20 is above 0 and under 50
        map.preprocess();
        EXPECT_TRUE(map.isBuilt());
        for (int z = 0; z <= 16; ++z)
            for (int x = 0; x <= 16; ++x)
                ASSERT_EQ(map.getd2(x, z), 0.0f) << water << ": " << x << "," << z;
    }
}

TEST(oxCMapPreprocess, RoughnessIsTheLargestMidpointDeviationOverTheBlockSize) {
    TestMap map(16);
    flatAt(map, 100);
    map.setHeightScale(1.0f);
    flatAt(map, 100);
    map.setPointHeight(6, 4, 110); // the (z -) edge midpoint of the size-4 block at (6, 6)
    EXPECT_FLOAT_EQ(map.evaluate_d2(6, 6, 4), 10.0f / 4.0f);
    map.setPointHeight(6, 6, 130); // the centre, against both diagonals
    EXPECT_FLOAT_EQ(map.evaluate_d2(6, 6, 4), 30.0f / 4.0f);
    EXPECT_EQ(map.evaluate_d2(6, 6, 1), 0.0f);
    EXPECT_EQ(map.evaluate_d2(-2, 6, 4), 0.0f);

    // Nine points exactly at the water level: neither all under nor all above it.
    map.setWaterHeight(100);
    map.setPointHeight(6, 4, 100);
    map.setPointHeight(6, 6, 100);
    EXPECT_FLOAT_EQ(map.evaluate_d2(6, 6, 4), 1.0f / 4.0f);
    // Full detail: 1 whatever the size.
    map.setPointFlag(6, 6, OX_MAP_POINT_FULL_DETAIL);
    EXPECT_EQ(map.evaluate_d2(6, 6, 4), 1.0f);
}

TEST(oxCMapPreprocess, PropagationRaisesTheBlocksThatTouchARoughBlockFromOutside) {
    for (const float c : {2.0f, 4.0f}) {
        TestMap map(32);
        flatAt(map, 10); // above the water
        map.setMinimumGlobalRes(c);
        map.setPointFlag(10, 10, OX_MAP_POINT_FULL_DETAIL); // a size-4 block
        map.preprocess();
        const float k = c / (2.0f * (c - 1.0f)); // 1, then 2/3
        EXPECT_EQ(map.getd2(10, 10), 1.0f);
        // The size-8 blocks it touches from outside, and not its own parent.
        for (const auto& [x, z] : {std::pair(4, 4), std::pair(4, 12), std::pair(12, 4)})
            EXPECT_FLOAT_EQ(map.getd2(x, z), k) << c << ": " << x << "," << z;
        EXPECT_EQ(map.getd2(12, 12), 0.0f);
        EXPECT_EQ(map.getd2(20, 20), 0.0f);
    }
}

TEST(oxCMapPreprocess, LayerMasksComeFromTheWaterFlagsHeightsAndBlends) {
    TestMap map(2);
    map.setWaterHeight(10);
    const float under = 5 * 0.02f, above = 20 * 0.02f, at = 10 * 0.02f;
    struct Case {
        const char* what;
        float h[4];
        uint8_t water[4];
        int alpha[4];
        int mask;
    };
    const Case cases[] = {
        {"water, all under", {under, under, under, under}, {1, 1, 1, 1}, {0, 0, 0, 0}, 12},
        {"water-flagged, at or above", {at, above, at, above}, {1, 1, 1, 1}, {0, 0, 0, 0}, 9},
        {"one not flagged", {under, under, under, under}, {1, 1, 0, 1}, {0, 0, 0, 0}, 9},
        {"shore", {under, above, under, above}, {1, 1, 1, 1}, {0, 0, 0, 0}, 13},
        {"second layer only", {above, above, above, above}, {0, 0, 0, 0}, {255, 255, 255, 255}, 10},
        {"both layers", {above, above, above, above}, {0, 0, 0, 0}, {0, 255, 40, 255}, 11},
    };
    for (const Case& c : cases) {
        _oxMapPoint p[4];
        for (int i = 0; i < 4; ++i) {
            p[i].reset(c.h[i]);
            p[i].water = c.water[i];
            p[i].colour.setAlpha(c.alpha[i]);
        }
        EXPECT_EQ(map.calculateLayering(p[0], p[1], p[2], p[3]), c.mask) << c.what;
    }
}

TEST(oxCMapPreprocess, HeightBoundsTakeInTheWaterLevelOfWaterPoints) {
    TestMap map(8);
    flatAt(map, 50);
    map.setWaterHeight(10);
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            map.setPointWater(x, z, false);
    map.setPointHeight(5, 5, 80);
    map.setPointWater(2, 2, true); // in water but above the level
    map.preprocess();
    EXPECT_FLOAT_EQ(map.getPoint(1, 1).minHeight, 10 * 0.02f);
    EXPECT_FLOAT_EQ(map.getPoint(1, 1).maxHeight, 50 * 0.02f);
    EXPECT_FLOAT_EQ(map.getPoint(5, 5).minHeight, 50 * 0.02f);
    EXPECT_FLOAT_EQ(map.getPoint(5, 5).maxHeight, 80 * 0.02f);
    // The root holds the whole map's range; the map's box follows it, the fog offset on top.
    EXPECT_FLOAT_EQ(map.getPoint(4, 4).minHeight, 10 * 0.02f);
    EXPECT_FLOAT_EQ(map.getPoint(4, 4).maxHeight, 80 * 0.02f);
    map.setFogOffset(0.5f);
    map.preprocess();
    const oxCBox3d& box = map.getOwnBoundingBox();
    EXPECT_EQ(box.getMinX(), 0.0f);
    EXPECT_EQ(box.getMaxZ(), 8.0f);
    EXPECT_FLOAT_EQ(box.getMinY(), 10 * 0.02f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 80 * 0.02f + 0.5f);
}

TEST(oxCMapPreprocess, WithNoSectorMarkedTheSectorPassChangesNothing) {
    std::mt19937 rng(2);
    TestMap map(32);
    maptest::randomHeights(map, rng, 300);
    map.preprocess();
    const std::vector<_oxMapPoint> before(&map.getPoint(0, 0), &map.getPoint(0, 0) + 33 * 33);
    map.setHeight(5, 5, 99.0f); // no mark
    map.preprocess_sectors();
    map.setHeight(5, 5, before[5 + 5 * 33].height);
    EXPECT_EQ(std::memcmp(before.data(), &map.getPoint(0, 0), sizeof(_oxMapPoint) * 33 * 33), 0);
}

TEST(oxCMapPreprocess, TheSectorPassAgreesWithAFullPassAndNeverLowersRoughness) {
    std::mt19937 rng(9);
    for (int round = 0; round < 6; ++round) {
        TestMap edited(64), full(64);
        std::uniform_int_distribution<int> h(0, 400), xz(0, 64), alpha(0, 1);
        for (int z = 0; z <= 64; ++z) {
            for (int x = 0; x <= 64; ++x) {
                const int v = h(rng);
                const bool wet = (x * z) % 5 == 0;
                for (TestMap* m : {&edited, &full}) {
                    m->setPointHeight(x, z, v);
                    m->setPointWater(x, z, wet);
                }
            }
        }
        for (TestMap* m : {&edited, &full}) {
            m->setWaterHeight(120);
            m->preprocess();
        }
        for (int i = 0; i < 12; ++i) {
            const int x = xz(rng), z = xz(rng), v = h(rng), a = alpha(rng) * 255;
            for (TestMap* m : {&edited, &full}) {
                m->setPointHeight(x, z, v);
                m->setPointBlend(1, x, z, a);
                m->setPointColour(0, x, z, oxCColour(v % 256, 0, 0, 0));
            }
        }
        ASSERT_GT(edited.markedSectorCount(), 0);
        edited.preprocess_sectors();
        full.preprocess();
        EXPECT_EQ(edited.markedSectorCount(), 0);
        EXPECT_TRUE(edited.isBuilt());
        for (int z = 0; z <= 64; ++z) {
            for (int x = 0; x <= 64; ++x) {
                const _oxMapPoint& e = edited.getPoint(x, z);
                const _oxMapPoint& f = full.getPoint(x, z);
                ASSERT_EQ(std::memcmp(e.quadrantLayers, f.quadrantLayers, 4), 0) << x << "," << z;
                ASSERT_EQ(e.minHeight, f.minHeight) << x << "," << z;
                ASSERT_EQ(e.maxHeight, f.maxHeight) << x << "," << z;
                ASSERT_GE(e.d2, f.d2) << x << "," << z;
                ASSERT_EQ(e.normal, f.normal) << x << "," << z;
            }
        }
    }
}

TEST(oxCMapPreprocess, TheFanTableFollowsTheLeafQuadrantsAndTheNeighboursBetweenThem) {
    oxCMap::generate_fans();
    // Leaf-quadrant bits 3..0 and the case with every neighbour refined (key bits 4-7 clear) and
    // with none refined (set).
    struct Row {
        int leaves, allRefined, noneRefined;
    };
    const Row rows[] = {{0x0, 46, 46}, {0x1, 44, 44}, {0x2, 43, 43}, {0x3, 37, 36},
                        {0x4, 45, 45}, {0x5, 39, 38}, {0x6, 41, 41}, {0x7, 31, 28},
                        {0x8, 42, 42}, {0x9, 40, 40}, {0xA, 35, 34}, {0xB, 23, 20},
                        {0xC, 33, 32}, {0xD, 27, 24}, {0xE, 19, 16}, {0xF, 15, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(oxCMap::getFanCase(r.leaves), r.allRefined) << r.leaves;
        EXPECT_EQ(oxCMap::getFanCase(r.leaves | 0xF0), r.noneRefined) << r.leaves;
    }
    // All four leaves: z+ is worth 1, z- 2, x- 4, x+ 8.
    EXPECT_EQ(oxCMap::getFanCase(0x0F | 0x20 | 0x40 | 0x80), 1);
    EXPECT_EQ(oxCMap::getFanCase(0x0F | 0x10 | 0x40 | 0x80), 2);
    EXPECT_EQ(oxCMap::getFanCase(0x0F | 0x10 | 0x20 | 0x80), 4);
    EXPECT_EQ(oxCMap::getFanCase(0x0F | 0x10 | 0x20 | 0x40), 8);
    // Three leaves (-,-), (+,-), (+,+): only z- and x+ matter.
    EXPECT_EQ(oxCMap::getFanCase(0x07 | 0x10 | 0x40), 31);
    EXPECT_EQ(oxCMap::getFanCase(0x07 | 0x20), 30);
}

// ---- lighting -----------------------------------------------------------------------------------

TEST(oxCMapLighting, AFlatMapIsLevelInsideAndTiltsAwayAtItsBorder) {
    TestMap map(8);
    flatAt(map, 100);
    map.update_normals();
    for (const auto& [x, z] : {std::pair(4, 4), std::pair(1, 7)}) {
        const oxCVector3d n = map.getPointNormal(x, z);
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
        EXPECT_NEAR(n.y, 1.0f, 2e-3f);
    }
    EXPECT_LT(map.getPointNormal(0, 4).x, 0.0f);
    EXPECT_EQ(map.getPointNormal(0, 4).z, 0.0f);
    EXPECT_GT(map.getPointNormal(8, 4).x, 0.0f);
    EXPECT_GT(map.getPointNormal(4, 8).z, 0.0f);
    EXPECT_NEAR(map.getPointNormal(0, 0).length(), 1.0f, 2e-3f);
}

namespace {

class Lighting : public testing::Test {
  protected:
    void SetUp() override {
        map = new TestMap(8);
        scene.addChild(map);
        flatAt(*map, 100);
        for (int z = 0; z <= 8; ++z)
            for (int x = 0; x <= 8; ++x)
                map->setPointColour(0, x, z, oxCColour(255, 255, 255, 0));
        map->preprocess();
        scene.update(); // the scene finds its map
    }
    // A directional terrain light pointing straight down, shining.
    oxCLight* sun() {
        auto* l = new oxCLight;
        l->setType(OX_LIGHT_DIRECTIONAL);
        l->setFlag(OX_LIGHT_MAP);
        l->setRotation(oxCVector3d(90.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        scene.addChild(l);
        l->update();
        return l;
    }
    // The relight rule as a frame runs it: the scene's light list, then the map's check.
    void frame() {
        scene.createLightList();
        map->checkLighting();
        scene.destroyLightList();
    }
    // A new light relights twice: once for the count, then for the changed flag it was made with.
    void settle() {
        frame();
        frame();
    }
    static void remove(oxCLight* light) {
        light->unlink();
        delete light;
    }
    oxCColour lit(int x, int z) { return map->getPoint(x, z).litColour; }

    oxCScene scene;
    TestMap* map = nullptr;
};

} // namespace

TEST_F(Lighting, WithoutLightsAWhitePointTakesTheDefaultLight) {
    frame();
    EXPECT_EQ(map->lightingStamp(), 0);
    // 255 x 0.8 x 1.4 x 0.642 with a black ambient; the alpha is left alone.
    EXPECT_EQ(lit(4, 4), oxCColour(183, 183, 183, 0));
    scene.setAmbientColour(oxCColour(100, 50, 0, 255)); // relights through the map
    EXPECT_EQ(map->lightingStamp(), -1);
    frame();
    EXPECT_EQ(lit(4, 4), oxCColour(203, 193, 183, 0));
}

TEST_F(Lighting, ALightFromStraightAboveGivesTheFullDiffuseColour) {
    oxCLight* light = sun();
    ASSERT_NEAR(light->getDirection().y, -1.0f, 1e-5f);
    scene.setAmbientColour(oxCColour(100, 50, 0, 255));
    frame();
    EXPECT_EQ(map->lightingStamp(), 1);
    expectNearColour(lit(4, 4), oxCColour(204 + 20, 204 + 10, 204, 0));
    // A light from below darkens: the negative term is kept, then the channel clamps.
    light->setRotation(oxCVector3d(-90.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    light->hasChanged();
    frame();
    EXPECT_EQ(lit(4, 4), oxCColour(0, 0, 0, 0));
    remove(light);
}

TEST_F(Lighting, ChangedLightsRelightAtTheNextFrameAndACountChangeAtOnce) {
    oxCLight* light = sun();
    settle();
    // An edit behind the rule's back shows whether a frame relit.
    map->getPoint(4, 4).litColour = oxCColour(1, 2, 3, 0);
    frame();
    EXPECT_EQ(lit(4, 4), oxCColour(1, 2, 3, 0)) << "nothing changed: no relight";

    light->setColour(oxCColour(255, 0, 0, 255)); // raises its changed flag
    ASSERT_TRUE(light->getFlag(OX_LIGHT_CHANGED));
    frame();
    expectNearColour(lit(4, 4), oxCColour(204, 0, 0, 0));
    EXPECT_FALSE(light->getFlag(OX_LIGHT_CHANGED)) << "read and cleared";

    // A second light changes the count: relit with both; its changed flag waits a frame.
    oxCLight* other = sun();
    other->setColour(oxCColour(0, 0, 255, 255));
    ASSERT_TRUE(other->getFlag(OX_LIGHT_CHANGED));
    frame();
    EXPECT_EQ(map->lightingStamp(), 2);
    expectNearColour(lit(4, 4), oxCColour(204, 0, 204, 0));
    EXPECT_TRUE(other->getFlag(OX_LIGHT_CHANGED));
    map->getPoint(4, 4).litColour = oxCColour(1, 2, 3, 0);
    frame();
    expectNearColour(lit(4, 4), oxCColour(204, 0, 204, 0));
    EXPECT_FALSE(other->getFlag(OX_LIGHT_CHANGED));

    remove(other);
    frame();
    EXPECT_EQ(map->lightingStamp(), 1);
    expectNearColour(lit(4, 4), oxCColour(204, 0, 0, 0));
    remove(light);
    frame();
    EXPECT_EQ(map->lightingStamp(), 0);
    EXPECT_EQ(lit(4, 4), oxCColour(183, 183, 183, 0));
}

TEST_F(Lighting, ContourModeColoursByTheRoundedHeight) {
    map->setPointHeight(1, 1, 128);
    map->setPointHeight(2, 1, 300);
    map->setPointHeight(3, 1, 0);
    map->setFlag(OX_MAP_CONTOURS);
    frame();
    EXPECT_EQ(lit(1, 1), oxCColour(128, 128, 128, 255));
    EXPECT_EQ(lit(2, 1), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(lit(3, 1), oxCColour(0, 0, 0, 255));
    map->setContourParameters(100, 200, oxCColour(0, 0, 255, 255), oxCColour(255, 0, 0, 0));
    map->invalidateLighting();
    frame();
    EXPECT_EQ(lit(1, 1), interpolate(oxCColour(0, 0, 255, 255), oxCColour(255, 0, 0, 0), 0.28f));
    // A range without width stays defined: the low colour up to low, the high one above.
    map->setContourParameters(128, 128, oxCColour(0, 0, 255, 255), oxCColour(255, 0, 0, 255));
    map->invalidateLighting();
    frame();
    EXPECT_EQ(lit(1, 1), oxCColour(0, 0, 255, 255));
    EXPECT_EQ(lit(2, 1), oxCColour(255, 0, 0, 255));
}

TEST_F(Lighting, TheSectorPassRelightsTheEditedSectorWithTheLastLights) {
    sun();
    frame();
    expectNearColour(lit(4, 4), oxCColour(204, 204, 204, 0));
    map->setPointColour(0, 4, 4, oxCColour(100, 100, 100, 0));
    map->update(); // builds the light lists, runs the sector pass
    expectNearColour(lit(4, 4), oxCColour(80, 80, 80, 0));
}
