// oxCMap as a whole: a new map and what it answers without a grid, the grid dimension and its
// refusals, resampling, the point accessors and their clamps and locks, the sector marks that
// edits leave, bulk height edits, flags and layer visibility.
#include "maptest.h"

#include "oxcoreerror.h"
#include "oxnode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using maptest::TestMap;

namespace {

// The error callback below captures nothing, so it needs a list it can reach without an object. As
// a function-local static, the list is created at first use and then shared by the tests.
std::vector<std::string>& coreMessages() {
    static std::vector<std::string> list;
    return list;
}

// Collects core error messages for one test at a time. The list outlives each test, so SetUp
// empties it before installing the callback.
class CoreMessages : public testing::Test {
  protected:
    void SetUp() override {
        coreMessages().clear();
        oxSetCoreErrorCallback([](const char* m) { coreMessages().push_back(m); });
    }
    // Removing the callback keeps messages raised by later tests, which do not use this fixture,
    // out of the shared list.
    void TearDown() override { oxSetCoreErrorCallback(nullptr); }
};

} // namespace

TEST(oxCMap, ANewMapHasItsDefaultsAndNoGrid) {
    // The map is made through the node factory, not with new, so this also checks that the factory
    // answers the map type with an oxCMap. No scene is involved, and the pointer owns the node.
    std::unique_ptr<oxCNode> made(oxCNode::createNode(OX_NODE_TYPE_MAP));
    ASSERT_NE(made, nullptr);
    auto* map = dynamic_cast<oxCMap*>(made.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getNodeType(), OX_NODE_TYPE_MAP);
    EXPECT_STREQ(map->getTypeString(), "map");
    EXPECT_FALSE(map->isAnimated());
    EXPECT_TRUE(map->getOption(OX_NODE_LOCK_TRANSLATION));
    EXPECT_TRUE(map->getOption(OX_NODE_LOCK_ROTATION));
    EXPECT_EQ(map->getGridDim(), 0);
    EXPECT_EQ(map->getHeightScale(), 0.02f);
    EXPECT_EQ(map->getTextureTiling(), 8);
    EXPECT_EQ(map->getWaterHeight(), 0);
    EXPECT_EQ(map->getFogOffset(), 0.0f);
    EXPECT_EQ(map->getMinimumGlobalRes(), 2.0f);
    // Both values start at 0, which is neither expected result, so a getter that left an argument
    // unwritten would fail.
    float down = 0, level = 0;
    map->getDesiredGlobalRes(down, level);
    EXPECT_EQ(down, 12.0f);
    EXPECT_EQ(level, 8.0f);
    // The default ambient and diffuse parts add up to full white: 51 + 204 = 255 in each colour
    // channel.
    EXPECT_EQ(map->getAmbient(), oxCColour(51, 51, 51, 255));
    EXPECT_EQ(map->getDiffuse(), oxCColour(204, 204, 204, 255));
    EXPECT_EQ(map->getGridColour(), oxCColour(0xFFFFFFFFu));
    EXPECT_EQ(map->getSectorDim(), 8);
    EXPECT_TRUE(map->isLayerVisible(OX_MAP_LAYER_LAND));
    EXPECT_TRUE(map->isLayerVisible(OX_MAP_LAYER_LAND2));
    EXPECT_TRUE(map->isLayerVisible(OX_MAP_LAYER_WATER));
    EXPECT_FALSE(map->isLayerVisible(OX_MAP_LAYER_FOG));
    EXPECT_FALSE(map->isLayerVisible(OX_MAP_LAYER_MARKERS));
    EXPECT_EQ(map->getNumMultiTextures(), 8);
    EXPECT_EQ(map->getCurrentMultiTexture(), 0);
    EXPECT_EQ(map->getNumDetails(), 0);
    EXPECT_EQ(map->getNumTerritories(), 0);
    ASSERT_EQ(map->getNumTerrainDefs(), 5);
    const char* names[5] = {"Grass", "Sand", "Rock", "Plateau", "Surround"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(map->getTerrainDef(i)->name, names[i]);
    EXPECT_EQ(map->getTerrainDef(0)->table[2][2], 1.0f);
    EXPECT_EQ(map->getTerrainDef(0)->spread, 3.4f);
    EXPECT_EQ(map->getTerrainDef(4)->flag, 0);
    // There are five definitions, indexed 0 to 4. An index one past the end gives null instead of
    // reading beyond the table.
    EXPECT_EQ(map->getTerrainDef(5), nullptr);
    EXPECT_EQ(map->getWaterAmplitude(), 0.0f);
    EXPECT_EQ(map->getLayeredFogColour(), oxCColour(0, 0, 0, 255));
}

TEST(oxCMap, WithoutAGridReadersAnswerAsOutsideAndWritersDoNothing) {
    oxCScene scene;
    auto* map = new TestMap;
    scene.addChild(map);
    auto* child = new maptest::BoxNode(oxCBox3d(0, 0, 0, 1, 1, 1), "child");
    child->setOption(OX_NODE_ON_GROUND);
    // The child starts at height 5, so the check after the update can tell a child moved down to
    // the ground from one that was left alone.
    child->setTranslation(oxCVector3d(1, 5, 1), OX_TRANSFORM_SET);
    map->addChild(child);

    // Without a grid even point (0, 0) is outside, so these calls run into the range checks. The
    // readers below then have to give their outside answers, including the variants ending in Q.
    map->setPointHeight(0, 0, 10);
    map->setPointColour(0, 0, 0, oxCColour(1, 2, 3, 4));
    map->setPointWater(0, 0, false);
    map->markUpdatedSector(0, 0);
    map->clearMap(5);
    map->fixBorders();
    map->paintMultiTexture(0, 0, 1.0f);
    map->addWater(0, 0);
    map->addEditCursor(0, 0, 1);
    map->setMarkerPixel(OX_MAP_MARKER_0, 0, 0, oxCColour(1, 2, 3, 4));
    map->updateTerritories();
    EXPECT_EQ(map->getPointHeight(0, 0), 0);
    EXPECT_EQ(map->getPointHeightQ(0, 0), 0);
    EXPECT_EQ(map->getPointColour(0, 0, 0), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(map->getPointColourQ(0, 0, 0), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(map->getPointNormalQ(0, 0), oxCVector3d(0, 1, 0));
    EXPECT_FALSE(map->getPointWater(0, 0));
    EXPECT_FALSE(map->getPointWaterQ(0, 0));
    EXPECT_EQ(map->getPointTerrainType(0, 0), OX_TERRAIN_SURROUND);
    EXPECT_EQ(map->getMarkerPixel(OX_MAP_MARKER_0, 0, 0), oxCColour(0, 0, 0, 0));
    EXPECT_EQ(map->getGradient(0, 0), 0.0f);
    EXPECT_EQ(map->editCursorCount(), 0);
    EXPECT_EQ(map->getNumTerritories(), 0);

    // The update does no level-of-detail work; the children still update (the child rests on
    // the flat ground of a map that is not built: at its altitude).
    scene.update();
    EXPECT_FALSE(map->isBuilt());
    EXPECT_EQ(map->getOwnBoundingBox().getMaxY(), 0.0f);
    EXPECT_NEAR(child->getGlobalMinY(), 0.0f, 1e-6f);
}

TEST_F(CoreMessages, GridDimensionsOtherThanZeroOrAPowerOfTwoUpTo512AreRefused) {
    struct Case {
        int n;
        bool accepted;
    };
    // The limits are tested from both sides: 512 is accepted while 513 and 1024 are not. 1 is
    // refused although it is a power of two, so the smallest grid is 2. -512 shows that the sign
    // is checked as well.
    const Case cases[] = {{0, true},    {2, true},     {8, true},    {512, true},
                          {-2, false},  {1, false},    {3, false},   {6, false},
                          {513, false}, {1024, false}, {-512, false}};
    for (const Case& c : cases) {
        TestMap map(4);
        // A known height in the old 4-cell grid lets a refused call prove that it left the points
        // alone and not just the dimension.
        map.setPointHeight(1, 1, 7);
        // Clearing here leaves only messages from the setGridDim call below, so exactly one is
        // expected for a refusal and none for success.
        coreMessages().clear();
        EXPECT_EQ(map.setGridDim(c.n, false), c.accepted) << c.n;
        if (c.accepted) {
            EXPECT_EQ(map.getGridDim(), c.n);
            EXPECT_EQ(map.getPlayAreaDim(OX_AXIS_X), c.n);
            EXPECT_EQ(map.getPlayAreaDim(OX_AXIS_Z), c.n);
            EXPECT_TRUE(coreMessages().empty());
        } else {
            EXPECT_EQ(map.getGridDim(), 4) << c.n;
            EXPECT_EQ(map.getPointHeight(1, 1), 7) << "the old grid is kept";
            ASSERT_EQ(coreMessages().size(), 1u) << c.n;
            EXPECT_NE(coreMessages()[0].find("setGridDim"), std::string::npos);
        }
    }
}

TEST(oxCMap, AFreshGridHoldsResetPoints) {
    TestMap map(8);
    ASSERT_EQ(map.getGridDim(), 8);
    EXPECT_TRUE(map.hasFanStore());
    EXPECT_FALSE(map.isBuilt());
    EXPECT_EQ(map.lightingStamp(), -1);
    // Points run from 0 to 8 inclusive: a grid of 8 cells has 9 points a side, 81 in all. The
    // loops over whole grids in the other tests use the same inclusive bound.
    for (int z = 0; z <= 8; ++z) {
        for (int x = 0; x <= 8; ++x) {
            const _oxMapPoint& p = map.getPoint(x, z);
            EXPECT_EQ(p.height, 0.0f);
            // White with alpha 0. The alpha byte holds the blend of the second land layer, so a
            // fresh point shows none of it.
            EXPECT_EQ(p.colour, oxCColour(255, 255, 255, 0));
            EXPECT_EQ(p.litColour, oxCColour(255, 255, 255, 0));
            EXPECT_EQ(p.water, 1);
            EXPECT_EQ(p.flags, 0);
            EXPECT_EQ(p.terrainType, 0);
        }
    }
    // The nine default territories of a 256 grid.
    ASSERT_EQ(map.getNumTerritories(), 9);
    // The default territories do not scale with the grid: x = 170 lies far outside this 8-cell
    // map.
    EXPECT_EQ(map.territory(8).x, 170);
    EXPECT_EQ(map.territory(8).team, 8);
    EXPECT_EQ(map.territory(8).edges, 14);
}

TEST(oxCMap, ResamplingTakesEverySecondPointAndResetsTheNewEdge) {
    TestMap map(256);
    for (int z = 0; z <= 256; ++z) {
        for (int x = 0; x <= 256; ++x) {
            // The modulo keeps the heights inside the 0 to 1023 range that setPointHeight accepts.
            // At the corner (256, 256) the plain sum would be 1024 and would be clamped.
            map.setPointHeight(x, z, (x * 3 + z) % 1000);
            map.setPointTerrainType(x, z, oxMapTerrainType((x + z) % 4));
            map.setPointWater(x, z, false);
        }
    }
    ASSERT_TRUE(map.setGridDim(128, true));
    ASSERT_EQ(map.getGridDim(), 128);
    EXPECT_EQ(map.getPlayAreaDim(OX_AXIS_X), 128);
    for (int z = 0; z < 128; ++z) {
        for (int x = 0; x < 128; ++x) {
            // New point (x, z) comes from old point (2x, 2z). Point (1, 2) reads old (2, 4), whose
            // height was 2 * 3 + 4 = 10.
            ASSERT_EQ(map.getPointHeight(x, z), (2 * x * 3 + 2 * z) % 1000) << x << "," << z;
            ASSERT_EQ(map.getPointTerrainType(x, z), oxMapTerrainType((2 * x + 2 * z) % 4));
            ASSERT_FALSE(map.getPointWater(x, z));
        }
    }
    // Row and column 128 would map to the old row and column 256, which existed and were filled.
    // They must be reset all the same, and the old dry points make a copied edge visible through
    // the water check.
    for (int i = 0; i <= 128; ++i) {
        for (const auto& [x, z] : {std::pair(i, 128), std::pair(128, i)}) {
            const _oxMapPoint& p = map.getPoint(x, z);
            EXPECT_EQ(p.height, 0.0f);
            EXPECT_EQ(p.water, 1);
            EXPECT_EQ(p.colour, oxCColour(255, 255, 255, 0));
        }
    }
}

TEST(oxCMap, PointWritersClampLockAndMarkAsTheTableSays) {
    TestMap map(16);
    // At a scale of 0.5 a unit is exact in floating point, so stored heights can be compared for
    // equality.
    map.setHeightScale(0.5f);
    struct Height {
        int given;
        float stored;
    };
    // Heights are clamped in units before scaling: 2000 becomes 1023 and is stored as 511.5, -5
    // becomes 0, and 300 is stored as 150.
    for (const Height& h : {Height{2000, 1023 * 0.5f}, Height{-5, 0.0f}, Height{300, 150.0f}}) {
        map.setPointHeight(3, 4, h.given);
        EXPECT_EQ(map.getHeight(3, 4), h.stored) << h.given;
    }
    EXPECT_EQ(map.getPointHeight(3, 4), 300);
    // Unlike setPointHeight, setHeight takes a scaled height: 3.3 / 0.5 = 6.6 units, which the
    // integer readers round to 7.
    map.setHeight(3, 4, 3.3f); // as given: 6.6 units round to 7
    EXPECT_EQ(map.getPointHeight(3, 4), 7);
    EXPECT_EQ(map.getPointHeightQ(3, 4), 7);

    // A locked point keeps its height and water, and no sector is marked.
    map.clear_sectors();
    map.setPointFlag(5, 5, OX_MAP_POINT_LOCKED);
    map.setPointHeight(5, 5, 100);
    map.setPointWater(5, 5, false);
    EXPECT_EQ(map.getHeight(5, 5), 0.0f);
    EXPECT_TRUE(map.getPointWater(5, 5));
    EXPECT_EQ(map.markedSectorCount(), 0);
    map.clearPointFlag(5, 5, OX_MAP_POINT_LOCKED);
    EXPECT_FALSE(map.getPointFlag(5, 5, OX_MAP_POINT_LOCKED));
    map.setPointHeight(5, 5, 100);
    EXPECT_EQ(map.getHeight(5, 5), 50.0f);
    EXPECT_GT(map.markedSectorCount(), 0);

    // Colours: layer 0 takes blue, green and red and keeps the blend; layer 1 only blends.
    map.setPointBlend(1, 2, 2, 300);
    EXPECT_EQ(map.getPointBlendQ(1, 2, 2), 255);
    map.addPointBlend(1, 2, 2, -400);
    EXPECT_EQ(map.getPointBlendQ(1, 2, 2), 0);
    map.addPointBlend(1, 2, 2, 77);
    // The given alpha of 200 is dropped and the blend of 77 stays, because both share the alpha
    // byte of one stored colour.
    map.setPointColour(0, 2, 2, oxCColour(10, 20, 30, 200));
    EXPECT_EQ(map.getPointColour(0, 2, 2), oxCColour(10, 20, 30, 77));
    map.setPointColour(1, 2, 2, oxCColour(1, 1, 1, 1));
    map.setPointBlend(0, 2, 2, 5);
    EXPECT_EQ(map.getPointColour(0, 2, 2), oxCColour(10, 20, 30, 77));
    // The two readers differ for layer 1: getPointColour answers opaque black, while the Q variant
    // returns the stored colour whatever the layer.
    EXPECT_EQ(map.getPointColour(1, 2, 2), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(map.getPointColourQ(1, 2, 2), oxCColour(10, 20, 30, 77));
    EXPECT_EQ(map.getPointBlendQ(0, 2, 2), 0);

    // Outside the grid: the stated answers, and writes change nothing.
    EXPECT_EQ(map.getPointTerrainType(-1, 0), OX_TERRAIN_SURROUND);
    EXPECT_EQ(map.getPointTerrainType(0, 17), OX_TERRAIN_SURROUND);
    EXPECT_EQ(map.getPointNormal(-1, 0), oxCVector3d(0, 1, 0));
    EXPECT_EQ(map.getPointColour(0, 17, 0), oxCColour(0, 0, 0, 255));
    EXPECT_FALSE(map.getPointFlag(-1, -1, OX_MAP_POINT_LOCKED));
    EXPECT_EQ(map.getd2(-1, 0), 0.0f);
    EXPECT_FALSE(map.is_valid_point(17, 0));
    EXPECT_TRUE(map.is_valid_point(16, 16));
    // No value is read back after these writes. What matters is that indices outside 0 to 16
    // return before touching the point array.
    map.setPointHeight(-1, 3, 9);
    map.setHeight(17, 3, 9.0f);
    map.setPointTerrainType(3, -2, OX_TERRAIN_ROCK);
}

TEST(oxCMap, AnEditMarksTheSectorOfItsPointAndTheEightAroundIt) {
    TestMap map(64); // 8 sectors a side
    ASSERT_EQ(map.sectorsPerSide(), 8);
    struct Case {
        int x, z;
        std::vector<std::pair<int, int>> marked;
    };
    // A point's sector is its coordinate divided by 8, so (20, 20) is in sector (2, 2) and marks 1
    // to 3 both ways. At x = 64 the division gives 8, one past the last column, and only neighbour
    // column 7 exists. The points -1 and 65 need a range check first: integer division turns them
    // into 0 and 8, which would mark real sectors.
    const Case cases[] = {
        {0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {64, 20, {{7, 1}, {7, 2}, {7, 3}}}, // x = N: column S - 1 only
        {20, 20, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {-1, 0, {}},
        {65, 0, {}},
    };
    for (const Case& c : cases) {
        map.clear_sectors();
        map.markUpdatedSector(c.x, c.z);
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                // Unmarked sectors are compared too, so marking too many fails just like marking
                // too few.
                const bool expected =
                    std::find(c.marked.begin(), c.marked.end(), std::pair(i, j)) != c.marked.end();
                EXPECT_EQ(map.sectorMarked(i, j), expected)
                    << "point " << c.x << "," << c.z << " sector " << i << "," << j;
            }
        }
    }

    // A grid smaller than a sector is one sector: its edits are marked too.
    TestMap small(4);
    EXPECT_EQ(small.getSectorDim(), 4);
    EXPECT_EQ(small.sectorsPerSide(), 1);
    // Here 4 / 4 = 1 is already past the only sector, which is marked as the neighbour of that
    // position.
    small.markUpdatedSector(4, 4);
    EXPECT_TRUE(small.sectorMarked(0, 0));
}

TEST(oxCMap, BulkEditsResetFlattenAndBorderTheGrid) {
    TestMap map(16);
    map.setHeightScale(0.5f);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            map.setPointHeight(x, z, 10);
    // A width of 2 covers points 0 and 1 on one side and 15 and 16 on the other. The height is
    // stored as given: 3.25 is 6.5 units and is not rounded to a whole one.
    map.add_border(2, 3.25f);
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(map.getHeight(i, j), 3.25f);
            EXPECT_EQ(map.getHeight(i, 16 - j), 3.25f);
            EXPECT_EQ(map.getHeight(j, i), 3.25f);
            EXPECT_EQ(map.getHeight(16 - j, i), 3.25f);
        }
    }
    EXPECT_EQ(map.getHeight(2, 2), 5.0f);

    // This border is four points wide: 3 and 13 become 0, while 4 and 12 keep their 10 * 0.5 = 5.
    map.fixBorders();
    EXPECT_EQ(map.getHeight(3, 8), 0.0f);
    EXPECT_EQ(map.getHeight(8, 13), 0.0f);
    EXPECT_EQ(map.getHeight(4, 4), 5.0f);
    EXPECT_EQ(map.getHeight(12, 12), 5.0f);

    // A lock stops single-point edits, but clearMap resets the whole point. The locked point must
    // end at 7 * 0.5 = 3.5 like the rest, with its flag and colour gone.
    map.setPointFlag(6, 6, OX_MAP_POINT_LOCKED);
    map.setPointColour(0, 6, 6, oxCColour(1, 2, 3, 4));
    map.clearMap(7);
    for (int z = 0; z <= 16; ++z) {
        for (int x = 0; x <= 16; ++x) {
            ASSERT_EQ(map.getHeight(x, z), 3.5f);
            ASSERT_EQ(map.getPoint(x, z).flags, 0);
            ASSERT_EQ(map.getPoint(x, z).colour, oxCColour(255, 255, 255, 0));
        }
    }
    EXPECT_FALSE(map.isBuilt());

    // A border wider than the grid covers it without leaving it.
    TestMap tiny(2);
    // On a 2-cell grid a width of 100 has to be limited to the points that exist. The centre point
    // (1, 1) shows that the border reaches the middle.
    tiny.add_border(100, 1.0f);
    EXPECT_EQ(tiny.getHeight(1, 1), 1.0f);
}

TEST(oxCMap, FlagsChangeOnlyWhenTheyChangeAndLayersShowInAllFourBytes) {
    TestMap map(8);
    // The stamp of 2 is a marker: if it falls to -1, the lighting has been invalidated, and if it
    // stays 2, nothing was done. It is set again after each drop so that the next call is judged
    // alone.
    map.setLightingStamp(2);
    map.setFlag(OX_MAP_WIREFRAME);
    EXPECT_TRUE(map.getFlag(OX_MAP_WIREFRAME));
    EXPECT_EQ(map.lightingStamp(), 2);
    map.setFlag(OX_MAP_CONTOURS);
    EXPECT_EQ(map.lightingStamp(), -1) << "contours relight";
    map.setLightingStamp(2);
    map.setFlag(OX_MAP_CONTOURS);
    EXPECT_EQ(map.lightingStamp(), 2) << "already set: nothing";
    map.clearFlag(OX_MAP_CONTOURS);
    EXPECT_EQ(map.lightingStamp(), -1);
    map.setLightingStamp(2);
    map.clearFlag(OX_MAP_CONTOURS);
    EXPECT_EQ(map.lightingStamp(), 2);

    map.showLayer(OX_MAP_LAYER_MARKERS, true);
    // The default layers give 1 + 2 + 4 = 0x07, and markers add 0x10, making 0x17, repeated in
    // each byte of the word. Hiding land then clears bit 0 in all four, which gives 0x16.
    EXPECT_EQ(map.visibilityWord(), 0x17171717u);
    EXPECT_TRUE(map.isLayerVisible(OX_MAP_LAYER_MARKERS));
    map.showLayer(OX_MAP_LAYER_LAND, false);
    EXPECT_EQ(map.visibilityWord(), 0x16161616u);
    EXPECT_FALSE(map.isLayerVisible(OX_MAP_LAYER_LAND));
    // A layer outside 0 to 4 must be refused before its bit is formed, since 1 << 7 would
    // otherwise set 0x80 in the visibility bytes.
    map.showLayer(oxMapLayerType(7), true);
    EXPECT_EQ(map.visibilityWord(), 0x16161616u);
    EXPECT_EQ(map.getTexture(oxMapLayerType(5)), nullptr);
    EXPECT_EQ(map.getMaterial(oxMapLayerType(-1)), nullptr);
    EXPECT_NE(map.getMaterial(OX_MAP_LAYER_FOG), nullptr);

    // Wholesale settings invalidate.
    map.preprocess();
    ASSERT_TRUE(map.isBuilt());
    map.setMinimumGlobalRes(3.0f);
    EXPECT_FALSE(map.isBuilt());
    map.preprocess();
    map.setWaterHeight(10);
    EXPECT_FALSE(map.isBuilt());
    // The height is given in units and scaled for the level: 10 * 0.02 = 0.2. The integer reader
    // still returns the 10.
    EXPECT_FLOAT_EQ(map.getWaterLevel(), 0.2f);
    EXPECT_EQ(map.getWaterHeight(), 10);
}
