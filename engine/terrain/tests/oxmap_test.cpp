// oxCMap's ground queries: the answers of a map without a grid, interpolation on the two
// triangles of a cell, the water height of a point, bridge decks and line of sight.
#include "oxmap.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A node with a box of its own geometry.
class BoxNode : public oxCNode {
  public:
    explicit BoxNode(const oxCBox3d& b, const char* n = "box") : box(b) { name.setString(n); }
    ~BoxNode() override { deleteChildren(); }
    const oxCBox3d& getOwnBoundingBox() override {
        if (!own_bounds_valid) {
            own_bounds = box;
            own_bounds_valid = true;
        }
        return own_bounds;
    }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_OBJECT; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "object"; }
    void render(oxCRenderContext*) override {}
    void update() override {}
    oxCBox3d box;
};

// A map whose grid is made without terrain files.
class GridMap : public oxCMap {
  public:
    explicit GridMap(int n) { createPointsArray(n); }
    GridMap() = default;
    int lightingStamp() const { return lighting_stamp; }
    void setBuilt() { built = true; }
    void setWaterLevel(float mapUnits) { water_level = mapUnits; }
};

BoxNode* pointAt(const oxCVector3d& p, const char* n = "p") {
    BoxNode* b = new BoxNode(oxCBox3d(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f), n);
    b->setTranslation(p, OX_TRANSFORM_SET);
    return b;
}

} // namespace

TEST(oxCMap, AMapWithoutAGridAnswersFlatGroundAtItsHeight) {
    oxCScene scene;
    GridMap* map = new GridMap;
    scene.addChild(map);
    EXPECT_EQ(map->getNodeType(), OX_NODE_TYPE_MAP);
    EXPECT_STREQ(map->getTypeString(), "map");
    EXPECT_FALSE(map->isAnimated());
    EXPECT_TRUE(map->getOption(OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION));
    EXPECT_EQ(map->getGridDim(), 0);
    EXPECT_FALSE(map->isBuilt());
    EXPECT_FALSE(map->hasBridges());
    EXPECT_EQ(map->getInterpolatedHeight(3.0f, 4.0f, true), 0.0f);
    EXPECT_EQ(map->getInterpolatedNormal(3.0f, 4.0f, true), oxCVector3d(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(map->getInterpolatedWaterHeight(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(map->getHeight(0, 0), 0.0f);
    EXPECT_FALSE(map->is_valid_point(0, 0));
    float deck = 7.0f;
    EXPECT_FALSE(map->getBridgeHeight(0.0f, 0.0f, deck));
    EXPECT_EQ(deck, 7.0f);

    BoxNode* a = pointAt(oxCVector3d(1.0f, 1.0f, 1.0f), "a");
    BoxNode* b = pointAt(oxCVector3d(5.0f, 1.0f, 1.0f), "b");
    scene.addChild(a);
    scene.addChild(b);
    EXPECT_FALSE(map->lineOfSight(a, nullptr));
    EXPECT_FALSE(map->lineOfSight(nullptr, b));
    EXPECT_TRUE(map->lineOfSight(a, a));
    EXPECT_TRUE(map->lineOfSight(a, b));

    map->invalidateLighting();
    EXPECT_EQ(map->lightingStamp(), -1);
}

TEST(oxCMap, HeightsInterpolateOnTheTrianglesOfEachCell) {
    GridMap map(4);
    ASSERT_EQ(map.getGridDim(), 4);
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            map.setHeight(x, z, 2.0f);
    // A flat map answers its height everywhere inside, scaled and raised by the node.
    map.setScale(oxCVector3d(2.0f, 3.0f, 2.0f), OX_TRANSFORM_SET);
    for (float p : {0.0f, 1.3f, 4.9f, 7.99f}) {
        EXPECT_FLOAT_EQ(map.getInterpolatedHeight(p, 8.0f - p, false), 6.0f) << p;
        const oxCVector3d n = map.getInterpolatedNormal(p, p, false);
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
    }
    EXPECT_EQ(map.getInterpolatedHeight(10.5f, 1.0f, false), 0.0f); // outside: 0
    map.setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);

    // Even cell (0,0): diagonal (0,0)-(1,1). Odd cell (1,0): diagonal (2,0)-(1,1).
    map.setHeight(0, 0, 0.0f);
    map.setHeight(1, 1, 4.0f);
    map.setHeight(2, 0, 8.0f);
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(0.5f, 0.5f, false), 2.0f);
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(1.5f, 0.5f, false), 6.0f);
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(1.0f, 1.0f, false), 4.0f); // a grid point
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(2.0f, 0.0f, false), 8.0f);
    // Below the diagonal of cell (0,0): the triangle (0,0), (1,0), (1,1) with heights 0, 2, 4.
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(0.75f, 0.25f, false), 0.75f * 2.0f + 0.25f * 2.0f);
    // That triangle's normal, and the other one's.
    const oxCVector3d lower = map.getInterpolatedNormal(0.75f, 0.25f, false);
    oxCVector3d expected;
    expected.normalOf3Points(oxCVector3d(0, 0, 0), oxCVector3d(1, 2, 0), oxCVector3d(1, 4, 1));
    EXPECT_EQ(lower, expected);
    expected.normalOf3Points(oxCVector3d(0, 0, 0), oxCVector3d(1, 4, 1), oxCVector3d(0, 2, 1));
    EXPECT_EQ(map.getInterpolatedNormal(0.25f, 0.75f, false), expected);
    // Just left of the grid the first cell extrapolates, and stays finite on its first row.
    EXPECT_TRUE(std::isfinite(map.getInterpolatedHeight(-0.5f, 0.0f, false)));
    EXPECT_TRUE(std::isfinite(map.getInterpolatedHeight(-0.5f, 0.5f, false)));
    EXPECT_EQ(map.getInterpolatedHeight(-1.5f, 0.0f, false), 0.0f);
    EXPECT_EQ(map.getInterpolatedHeight(NAN, 0.0f, false), 0.0f);
    EXPECT_EQ(map.getInterpolatedHeight(1e30f, 0.0f, false), 0.0f);
}

TEST(oxCMap, WaterHeightDependsOnThePointThePositionTruncatesTo) {
    GridMap map(4);
    map.setWaterLevel(0.25f);
    map.setScale(oxCVector3d(1.0f, 2.0f, 1.0f), OX_TRANSFORM_SET);
    // Fresh points are in water.
    EXPECT_EQ(map.getInterpolatedWaterHeight(2.5f, 2.5f), 0.5f);
    map.getPoint(1, 1).water = 0;
    EXPECT_EQ(map.getInterpolatedWaterHeight(1.9f, 1.2f), 0.0f); // neighbours in water
    EXPECT_EQ(map.getInterpolatedWaterHeight(2.0f, 1.2f), 0.5f);
    EXPECT_EQ(map.getInterpolatedWaterHeight(-0.5f, 1.0f), 0.0f); // negative: outside
    EXPECT_EQ(map.getInterpolatedWaterHeight(5.0f, 1.0f), 0.0f);
    EXPECT_FALSE(map.isBuilt());
    map.setBuilt();
    map.setHeightScale(0.05f); // wholesale changes invalidate
    EXPECT_FALSE(map.isBuilt());
}

TEST(oxCMap, BridgeDecksAreTheTopsOfVisibleBridgeNodes) {
    oxCScene scene;
    GridMap* map = new GridMap(8);
    scene.addChild(map);
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            map->setHeight(x, z, 1.0f);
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
    EXPECT_EQ(map->getInterpolatedNormal(2.5f, 2.5f, true), oxCVector3d(0.0f, 1.0f, 0.0f));

    // A moved deck moves with its node at the next rebuild.
    high->setTranslation(oxCVector3d(0.0f, 1.0f, 0.0f), OX_TRANSFORM_SET);
    map->createBridges();
    ASSERT_TRUE(map->getBridgeHeight(3.5f, 3.5f, h));
    EXPECT_EQ(h, 6.0f);
    map->destroyBridges();
    EXPECT_FALSE(map->hasBridges());
}

TEST(oxCMap, ARidgeBlocksTheLineOfSightBelowItsTop) {
    oxCScene scene;
    GridMap* map = new GridMap(8);
    scene.addChild(map);
    for (int z = 0; z <= 8; ++z) {
        for (int x = 0; x <= 8; ++x) {
            _oxMapPoint& p = map->getPoint(x, z);
            p.height = x == 4 ? 10.0f : 0.0f;
            p.minHeight = 0.0f; // block bounds that enclose every height
            p.maxHeight = 100.0f;
        }
    }
    BoxNode* a = pointAt(oxCVector3d(1.0f, 1.0f, 4.0f), "a");
    BoxNode* b = pointAt(oxCVector3d(7.0f, 1.0f, 4.0f), "b");
    BoxNode* c = pointAt(oxCVector3d(1.0f, 20.0f, 4.0f), "c");
    BoxNode* d = pointAt(oxCVector3d(7.0f, 20.0f, 4.5f), "d");
    BoxNode* e = pointAt(oxCVector3d(2.0f, 1.0f, 3.0f), "e");
    for (BoxNode* n : {a, b, c, d, e})
        scene.addChild(n);
    EXPECT_FALSE(map->lineOfSight(a, b));
    EXPECT_FALSE(map->lineOfSight(b, a));
    EXPECT_TRUE(map->lineOfSight(c, d));
    EXPECT_TRUE(map->lineOfSight(d, c));
    EXPECT_TRUE(map->lineOfSight(a, e)); // same side of the ridge
    EXPECT_FALSE(map->lineOfSight(e, b));
}

TEST(oxCMap, ALineOfSightDescentEndsOnGridsOfAnySize) {
    for (int n : {1, 2, 3, 6, 16}) {
        oxCScene scene;
        GridMap* map = new GridMap(n);
        scene.addChild(map);
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                map->getPoint(x, z).maxHeight = 1.0f;
        BoxNode* a = pointAt(oxCVector3d(0.1f, 0.5f, 0.1f), "a");
        BoxNode* b = pointAt(oxCVector3d(float(n) - 0.1f, 0.5f, float(n) - 0.1f), "b");
        scene.addChild(a);
        scene.addChild(b);
        EXPECT_TRUE(map->lineOfSight(a, b)) << n;
    }
}
