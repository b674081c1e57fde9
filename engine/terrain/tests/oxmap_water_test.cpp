// oxCMap's water and bridges: the water level in height units, basins flooded from a seed cell
// and drained again (against a breadth-first evaluation of the same rule, on small maps and on
// the largest grid), and the bridge decks the ground queries stand on.
#include "maptest.h"

#include <gtest/gtest.h>

#include <cmath>

#include <deque>
#include <random>
#include <utility>
#include <vector>

using maptest::BoxNode;
using maptest::TestMap;

namespace {

// The points the fill from seed cell (sx, sz) sets, found breadth-first: a cell is wet unless
// all four corners are at or above the level; a wet cell spreads across each edge that has a
// corner below the level.
std::vector<uint8_t> expectedWater(const oxCMap& map, int sx, int sz) {
    const int n = map.getGridDim();
    const float w = map.getWaterLevel();
    std::vector<uint8_t> seen(size_t(n * n), 0), wet(size_t((n + 1) * (n + 1)), 0);
    std::deque<std::pair<int, int>> queue;
    if (sx >= 0 && sx < n && sz >= 0 && sz < n)
        queue.emplace_back(sx, sz);
    while (!queue.empty()) {
        const auto [x, z] = queue.front();
        queue.pop_front();
        if (x < 0 || x >= n || z < 0 || z >= n || seen[size_t(x + z * n)])
            continue;
        seen[size_t(x + z * n)] = 1;
        const bool b00 = map.getHeight(x, z) < w, b10 = map.getHeight(x + 1, z) < w;
        const bool b01 = map.getHeight(x, z + 1) < w, b11 = map.getHeight(x + 1, z + 1) < w;
        if (!b00 && !b10 && !b01 && !b11)
            continue;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                wet[size_t((x + i) + (z + j) * (n + 1))] = 1;
        if (b00 || b01)
            queue.emplace_back(x - 1, z);
        if (b10 || b11)
            queue.emplace_back(x + 1, z);
        if (b00 || b10)
            queue.emplace_back(x, z - 1);
        if (b01 || b11)
            queue.emplace_back(x, z + 1);
    }
    return wet;
}

void dryAll(oxCMap& map) {
    const int n = map.getGridDim();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            map.setPointWater(x, z, false);
}

void expectWaterIs(const oxCMap& map, const std::vector<uint8_t>& wet) {
    const int n = map.getGridDim();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            ASSERT_EQ(map.getPointWater(x, z), wet[size_t(x + z * (n + 1))] != 0) << x << "," << z;
}

} // namespace

TEST(oxCMapWater, TheWaterLevelIsKeptInMapUnitsAndAnsweredInHeightUnits) {
    TestMap map(8);
    map.setWaterHeight(10);
    EXPECT_FLOAT_EQ(map.getWaterLevel(), 0.2f);
    EXPECT_EQ(map.getWaterHeight(), 10);
    EXPECT_EQ(map.getPointWaterHeight(1, 1), 10); // fresh points are in water
    map.setPointWaterHeight(1, 1, 10);            // not above the level
    EXPECT_FALSE(map.getPointWater(1, 1));
    EXPECT_EQ(map.getPointWaterHeight(1, 1), 0);
    map.setPointWaterHeight(1, 1, 11);
    EXPECT_TRUE(map.getPointWater(1, 1));
    EXPECT_EQ(map.getPointWaterHeight(-1, 1), 0);
}

TEST(oxCMapWater, ADrySeedChangesNothing) {
    TestMap map(16);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            map.setPointHeight(x, z, 20 + (x * z) % 7);
    map.setWaterHeight(20); // every point at or above the level
    dryAll(map);
    map.getPoint(3, 3).water = 1;
    map.preprocess();
    map.addWater(5, 5);
    std::vector<uint8_t> unchanged(size_t(17 * 17), 0);
    unchanged[size_t(3 + 3 * 17)] = 1;
    expectWaterIs(map, unchanged);
    EXPECT_FALSE(map.isBuilt()) << "a fill invalidates";
}

TEST(oxCMapWater, ABasinFloodsToItsRimAndDrainsExceptLockedPoints) {
    TestMap map(16);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            map.setPointHeight(x, z, 30);
    // A basin of points at 0 from (4, 4) to (9, 7), and a second one apart from it.
    for (int z = 4; z <= 7; ++z)
        for (int x = 4; x <= 9; ++x)
            map.setPointHeight(x, z, 0);
    map.setPointHeight(13, 13, 0);
    map.setWaterHeight(10);
    dryAll(map);
    map.setPointFlag(9, 8, OX_MAP_POINT_LOCKED); // on the rim

    map.addWater(6, 5);
    std::vector<uint8_t> wet = expectedWater(map, 6, 5);
    wet[size_t(9 + 8 * 17)] = 0; // locked: keeps its flag
    expectWaterIs(map, wet);
    // The rim: points of cells touching the basin are wet; the cells beyond stay dry.
    EXPECT_TRUE(map.getPointWater(3, 3));
    EXPECT_TRUE(map.getPointWater(10, 8));
    EXPECT_FALSE(map.getPointWater(2, 5));
    EXPECT_FALSE(map.getPointWater(13, 13)) << "the other basin is not joined";
    // A locked point inside keeps its water when the basin drains.
    map.setPointFlag(6, 6, OX_MAP_POINT_LOCKED);
    map.removeWater(6, 5);
    std::vector<uint8_t> left(size_t(17 * 17), 0);
    left[size_t(6 + 6 * 17)] = 1;
    expectWaterIs(map, left);

    // A seed outside the grid does nothing.
    map.addWater(-1, 5);
    map.addWater(5, 16);
    expectWaterIs(map, left);
}

TEST(oxCMapWater, FloodingTheLargestGridKeepsItsOrderWithoutDeepRecursion) {
    // A serpentine channel through a 512 grid: the longest chain of cells a fill can follow.
    TestMap map(512);
    map.setWaterHeight(10);
    for (int z = 0; z <= 512; ++z)
        for (int x = 0; x <= 512; ++x)
            map.setPointHeight(x, z, 0);
    for (int wall = 4; wall < 512; wall += 4) {
        const int gap = (wall / 4) % 2 ? 510 : 2;
        for (int x = 0; x <= 512; ++x)
            if (x < gap - 1 || x > gap + 1)
                map.setPointHeight(x, wall, 40);
    }
    dryAll(map);
    map.addWater(1, 1);
    expectWaterIs(map, expectedWater(map, 1, 1));
    EXPECT_TRUE(map.getPointWater(500, 509));
    map.removeWater(1, 1);
    expectWaterIs(map, std::vector<uint8_t>(size_t(513 * 513), 0));
}

TEST(oxCMapWater, RandomBasinsFloodAsTheRuleSays) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        TestMap map(32);
        maptest::randomHeights(map, rng, 60);
        map.setWaterHeight(25);
        dryAll(map);
        std::uniform_int_distribution<int> cell(0, 31);
        const int x = cell(rng), z = cell(rng);
        map.addWater(x, z);
        expectWaterIs(map, expectedWater(map, x, z));
    }
}

// ---- bridges ------------------------------------------------------------------------------------

namespace {

// A flat map at height 1 in a scene that the deck nodes join.
class Bridges : public testing::Test {
  protected:
    void SetUp() override {
        scene.addChild(map);
        for (int z = 0; z <= 8; ++z)
            for (int x = 0; x <= 8; ++x)
                map->setHeight(x, z, 1.0f);
    }
    oxCScene scene;
    TestMap* map = new TestMap(8);
};

} // namespace

TEST_F(Bridges, TheHigherDeckWinsEdgesInclusiveAndHiddenSourcesAreIgnored) {
    BoxNode* low = new BoxNode(oxCBox3d(2, 0, 2, 4, 2, 4), "low");
    BoxNode* high = new BoxNode(oxCBox3d(3, 0, 3, 6, 5, 6), "high");
    BoxNode* hidden = new BoxNode(oxCBox3d(0, 0, 0, 8, 9, 8), "hidden");
    BoxNode* under = new BoxNode(oxCBox3d(6, 0, 6, 7, 0.5f, 7), "under");
    for (BoxNode* b : {low, high, hidden, under}) {
        scene.addChild(b);
        b->setOption(OX_NODE_BRIDGE);
    }
    hidden->setOption(OX_NODE_HIDDEN);
    scene.addChild(new BoxNode(oxCBox3d(0, 0, 0, 8, 20, 8), "plain")); // not a bridge
    map->createBridges();
    ASSERT_EQ(map->getNumBridges(), 3);

    float h = 0.0f;
    ASSERT_TRUE(map->getBridgeHeight(2.5f, 2.5f, h));
    EXPECT_EQ(h, 2.0f);
    ASSERT_TRUE(map->getBridgeHeight(3.5f, 3.5f, h)); // two decks: the higher one
    EXPECT_EQ(h, 5.0f);
    ASSERT_TRUE(map->getBridgeHeight(6.0f, 6.0f, h)); // on the edge counts
    EXPECT_EQ(h, 5.0f);
    h = -1.0f;
    EXPECT_FALSE(map->getBridgeHeight(1.0f, 7.0f, h));
    EXPECT_EQ(h, -1.0f);

    EXPECT_EQ(map->getInterpolatedHeight(2.5f, 2.5f, true), 2.0f);
    EXPECT_EQ(map->getInterpolatedHeight(2.5f, 2.5f, false), 1.0f);
    EXPECT_EQ(map->getInterpolatedHeight(6.5f, 6.5f, true), 1.0f); // a deck below the ground
    EXPECT_EQ(map->getInterpolatedNormal(2.5f, 2.5f, true), oxCVector3d(0, 1, 0));

    // A source that becomes visible is picked up by the next rebuild; a moved deck moves.
    hidden->clearOption(OX_NODE_HIDDEN);
    high->setTranslation(oxCVector3d(0.0f, 1.0f, 0.0f), OX_TRANSFORM_SET);
    map->createBridges();
    EXPECT_EQ(map->getNumBridges(), 4);
    ASSERT_TRUE(map->getBridgeHeight(3.5f, 3.5f, h));
    EXPECT_EQ(h, 9.0f);
    // An undefined position stands on no deck.
    for (const auto& at : {std::pair{NAN, 3.5f}, std::pair{3.5f, NAN}, std::pair{NAN, NAN}}) {
        h = -1.0f;
        EXPECT_FALSE(map->getBridgeHeight(at.first, at.second, h)) << at.first << " " << at.second;
        EXPECT_EQ(h, -1.0f);
    }
    map->destroyBridges();
    EXPECT_FALSE(map->hasBridges());
    EXPECT_FALSE(map->getBridgeHeight(3.5f, 3.5f, h));
}

TEST_F(Bridges, APositionIsOnABridgeAboveTheMidpointBetweenGroundAndDeck) {
    BoxNode* deck = new BoxNode(oxCBox3d(2, 0, 2, 6, 3, 6), "deck");
    deck->setOption(OX_NODE_BRIDGE);
    scene.addChild(deck);
    map->createBridges();
    // Ground 1, deck 3: the midpoint is 2.
    EXPECT_TRUE(map->isOnBridge(oxCVector3d(4.0f, 2.001f, 4.0f)));
    EXPECT_FALSE(map->isOnBridge(oxCVector3d(4.0f, 1.999f, 4.0f)));
    EXPECT_FALSE(map->isOnBridge(oxCVector3d(4.0f, 2.0f, 4.0f)));
    // Without a deck overhead, never, whatever the height.
    EXPECT_FALSE(map->isOnBridge(oxCVector3d(7.0f, 100.0f, 7.0f)));
    EXPECT_FALSE(map->isOnBridge(oxCVector3d(7.0f, -100.0f, 7.0f)));
    // Heights far beyond the fixed-point range compare without overflow.
    EXPECT_TRUE(map->isOnBridge(oxCVector3d(4.0f, 1e9f, 4.0f)));
    EXPECT_FALSE(map->isOnBridge(oxCVector3d(4.0f, -1e9f, 4.0f)));
    EXPECT_FALSE(map->isOnBridge(oxCVector3d(4.0f, NAN, 4.0f)));
    // With the decks gone, nothing is on a bridge, not even where one stood.
    map->destroyBridges();
    for (float y : {2.001f, 3.0f, 1e9f, -1e9f, NAN})
        EXPECT_FALSE(map->isOnBridge(oxCVector3d(4.0f, y, 4.0f))) << y;
}
