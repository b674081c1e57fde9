// The terrain queries over a map made in the test (heights set point by point), without a map,
// the markers, the range-ring marker and the terrain-following lines.
#include "buildings/effectmodels.h"
#include "oxdummy.h"
#include "oxmap.h"
#include "shell/c3dengine.h"
#include "shell/sceneaids.h"
#include "tests/support/stagedeffects.h"
#include "world/objpos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

// Checks what C3dEngine answers about the ground: heights, water cells, slopes, ground lines and
// markers. The fixture builds a flat-numbered map in memory, lends it to the engine by pointer,
// and each test shapes the heights before it asks. Expected values come either from the map itself
// or from shapes simple enough to work out by hand. The grid has 32 cells a side and so 33 height
// points, which is why height loops run to kGrid inclusive and water loops stop before it.
constexpr int kGrid = 32;

class terrainQueries : public testing::Test {
  protected:
    void SetUp() override {
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kGrid, false));
        engine.map = map.get();
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kGrid;
    }
    // The engine only borrows the map. Members are destroyed in reverse order, so the map goes
    // before the engine, and the pointer must be cleared while both still exist.
    void TearDown() override { engine.map = nullptr; }
    // Heights from a function of the point.
    template <typename F> void shape(F height) {
        for (int z = 0; z <= kGrid; ++z)
            for (int x = 0; x <= kGrid; ++x)
                map->setHeight(x, z, height(x, z));
    }
    // Both ends are passed with y 0; the heights in the result come from the terrain. The point
    // array becomes the caller's, so it is put in owned, and the returned copy's pointer stays
    // good until the fixture is destroyed.
    groundLine line(float x0, float z0, float x1, float z1) {
        groundLine out;
        EXPECT_TRUE(engine.buildGroundLine(out, x0, 0, z0, x1, 0, z1));
        owned.emplace_back(out.points);
        return out;
    }
    C3dEngine engine;
    std::unique_ptr<oxCMap> map;
    std::vector<std::unique_ptr<oxCVector3d[]>> owned;
};

TEST(terrainQueriesWithoutAMap, AnswerNothingAndALineStaysInTheDefaultSquare) {
    C3dEngine engine;
    EXPECT_EQ(engine.getGroundHeight(3, 4), 0.0f);
    EXPECT_EQ(engine.getWaterHeight(3, 4), 0.0f);
    EXPECT_FALSE(engine.isWaterCell(3, 4));
    EXPECT_EQ(engine.getSlopeUnits(3, 4), 0);
    groundLine out;
    // Without a map the square is 64 wide: x -3 is pulled in to 0.01 and x 100 to 63.99, while z
    // 10 is already inside. The ground counts as 0, so y is just the lift of 0.05.
    ASSERT_TRUE(engine.buildGroundLine(out, -3, 0, 10, 100, 0, 10));
    std::unique_ptr<oxCVector3d[]> own(out.points);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out.points[0], oxCVector3d(0.01f, 0.05f, 10));
    EXPECT_EQ(out.points[1], oxCVector3d(64 - 0.01f, 0.05f, 10));
}

TEST_F(terrainQueries, HeightsComeFromTheMap) {
    // The slope differs along x and z so that swapped coordinates show: x + 2z is 11.5 at (3.5, 4)
    // but 11 at (4, 3.5).
    shape([](int x, int z) { return float(x + 2 * z); });
    EXPECT_FLOAT_EQ(engine.getGroundHeight(3.5f, 4), map->getInterpolatedHeight(3.5f, 4, false));
    EXPECT_NE(engine.getGroundHeight(3.5f, 4), engine.getGroundHeight(4, 3.5f));
}

TEST_F(terrainQueries, ACellAtTheWaterHeightIsWaterWhenItsPointIs) {
    shape([](int, int) { return 2.0f; });
    const float ground = engine.getGroundHeight(5.5f, 6.5f);
    map->setPointWater(5, 6, true);
    map->setPointWater(7, 6, false);
    // A cell is water when its point is marked and the level is not below the ground. Equal
    // heights count, 0.01 lower does not, and the unmarked point 7 stays dry at the same level.
    struct {
        float water;
        int x;
        bool expected;
    } cases[] = {
        {ground, 5, true}, {ground + 1, 5, true}, {ground - 0.01f, 5, false}, {ground, 7, false}};
    for (const auto& c : cases) {
        // The query itself sets levelHasWater when it finds water, so the flag is cleared before
        // each case to see that case's effect alone.
        levelHasWater = false;
        engine.waterHeight = c.water;
        EXPECT_EQ(engine.isWaterCell(c.x, 6), c.expected) << c.water << " " << c.x;
        EXPECT_EQ(levelHasWater, c.expected);
    }
}

TEST_F(terrainQueries, SlopeUnitsRunFromFlatToUpright) {
    // One height unit more per point along x: 45 degrees.
    shape([](int x, int) { return float(x); });
    // A right angle maps to 256 units, so 45 degrees gives 45 * 256 / 90 = 128. The conversion
    // truncates: a gradient slightly under 45 would already give 127.
    EXPECT_EQ(engine.getSlopeUnits(4, 4), int(map->getGradient(4, 4) * 256 / 90));
    EXPECT_NEAR(map->getGradient(4, 4), 45.0f, 1e-3f);
    EXPECT_EQ(engine.getSlopeUnits(4, 4), 128);
    shape([](int, int) { return 3.0f; });
    EXPECT_EQ(engine.getSlopeUnits(4, 4), 0);
}

TEST_F(terrainQueries, AFlatLineHasOnlyItsEnds) {
    shape([](int, int) { return 1.0f; });
    const groundLine l = line(2, 3, 20, 25);
    ASSERT_EQ(l.count, 2);
    const float y = engine.getGroundHeight(2, 3) + 0.05f;
    EXPECT_EQ(l.points[0], oxCVector3d(2, y, 3));
    EXPECT_EQ(l.points[1], oxCVector3d(20, y, 25));
}

TEST_F(terrainQueries, ALineAcrossARidgeReachesItsCrest) {
    // A ridge along z at x = 16, 6 units high.
    shape([](int x, int) { return std::max(0.0f, 6.0f - float(std::abs(x - 16))); });
    // The feet of the ridge are at x = 10 and x = 22, both between the ends, so the line has to
    // climb and descend within its length.
    const groundLine l = line(4, 10, 28, 10);
    ASSERT_GT(l.count, 2);
    float highest = 0;
    for (int i = 0; i < l.count; ++i)
        highest = std::max(highest, l.points[i].y);
    const float crest = engine.getGroundHeight(16, 10);
    EXPECT_GE(highest, crest - 0.1f);
    // The upper bound is the crest plus the 0.05 lift, with a small allowance for rounding.
    EXPECT_LE(highest, crest + 0.05f + 1e-4f);
    // Straight slopes are one segment each: the start, the feet, the crest and the end.
    EXPECT_LE(l.count, 6);
}

TEST_F(terrainQueries, OnRandomTerrainEveryPointIsClearOfGroundAndWaterAndInsideTheMap) {
    // The fixed seed repeats the same generator sequence, so a failure can be reproduced; the
    // message then gives the line and point numbers.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<float> height(0.0f, 8.0f);
    for (int z = 0; z <= kGrid; ++z)
        for (int x = 0; x <= kGrid; ++x)
            map->setHeight(x, z, height(random));
    // Heights range from 0 to 8, so a level of 3 leaves some ground in the marked strip x < 10
    // under water and some above it. Both sides of the max below get used.
    map->setWaterHeight(3);
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x)
            if (x < 10)
                map->setPointWater(x, z, true);
    // Ends may lie up to 10 units outside the 32-unit map on either side, so lines also have to be
    // brought inside it.
    std::uniform_real_distribution<float> place(-10.0f, 42.0f);
    for (int n = 0; n < 50; ++n) {
        const groundLine l = line(place(random), place(random), place(random), place(random));
        ASSERT_GE(l.count, 2);
        for (int i = 0; i < l.count; ++i) {
            const oxCVector3d& p = l.points[i];
            EXPECT_GT(p.x, 0.0f);
            EXPECT_LT(p.x, float(kGrid));
            EXPECT_GT(p.z, 0.0f);
            EXPECT_LT(p.z, float(kGrid));
            const float clear =
                std::max(engine.getGroundHeight(p.x, p.z), engine.getWaterHeight(p.x, p.z)) + 0.05f;
            EXPECT_NEAR(p.y, clear, 1e-4f) << n << " " << i;
        }
    }
}

TEST_F(terrainQueries, MarkersMoveAndRangeRingsFollowTheTerrainOrStayAboveWater) {
    oxCDummy a, b;
    engine.placeMarkerA(objpos(1, 2, 3)); // no marker nodes yet: nothing happens
    engine.markerNodes[0] = &a;
    engine.markerNodes[1] = &b;
    engine.placeMarkerA(objpos(1, 2, 3));
    engine.placeMarkerB(objpos(4, 5, 6));
    EXPECT_EQ(a.getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(b.getTranslation(), oxCVector3d(4, 5, 6));
    // The two dummies are locals and die before the fixture's engine, so their addresses are taken
    // out again.
    engine.markerNodes[0] = engine.markerNodes[1] = nullptr;

    // The ground marker's rings: set B following the terrain, set A above the water.
    jxtest::stagedEffectModels models(engine);
    // The arguments are the position, then three radii, then the choice of set: false places set
    // 1, true places set 0. The zero radius in the second call makes that ring hidden.
    engine.drawGroundMarker(1, 2, 3, 4, 5, 6, false);
    engine.drawGroundMarker(7, 2, 9, 4, 0, 6, true);
    const struct {
        int set, ring;
        float x, z, radius;
    } rings[] = {{1, 0, 1, 3, 4}, {1, 1, 1, 3, 5}, {1, 2, 1, 3, 6},
                 {0, 0, 7, 9, 4}, {0, 1, 7, 9, 0}, {0, 2, 7, 9, 6}};
    for (const auto& r : rings) {
        const jxtest::placedRing placed = jxtest::placedRingOf(r.set, r.ring);
        EXPECT_NEAR(placed.x, r.x, 1e-3f) << r.set << " " << r.ring;
        EXPECT_NEAR(placed.z, r.z, 1e-3f) << r.set << " " << r.ring;
        EXPECT_NEAR(placed.radius, r.radius, 1e-3f) << r.set << " " << r.ring;
        EXPECT_EQ(placed.hidden, r.radius == 0.0f) << r.set << " " << r.ring;
    }
}

} // namespace
