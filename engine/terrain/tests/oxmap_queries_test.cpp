// oxCMap's ground queries against brute-force evaluations of the surface: interpolated heights and
// normals on the two triangles of each cell, the slope of a cell, the water height of a point,
// line of sight, the ray test over the rounded heights, and nodes resting on the ground.
#include "maptest.h"
#include "oxpolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

using maptest::BoxNode;
using maptest::pointAt;
using maptest::TestMap;

namespace {

// The triangle of the surface that holds grid position (gx, gz), with corners (x, height, z).
struct Triangle {
    oxCVector3d a, b, c;
};

Triangle triangleAt(const oxCMap& map, float gx, float gz) {
    const int cx = int(gx), cz = int(gz);
    const float fx = gx - float(cx), fz = gz - float(cz);
    auto p = [&](int i, int j) {
        return oxCVector3d(float(cx + i), map.getHeight(cx + i, cz + j), float(cz + j));
    };
    if ((cx + cz) % 2 == 0) // diagonal (0,0)-(1,1)
        return fx >= fz ? Triangle{p(0, 0), p(1, 0), p(1, 1)} : Triangle{p(0, 0), p(1, 1), p(0, 1)};
    return fx + fz < 1.0f ? Triangle{p(0, 0), p(1, 0), p(0, 1)}
                          : Triangle{p(1, 0), p(1, 1), p(0, 1)};
}

// The height of the triangle's plane over (gx, gz), and its upward unit normal.
float planeHeight(const Triangle& t, float gx, float gz) {
    const oxCVector3d n = (t.b - t.a) ^ (t.c - t.a);
    return t.a.y - (n.x * (gx - t.a.x) + n.z * (gz - t.a.z)) / n.y;
}

oxCVector3d upNormal(const Triangle& t) {
    oxCVector3d n = (t.b - t.a) ^ (t.c - t.a);
    if (n.y < 0.0f)
        n = -n;
    return n / n.length();
}

} // namespace

TEST(oxCMapQueries, HeightsAndNormalsAreThoseOfTheCellsTwoTriangles) {
    std::mt19937 rng(7);
    for (const oxCVector3d& s : {oxCVector3d(1, 1, 1), oxCVector3d(2.5f, 0.75f, 0.5f)}) {
        TestMap map(16);
        map.setScale(s, OX_TRANSFORM_SET);
        maptest::randomHeights(map, rng, 400);
        std::uniform_real_distribution<float> where(0.0f, 15.999f);
        for (int i = 0; i < 2000; ++i) {
            const float gx = where(rng), gz = where(rng);
            const Triangle t = triangleAt(map, gx, gz);
            const float expected = planeHeight(t, gx, gz) * s.y;
            ASSERT_NEAR(map.getInterpolatedHeight(gx * s.x, gz * s.z, false), expected,
                        1e-4f * (1.0f + std::fabs(expected)))
                << gx << "," << gz;
            const oxCVector3d n = map.getInterpolatedNormal(gx * s.x, gz * s.z, false);
            const oxCVector3d e = upNormal(t);
            ASSERT_NEAR(n.x, e.x, 1e-4f);
            ASSERT_NEAR(n.y, e.y, 1e-4f);
            ASSERT_NEAR(n.z, e.z, 1e-4f);
        }
    }
}

TEST(oxCMapQueries, GridPointsDiagonalsAndTheOutsideAnswerAsTheSurfaceSays) {
    TestMap map(4);
    map.setHeight(0, 0, 2.0f);
    map.setHeight(1, 1, 6.0f);
    map.setHeight(2, 0, 8.0f);
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(1.0f, 1.0f, false), 6.0f); // a grid point
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(0.5f, 0.5f, false), 4.0f); // even diagonal
    EXPECT_FLOAT_EQ(map.getInterpolatedHeight(1.5f, 0.5f, false), 7.0f); // odd diagonal
    // Outside the grid: 0 and straight up; just before it the first cell extrapolates.
    EXPECT_EQ(map.getInterpolatedHeight(-1.5f, 0.0f, false), 0.0f);
    EXPECT_EQ(map.getInterpolatedHeight(5.5f, 1.0f, false), 0.0f);
    EXPECT_EQ(map.getInterpolatedHeight(NAN, 0.0f, false), 0.0f);
    EXPECT_EQ(map.getInterpolatedNormal(1e30f, 0.0f, false), oxCVector3d(0, 1, 0));
    EXPECT_TRUE(std::isfinite(map.getInterpolatedHeight(-0.5f, 0.0f, false)));
    EXPECT_TRUE(std::isfinite(map.getInterpolatedHeight(-0.5f, 0.5f, false)));

    // A flat map answers its height, raised and scaled by the node, with a level normal.
    TestMap flat(4);
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            flat.setHeight(x, z, 2.0f);
    flat.setScale(oxCVector3d(2.0f, 3.0f, 2.0f), OX_TRANSFORM_SET);
    for (float p : {0.0f, 1.3f, 4.9f, 7.99f}) {
        EXPECT_FLOAT_EQ(flat.getInterpolatedHeight(p, 8.0f - p, false), 6.0f) << p;
        const oxCVector3d n = flat.getInterpolatedNormal(p, p, false);
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(flat.getGradient(1, 1), 0.0f);
}

// The world height is the grid's, scaled and raised, and the world normal the grid's, bit for
// bit: inside the grid, on its last row and column (corners outside), just before it, beyond it
// and at positions that are not numbers, and after a height written since the last query.
TEST(oxCMapQueries, WorldHeightsAreTheGridHeightsScaledAndRaisedBitForBit) {
    std::mt19937 rng(5);
    TestMap map(8);
    maptest::randomHeights(map, rng, 400);
    const oxCVector3d s(2.5f, 0.75f, 0.5f);
    map.setScale(s, OX_TRANSFORM_SET);
    map.clearOption(OX_NODE_LOCK_TRANSLATION);
    map.setTranslation(OX_AXIS_Y, 3.25f, OX_TRANSFORM_SET);
    const auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    const auto checkAll = [&](const char* when) {
        std::vector<float> grid;
        for (float g = -1.5f; g <= 9.6f; g += 0.37f)
            grid.push_back(g);
        for (float g : {-1.0f, -0.5f, -0.0f, 0.0f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 1e30f, INFINITY,
                        -INFINITY, NAN})
            grid.push_back(g);
        for (float gx : grid)
            for (float gz : grid) {
                const float h = map.getInterpolatedHeight(gx * s.x, gz * s.z, false);
                const float expected =
                    map.get_interpolated_height(gx * s.x / s.x, gz * s.z / s.z) * s.y + 3.25f;
                ASSERT_EQ(bits(h), bits(expected)) << when << " at " << gx << "," << gz;
                const oxCVector3d n = map.getInterpolatedNormal(gx * s.x, gz * s.z, false);
                const oxCVector3d e = map.get_interpolated_normal(gx * s.x / s.x, gz * s.z / s.z);
                for (unsigned i = 0; i < 3; ++i)
                    ASSERT_EQ(bits(n[i]), bits(e[i]))
                        << when << " normal " << i << " at " << gx << "," << gz;
            }
    };
    checkAll("first");
    map.setHeight(3, 4, 77.0f);
    map.setHeight(8, 8, 55.0f);
    checkAll("after heights were written");
}

// Batches of points asked at once answer what each point asked alone answers, bit for bit: in
// one cell, across cells that share a row or a column, alternating between cells, on the last
// row and column and off the map, at a point asked four or five points before (or one that
// differs from it in one coordinate, or in the sign of a zero), over and beside a deck, and
// after heights were written since the last query.
TEST(oxCMapQueries, HeightsAskedTogetherAreTheHeightsAskedOneByOne) {
    std::mt19937 rng(17);
    oxCScene scene;
    TestMap* map = new TestMap(8);
    scene.addChild(map);
    maptest::randomHeights(*map, rng, 400);
    const oxCVector3d s(2.5f, 0.75f, 0.5f);
    map->setScale(s, OX_TRANSFORM_SET);
    map->clearOption(OX_NODE_LOCK_TRANSLATION);
    map->setTranslation(OX_AXIS_Y, 3.25f, OX_TRANSFORM_SET);
    // A deck above all ground over grid 2..4, one below most of it over 5..7.
    for (const oxCBox3d& box : {oxCBox3d(5.0f, 0.0f, 1.0f, 10.0f, 1e4f, 2.0f),
                                oxCBox3d(12.5f, 0.0f, 2.5f, 17.5f, 5.0f, 3.5f)}) {
        BoxNode* deck = new BoxNode(box, "deck");
        deck->setOption(OX_NODE_BRIDGE);
        scene.addChild(deck);
    }
    map->createBridges();
    ASSERT_EQ(map->getNumBridges(), 2);
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    ASSERT_NE(bits(map->getInterpolatedHeight(3.0f * s.x, 3.0f * s.z, true)),
              bits(map->getInterpolatedHeight(3.0f * s.x, 3.0f * s.z, false)))
        << "the upper deck counts";
    // Grid positions (x, z), made world positions below.
    using grid = std::vector<std::pair<float, float>>;
    const struct {
        const char* name;
        grid points;
    } cases[] = {
        {"a box in one cell, upper corners over the lower",
         {{2.1f, 3.2f},
          {2.8f, 3.2f},
          {2.8f, 3.9f},
          {2.1f, 3.9f},
          {2.1f, 3.2f},
          {2.8f, 3.2f},
          {2.8f, 3.9f},
          {2.1f, 3.9f}}},
        {"a tilted box over four cells",
         {{1.7f, 1.6f},
          {2.6f, 1.7f},
          {2.5f, 2.6f},
          {1.6f, 2.5f},
          {1.75f, 1.65f},
          {2.65f, 1.75f},
          {2.55f, 2.65f},
          {1.65f, 2.55f}}},
        {"one column, rows apart", {{3.5f, 1.5f}, {3.6f, 2.5f}, {3.4f, 3.5f}, {3.5f, 1.25f}}},
        {"one row, columns apart", {{1.5f, 4.5f}, {2.5f, 4.6f}, {3.5f, 4.4f}, {1.25f, 4.5f}}},
        {"two cells in turn",
         {{1.2f, 1.3f}, {4.7f, 6.1f}, {1.6f, 1.1f}, {4.2f, 6.8f}, {1.9f, 1.9f}}},
        {"the last row and column and beyond",
         {{7.5f, 7.5f},
          {8.0f, 7.5f},
          {8.5f, 7.5f},
          {7.5f, 8.5f},
          {8.5f, 8.5f},
          {9.5f, 3.0f},
          {7.25f, 7.75f}}},
        {"off the map",
         {{-0.5f, 2.5f},
          {2.5f, -0.5f},
          {-1.5f, 2.5f},
          {-3.0f, -3.0f},
          {1e30f, 2.0f},
          {INFINITY, 2.0f},
          {2.0f, NAN},
          {0.5f, 0.5f}}},
        {"a point again four and five points on",
         {{1.1f, 1.1f},
          {5.5f, 5.5f},
          {3.3f, 2.2f},
          {6.6f, 0.4f},
          {1.1f, 1.1f},
          {5.5f, 5.5f},
          {0.9f, 4.4f},
          {6.1f, 2.9f},
          {2.2f, 6.6f},
          {4.4f, 4.4f},
          {5.5f, 5.5f}}},
        {"one coordinate the same",
         {{2.5f, 2.5f}, {2.5f, 5.5f}, {5.5f, 2.5f}, {2.5f, 2.5f}, {2.5f, 2.25f}}},
        {"zeros of either sign", {{0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}}},
        {"on and beside the decks",
         {{3.0f, 3.0f},
          {3.5f, 3.0f},
          {3.9f, 3.0f},
          {4.1f, 3.0f},
          {2.0f, 3.9f},
          {3.0f, 4.1f},
          {5.5f, 5.5f},
          {6.5f, 6.2f},
          {7.0f, 7.0f},
          {7.2f, 6.0f}}},
    };
    for (const bool withBridges : {false, true}) {
        for (const auto& c : cases) {
            // A written height leaves the packed heights stale until the next query.
            map->setHeight(int(rng() % 9), int(rng() % 9),
                           float(rng() % 400) * map->getHeightScale());
            std::vector<oxCVector3d> at;
            for (const auto& [gx, gz] : c.points)
                at.emplace_back(gx * s.x, 7.0f, gz * s.z);
            std::vector<float> together(at.size());
            map->getInterpolatedHeights(at.data(), int(at.size()), withBridges, together.data());
            for (size_t i = 0; i < at.size(); ++i)
                EXPECT_EQ(bits(together[i]),
                          bits(map->getInterpolatedHeight(at[i].x, at[i].z, withBridges)))
                    << c.name << ", point " << i << (withBridges ? ", with bridges" : "");
        }
    }
}

// The least clearance of a box's corners over the ground, as ground placement takes it: a
// corner whose height was left out takes no part.
float leastClearance(const oxCVector3d (&corners)[8], const float (&ground)[8], unsigned held) {
    float lowest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        if (!(held >> i & 1u))
            continue;
        const float d = corners[i].y - ground[i];
        if (i == 0 || d < lowest)
            lowest = d;
    }
    return lowest;
}

TEST(oxCMapQueries, CornerHeightsLeaveOutOnlyUpperCornersThatCannotHoldTheLeastClearance) {
    using shaper = std::function<void(TestMap&)>;
    const auto everywhere = [](TestMap& m, auto height) {
        for (int z = 0; z <= m.getGridDim(); ++z)
            for (int x = 0; x <= m.getGridDim(); ++x)
                m.setHeight(x, z, height(x, z));
    };
    const auto gentle = [&](TestMap& m) {
        everywhere(m, [](int x, int z) { return 0.3f * float(x) + 0.1f * float(z); });
    };
    const auto decks = [](oxCScene& scene, TestMap& m) {
        for (const oxCBox3d& box : {oxCBox3d(2.0f, 0.0f, 2.0f, 9.0f, 1e4f, 4.0f),
                                    oxCBox3d(6.0f, 0.0f, 8.0f, 12.0f, 2.0f, 11.0f)}) {
            BoxNode* deck = new BoxNode(box, "deck");
            deck->setOption(OX_NODE_BRIDGE);
            scene.addChild(deck);
        }
        m.createBridges();
    };
    const struct {
        const char* name;
        shaper shape;
        oxCVector3d scale;
        float raise;
        bool bridges;
        // Boxes stand between these grid positions; a sunk one has a lower corner at -infinity.
        float from = -3.0f, to = 19.0f;
        bool sunk = false;
    } cases[] = {
        {"level ground", [&](TestMap& m) { everywhere(m, [](int, int) { return 5.0f; }); },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"a gentle slope", gentle, oxCVector3d(1, 1, 1), 0.0f, false},
        {"a gentle slope, scaled and raised", gentle, oxCVector3d(2.5f, 0.75f, 0.5f), 3.25f, false},
        {"hills", [](TestMap& m) { maptest::rollingHills(m); }, oxCVector3d(1, 1, 1), 0.0f, false},
        {"rough ground",
         [](TestMap& m) {
             std::mt19937 rng(5);
             maptest::randomHeights(m, rng, 400);
         },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"a cliff",
         [&](TestMap& m) { everywhere(m, [](int x, int) { return x < 8 ? 0.5f : 9.0f; }); },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"a spike written once the heights were read",
         [&](TestMap& m) {
             gentle(m);
             m.getInterpolatedHeight(1.0f, 1.0f, false);
             m.setHeight(8, 8, 30.0f);
         },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"a spike read at once",
         [&](TestMap& m) {
             gentle(m);
             m.setHeight(8, 8, 30.0f);
         },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"an infinite height",
         [&](TestMap& m) {
             gentle(m);
             m.getInterpolatedHeight(1.0f, 1.0f, false);
             m.setHeight(8, 8, INFINITY);
         },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"a depth of minus infinity under sunk boxes",
         [&](TestMap& m) {
             gentle(m);
             m.setHeight(8, 8, -INFINITY);
         },
         oxCVector3d(1, 1, 1), 0.0f, false, 5.0f, 11.0f, true},
        {"a NaN height",
         [&](TestMap& m) {
             gentle(m);
             m.setHeight(8, 8, NAN);
         },
         oxCVector3d(1, 1, 1), 0.0f, false},
        {"mirrored", gentle, oxCVector3d(-1, 1, 1), 0.0f, false},
        {"flattened", gentle, oxCVector3d(0, 1, 1), 0.0f, false},
        {"upside down", gentle, oxCVector3d(1, -1, 1), 0.0f, false},
        {"bridges", gentle, oxCVector3d(1, 1, 1), 0.0f, true},
    };
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> tilt(-50.0f, 50.0f), turn(0.0f, 360.0f), tall(0.0f, 3.0f);
    int leftOut = 0;
    for (const auto& c : cases) {
        oxCScene scene;
        TestMap* map = new TestMap(16);
        scene.addChild(map);
        c.shape(*map);
        map->setScale(c.scale, OX_TRANSFORM_SET);
        map->clearOption(OX_NODE_LOCK_TRANSLATION);
        map->setTranslation(OX_AXIS_Y, c.raise, OX_TRANSFORM_SET);
        if (c.bridges)
            decks(scene, *map);
        std::uniform_real_distribution<float> across(c.from, c.to);
        for (int i = 0; i < 3000; ++i) {
            oxCVector3d at(across(rng) * c.scale.x, 0.0f, across(rng) * c.scale.z);
            at.y = map->getInterpolatedHeight(at.x, at.z, false) + tall(rng) - 1.0f;
            // Upright boxes, tilted and flat ones; then corners of either zero and none.
            const float pitch = i % 4 == 0 ? 0.0f : tilt(rng), roll = i % 4 == 1 ? 0.0f : tilt(rng);
            const float lower = -tall(rng), upper = i % 7 == 0 ? lower : tall(rng);
            oxCMatrix4d m;
            m.combined(oxCVector3d(1, 1, 1), oxCVector3d(pitch, turn(rng), roll), oxCVector3d(),
                       at);
            oxCVector3d corners[8];
            m.transformBox(oxCVector3d(-1.5f, lower, -2.0f), oxCVector3d(1.5f, upper, 2.0f),
                           corners);
            if (i % 50 == 1)
                corners[i / 50 % 8] = oxCVector3d(-0.0f, corners[0].y, -0.0f);
            if (i % 50 == 2)
                corners[i / 50 % 8].y = (i / 50) % 2 ? INFINITY : -INFINITY;
            if (i % 50 == 3)
                corners[i / 50 % 8].x = NAN;
            if (i % 50 == 4)
                corners[i / 50 % 8].y = NAN;
            if (c.sunk)
                corners[1 + i % 3].y = -INFINITY;
            for (const bool withBridges : {false, true}) {
                float all[8], ground[8];
                for (int k = 0; k < 8; ++k)
                    all[k] = map->getInterpolatedHeight(corners[k].x, corners[k].z, withBridges);
                const unsigned held = map->getCornerHeights(corners, withBridges, ground);
                ASSERT_EQ(held & 0xFu, 0xFu) << c.name;
                for (int k = 0; k < 8; ++k)
                    if (held >> k & 1u)
                        ASSERT_EQ(std::bit_cast<uint32_t>(ground[k]),
                                  std::bit_cast<uint32_t>(all[k]))
                            << c.name << ", box " << i << ", corner " << k;
                leftOut += std::popcount(~held & 0xFFu);
                ASSERT_EQ(std::bit_cast<uint32_t>(leastClearance(corners, ground, held)),
                          std::bit_cast<uint32_t>(leastClearance(corners, all, 0xFFu)))
                    << c.name << ", box " << i << (withBridges ? ", with bridges" : "");
            }
        }
    }
    // The cases meet the proof's answers, not only its refusals.
    EXPECT_GT(leftOut, 10000);
}

TEST(oxCMapQueries, ANormalKeptAnswersOnlyForItsOwnTriangleMapAndHeights) {
    oxCScene scene;
    TestMap* map = new TestMap(8);
    TestMap* other = new TestMap(8);
    scene.addChild(map);
    scene.addChild(other);
    std::mt19937 rng(29);
    maptest::randomHeights(*map, rng, 400);
    maptest::randomHeights(*other, rng, 400);
    BoxNode* deck = new BoxNode(oxCBox3d(2.0f, 0.0f, 2.0f, 4.0f, 1e4f, 4.0f), "deck");
    deck->setOption(OX_NODE_BRIDGE);
    scene.addChild(deck);
    map->createBridges();
    const auto bits = [](const oxCVector3d& v) {
        return std::vector<uint32_t>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                                     std::bit_cast<uint32_t>(v.z)};
    };
    using step = std::function<void()>;
    const struct {
        const char* between; // what happens before the second ask
        float x0, z0, x1, z1;
        step change;
        TestMap* second;
    } cases[] = {
        {"nothing, the same point", 1.3f, 2.6f, 1.3f, 2.6f, [] {}, map},
        {"nothing, the same triangle", 1.3f, 2.6f, 1.2f, 2.7f, [] {}, map},
        {"nothing, the cell's other triangle of an even cell", 2.7f, 4.2f, 2.2f, 4.7f, [] {}, map},
        {"nothing, the cell's other triangle of an odd cell", 1.2f, 4.2f, 1.7f, 4.7f, [] {}, map},
        {"nothing, a cell along the column", 1.3f, 2.6f, 1.3f, 0.6f, [] {}, map},
        {"nothing, a cell along the row", 1.3f, 2.6f, 3.3f, 2.6f, [] {}, map},
        {"nothing, the other map", 1.3f, 2.6f, 1.3f, 2.6f, [] {}, other},
        {"a corner's height written", 1.3f, 2.6f, 1.3f, 2.6f, [&] { map->setHeight(1, 3, 9.5f); },
         map},
        {"a corner's height written once read", 1.3f, 2.6f, 1.3f, 2.6f,
         [&] {
             map->getInterpolatedHeight(0.5f, 0.5f, false);
             map->setHeight(2, 2, 0.25f);
         },
         map},
        {"a point on the deck", 1.3f, 2.6f, 3.1f, 3.1f, [] {}, map},
        {"a point off the map", 1.3f, 2.6f, -3.0f, 2.6f, [] {}, map},
        {"a NaN", 1.3f, 2.6f, NAN, 2.6f, [] {}, map},
    };
    for (const auto& c : cases) {
        for (const bool withBridges : {false, true}) {
            oxCMap::NormalMemo memo;
            map->getInterpolatedNormal(c.x0, c.z0, withBridges, memo);
            c.change();
            const oxCVector3d kept = c.second->getInterpolatedNormal(c.x1, c.z1, withBridges, memo);
            EXPECT_EQ(bits(kept), bits(c.second->getInterpolatedNormal(c.x1, c.z1, withBridges)))
                << c.between << (withBridges ? ", with bridges" : "");
        }
    }
}

TEST(oxCMapQueries, TheSlopeOfACellComesFromItsSteepestEdge) {
    TestMap map(4);
    map.setHeight(1, 0, 1.0f); // one map unit along the edge (0,0)-(1,0)
    EXPECT_FLOAT_EQ(map.getGradient(0, 0), 45.0f);
    map.setHeight(1, 0, 0.0f);
    map.setHeight(1, 1, 5.0f);
    EXPECT_FLOAT_EQ(map.getGradient(0, 0), std::atan(5.0f) * 180.0f / 3.1415927f);
    map.setHeight(1, 1, 0.0f);
    map.setHeight(3, 3, 1.0f);
    EXPECT_FLOAT_EQ(map.getGradient(2, 2), 45.0f);
    for (const auto& [x, z] :
         {std::pair(4, 0), std::pair(0, 4), std::pair(-1, 0), std::pair(0, -1)})
        EXPECT_EQ(map.getGradient(x, z), 0.0f) << x << "," << z;
}

TEST(oxCMapQueries, WaterHeightDependsOnThePointThePositionTruncatesTo) {
    TestMap map(4);
    map.setWaterLevel(0.25f);
    map.setScale(oxCVector3d(1.0f, 2.0f, 1.0f), OX_TRANSFORM_SET);
    // Fresh points are in water.
    EXPECT_EQ(map.getInterpolatedWaterHeight(2.5f, 2.5f), 0.5f);
    map.getPoint(1, 1).water = 0;
    EXPECT_EQ(map.getInterpolatedWaterHeight(1.9f, 1.2f), 0.0f); // neighbours in water
    EXPECT_EQ(map.getInterpolatedWaterHeight(2.0f, 1.2f), 0.5f);
    EXPECT_EQ(map.getInterpolatedWaterHeight(-0.5f, 1.0f), 0.0f); // negative: outside
    EXPECT_EQ(map.getInterpolatedWaterHeight(5.0f, 1.0f), 0.0f);
}

// ---- line of sight ------------------------------------------------------------------------------

// The line of sight as it was written before its descent was made faster (a box test of its own
// per box, every triangle's frame made anew): the answers must stay the same, bit for bit, since
// the game's spotting decides by them on every machine of a network game.
namespace reference {

bool rayBox(const oxCVector3d& min, const oxCVector3d& max, const oxCVector3d& a,
            const oxCVector3d& d) {
    bool inside = true;
    bool outside[3] = {false, false, false};
    oxCVector3d plane;
    for (unsigned i = 0; i < 3; ++i) {
        if (a[i] < min[i]) {
            plane[i] = min[i];
            outside[i] = true;
            inside = false;
        } else if (a[i] > max[i]) {
            plane[i] = max[i];
            outside[i] = true;
            inside = false;
        }
    }
    if (inside)
        return true;
    float t[3];
    for (unsigned i = 0; i < 3; ++i)
        t[i] = (outside[i] && d[i] != 0.0f) ? (plane[i] - a[i]) / d[i] : -1.0f;
    unsigned k = 0;
    for (unsigned i = 1; i < 3; ++i)
        if (t[i] > t[k])
            k = i;
    if (t[k] < 0.0f)
        return false;
    oxCVector3d p;
    for (unsigned i = 0; i < 3; ++i) {
        if (i == k) {
            p[i] = plane[i];
            continue;
        }
        p[i] = a[i] + t[k] * d[i];
        if (p[i] < min[i] || p[i] > max[i])
            return false;
    }
    const float len = d.length();
    return (p - a).length() <= len && ((a + d) - p).length() <= len;
}

bool quad2(oxCMap& map, int x, int z, const oxCVector3d& a, const oxCVector3d& d) {
    auto pt = [&](int i, int j) {
        return oxCVector3d(float(x + i), map.getHeight(x + i, z + j), float(z + j));
    };
    const oxCVector3d c = pt(0, 0);
    const oxCVector3d ring[8] = {pt(-1, -1), pt(0, -1), pt(1, -1), pt(1, 0),
                                 pt(1, 1),   pt(0, 1),  pt(-1, 1), pt(-1, 0)};
    for (int i = 0; i < 8; ++i) {
        const oxCPolygon3d tri(ring[i], ring[(i + 1) % 8], c);
        float t = 0.0f;
        int edge = -1;
        oxCVector3d hit;
        if (tri.intersectRay(a, d, t, edge, 0.5f, hit) && t < 1.0f)
            return true;
    }
    return false;
}

bool box(oxCMap& map, int x, int z, int size, const oxCVector3d& a, const oxCVector3d& d) {
    const int n = map.getGridDim();
    if (x < 0 || z < 0 || x > n || z > n)
        return false;
    // Read without write access, which would make the map's packed heights stale.
    const _oxMapPoint& centre = std::as_const(map).getPoint(x, z);
    const float half = float(size) / 2.0f;
    const oxCVector3d lo(float(x) - half, centre.minHeight, float(z) - half);
    const oxCVector3d hi(float(x) + half, centre.maxHeight, float(z) + half);
    if (!rayBox(lo, hi, a, d))
        return false;
    if (size <= 2)
        return quad2(map, x, z, a, d);
    const int q = size / 4;
    const int child = size / 2;
    return box(map, x - q, z - q, child, a, d) || box(map, x + q, z - q, child, a, d) ||
           box(map, x - q, z + q, child, a, d) || box(map, x + q, z + q, child, a, d);
}

// From the point pa to the point pb.
bool segmentClear(oxCMap& map, oxCVector3d pa, oxCVector3d pb) {
    const oxCVector3d scale = map.getScale();
    if (scale != oxCVector3d(1.0f, 1.0f, 1.0f)) {
        const float lift = map.getTranslation().y;
        pa = oxCVector3d(pa.x / scale.x, (pa.y - lift) / scale.y, pa.z / scale.z);
        pb = oxCVector3d(pb.x / scale.x, (pb.y - lift) / scale.y, pb.z / scale.z);
    }
    if (pa.x > pb.x || (pa.x == pb.x && (pa.y > pb.y || (pa.y == pb.y && pa.z > pb.z))))
        std::swap(pa, pb);
    const int n = map.getGridDim();
    return !box(map, n / 2, n / 2, n, pa, pb - pa);
}

bool lineOfSight(oxCMap& map, oxCNode* a, oxCNode* b) {
    return segmentClear(map, a->getGlobalCentre(true), b->getGlobalCentre(true));
}

} // namespace reference

namespace {

// A ground of 32 cells a side at random heights up to 300 units, in the scene.
TestMap* randomGround(oxCScene& scene, std::mt19937& rng) {
    TestMap* map = new TestMap(32);
    scene.addChild(map);
    maptest::randomHeights(*map, rng, 300);
    map->preprocess();
    return map;
}

// count point nodes in the scene at random, x and z in [lowXZ, highXZ), y in [0, highY).
std::vector<BoxNode*> scatterPoints(oxCScene& scene, std::mt19937& rng, int count, float lowXZ,
                                    float highXZ, float highY) {
    std::uniform_real_distribution<float> xz(lowXZ, highXZ), y(0.0f, highY);
    std::vector<BoxNode*> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(pointAt(oxCVector3d(xz(rng), y(rng), xz(rng)), "n"));
        scene.addChild(nodes.back());
    }
    return nodes;
}

// Every ordered pair of the points asked of the map and of the reference descent, counting the
// clear and blocked answers; the first pair answered otherwise fails, with its two ends.
::testing::AssertionResult answerAsTheReference(oxCMap& map, const std::vector<BoxNode*>& points,
                                                int& clear, int& blocked) {
    for (BoxNode* a : points)
        for (BoxNode* b : points) {
            const bool want = reference::lineOfSight(map, a, b);
            if (map.lineOfSight(a, b) != want) {
                const oxCVector3d p = a->getTranslation(), q = b->getTranslation();
                return ::testing::AssertionFailure()
                       << (want ? "blocked " : "clear ") << p.x << "," << p.y << "," << p.z
                       << " to " << q.x << "," << q.y << "," << q.z;
            }
            ++(want ? clear : blocked);
        }
    return ::testing::AssertionSuccess();
}

} // namespace

// The ground queries read packed copies of the heights: every way of writing a height, after
// the queries have read the old ones, gives the surface of the new heights (heights and normals
// against the triangles of the records, lines of sight against the reference descent).
TEST(oxCMapQueries, GroundQueriesFollowEveryWayOfWritingAHeight) {
    using writer = std::function<void(TestMap&, std::mt19937&)>;
    const auto somePoints = [](TestMap& map, std::mt19937& rng, auto write) {
        std::uniform_int_distribution<int> at(0, map.getGridDim());
        for (int i = 0; i < 60; ++i)
            write(at(rng), at(rng), 600 + i * 5);
    };
    const struct {
        const char* name;
        writer write;
    } cases[] = {
        {"setHeight",
         [&](TestMap& m, std::mt19937& rng) {
             somePoints(m, rng, [&](int x, int z, int h) {
                 m.setHeight(x, z, float(h) * m.getHeightScale());
             });
         }},
        {"setPointHeight",
         [&](TestMap& m, std::mt19937& rng) {
             somePoints(m, rng, [&](int x, int z, int h) { m.setPointHeight(x, z, h); });
         }},
        {"the record written through getPoint",
         [&](TestMap& m, std::mt19937& rng) {
             somePoints(m, rng, [&](int x, int z, int h) {
                 m.getPoint(x, z).height = float(h) * m.getHeightScale();
             });
         }},
        {"clearMap", [](TestMap& m, std::mt19937&) { m.clearMap(700); }},
        {"resampled to a smaller grid", [](TestMap& m, std::mt19937&) { m.setGridDim(8, true); }},
        {"a fresh grid", [](TestMap& m, std::mt19937&) { m.setGridDim(12, false); }},
    };
    std::mt19937 rng(11);
    for (const auto& c : cases) {
        TestMap map(16);
        maptest::randomHeights(map, rng, 400);
        std::vector<BoxNode*> points;
        for (int i = 0; i < 20; ++i)
            points.push_back(pointAt(oxCVector3d(float(i % 5) * 3.7f + 0.3f, 5.0f + float(i % 3),
                                                 float(i / 5) * 3.9f + 0.2f)));
        const auto check = [&](const char* when) {
            const int n = map.getGridDim();
            map.preprocess();
            std::uniform_real_distribution<float> where(0.0f, float(n) - 0.001f);
            for (int i = 0; i < 400; ++i) {
                const float gx = where(rng), gz = where(rng);
                const Triangle t = triangleAt(map, gx, gz);
                const float expected = planeHeight(t, gx, gz);
                ASSERT_NEAR(map.getInterpolatedHeight(gx, gz, false), expected,
                            1e-4f * (1.0f + std::fabs(expected)))
                    << c.name << " " << when << " at " << gx << "," << gz;
                const oxCVector3d normal = map.getInterpolatedNormal(gx, gz, false);
                ASSERT_NEAR(normal.y, upNormal(t).y, 1e-4f) << c.name << " " << when;
            }
            for (BoxNode* a : points)
                for (BoxNode* b : points)
                    ASSERT_EQ(map.lineOfSight(a, b), reference::lineOfSight(map, a, b))
                        << c.name << " " << when;
        };
        check("before");
        c.write(map, rng);
        check("after");
        for (BoxNode* p : points)
            delete p;
    }
}

// Random terrains (rough, with cliffs and flats) and random pairs of points over them and off
// them, along grid lines and through grid points, from one side and the other; then the heights
// change under the same points (the kept triangle frames must follow).
TEST(oxCMapQueries, TheLineOfSightAnswersAsTheReferenceDescent) {
    std::mt19937 rng(2026);
    int blocked = 0, clear = 0;
    for (int n : {8, 32, 64}) {
        oxCScene scene;
        TestMap* map = new TestMap(n);
        scene.addChild(map);
        std::vector<BoxNode*> points;
        std::uniform_real_distribution<float> along(-2.0f, float(n) + 2.0f);
        std::uniform_int_distribution<int> grid(0, n);
        for (int round = 0; round < 3; ++round) {
            maptest::randomHeights(*map, rng, round == 1 ? 4 : 400);
            if (round == 2) // a flat plateau with a wall: ties and degenerate triangles
                for (int z = 0; z <= n; ++z)
                    for (int x = 0; x <= n; ++x)
                        map->setHeight(x, z, x == n / 2 ? 30.0f : 5.0f);
            map->preprocess();
            points.clear();
            for (int i = 0; i < 60; ++i) {
                oxCVector3d p;
                if (i % 3 == 0) // a grid point, just over or under the ground
                    p = oxCVector3d(float(grid(rng)), 0.0f, float(grid(rng)));
                else
                    p = oxCVector3d(along(rng), 0.0f, along(rng));
                const int gx = std::clamp(int(p.x), 0, n), gz = std::clamp(int(p.z), 0, n);
                std::uniform_real_distribution<float> over(-3.0f, 25.0f);
                p.y = map->getHeight(gx, gz) + over(rng);
                points.push_back(pointAt(p));
                scene.addChild(points.back());
            }
            ASSERT_TRUE(answerAsTheReference(*map, points, clear, blocked))
                << n << " round " << round;
            for (BoxNode* p : points)
                delete p;
        }
    }
    // Both answers were asked often.
    EXPECT_GT(blocked, 5000);
    EXPECT_GT(clear, 5000);
}

// Short segments, the spotting's: the descent starts from the box that holds them (its own test
// after) and leaves out the children clear of them, row and column apart. Clusters of points,
// dense and sparse, in the middle, astride the middle lines, along the map's edges and in its
// corners (ends off the grid included), on grids large and small.
TEST(oxCMapQueries, ShortSegmentsAnswerAsTheReferenceDescentEverywhere) {
    const struct {
        const char* name;
        int n;
        // The clusters' centres (fractions of the side) and their half width in cells.
        std::vector<std::pair<float, float>> centres;
        float spread;
    } scenes[] = {
        {"dense in the middle", 64, {{0.3f, 0.6f}, {0.5f, 0.5f}}, 1.5f},
        {"sparse in the middle", 128, {{0.4f, 0.45f}, {0.7f, 0.2f}}, 9.0f},
        {"astride the middle lines", 64, {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.75f}}, 3.0f},
        {"along the edges", 64, {{0.0f, 0.4f}, {1.0f, 0.6f}, {0.3f, 0.0f}, {0.7f, 1.0f}}, 4.0f},
        {"in the corners", 32, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}, 3.0f},
        {"sparse off the far edges", 128, {{1.0f, 0.87f}, {0.13f, 1.0f}, {1.0f, 1.0f}}, 7.0f},
        {"a small grid", 16, {{0.5f, 0.5f}, {0.0f, 1.0f}}, 2.5f},
        {"the smallest grid with children", 4, {{0.3f, 0.6f}, {0.8f, 0.2f}}, 1.5f},
        {"the largest grid", 512, {{0.5f, 0.5f}, {0.26f, 0.74f}, {1.0f, 0.37f}}, 6.0f},
    };
    std::mt19937 rng(1111);
    for (const auto& c : scenes) {
        oxCScene scene;
        TestMap* map = new TestMap(c.n);
        scene.addChild(map);
        ASSERT_EQ(map->getGridDim(), c.n) << c.name;
        int blocked = 0, clear = 0;
        for (int round = 0; round < 2; ++round) {
            maptest::randomHeights(*map, rng, round == 0 ? 300 : 20);
            map->preprocess();
            std::vector<BoxNode*> points;
            std::uniform_real_distribution<float> offset(-c.spread, c.spread);
            std::uniform_real_distribution<float> over(-2.0f, 12.0f);
            for (const auto& [fx, fz] : c.centres)
                for (int i = 0; i < 24; ++i) {
                    oxCVector3d p(fx * float(c.n) + offset(rng), 0.0f,
                                  fz * float(c.n) + offset(rng));
                    const int gx = std::clamp(int(p.x), 0, c.n), gz = std::clamp(int(p.z), 0, c.n);
                    p.y = map->getHeight(gx, gz) + over(rng);
                    points.push_back(pointAt(p));
                    scene.addChild(points.back());
                }
            ASSERT_TRUE(answerAsTheReference(*map, points, clear, blocked))
                << c.name << " round " << round;
            for (BoxNode* p : points)
                delete p;
        }
        // Both answers were asked often in every scene.
        EXPECT_GT(blocked, 300) << c.name;
        EXPECT_GT(clear, 300) << c.name;
    }
}

// Segments that pass just over the ground, at its very height, or just into it, where a segment
// counted as passing over every block it crosses would be wrong by a rounding: a peak at an odd
// and at an even point, a plateau at the segment's height, a ridge crossed at 45 degrees, the
// map's edge and corner with ends off the grid, a slope followed, the smallest grid, a vertical
// segment and one within a single block; a plateau grazed (every block it crosses low under the
// segment) up to a peak at the far end, short and long. Each is raised by offsets from well below
// to well above the grazed height, through the roundings' size.
TEST(oxCMapQueries, SegmentsGrazingTheGroundAnswerAsTheReferenceDescent) {
    const struct {
        const char* name;
        int n;
        // The height of point (x, z).
        std::function<float(int, int)> height;
        // The ends at the grazed height, before the offset.
        oxCVector3d a, b;
    } cases[] = {
        {"a peak at an odd point",
         16,
         [](int x, int z) { return x == 7 && z == 7 ? 10.0f : 0.0f; },
         {3.0f, 10.0f, 7.0f},
         {11.0f, 10.0f, 7.0f}},
        {"a peak at an even point",
         16,
         [](int x, int z) { return x == 8 && z == 8 ? 10.0f : 0.0f; },
         {4.0f, 10.0f, 8.0f},
         {12.0f, 10.0f, 8.0f}},
        {"a plateau at the segment's height",
         16,
         [](int, int) { return 5.0f; },
         {2.0f, 5.0f, 3.5f},
         {14.0f, 5.0f, 12.5f}},
        {"a plateau grazed up to a peak at its far end",
         16,
         [](int x, int z) { return x == 13 && z == 7 ? 6.0f : 5.0f; },
         {1.0f, 5.0f, 7.0f},
         {15.0f, 5.0f, 7.0f}},
        {"a long plateau grazed along z up to a peak at its far end",
         64,
         [](int x, int z) { return x == 7 && z == 61 ? 6.0f : 5.0f; },
         {7.0f, 5.0f, 1.0f},
         {7.0f, 5.0f, 63.0f}},
        {"a ridge crossed at 45 degrees",
         16,
         [](int x, int z) { return x + z == 16 ? 8.0f : 0.0f; },
         {2.0f, 8.0f, 2.0f},
         {14.0f, 8.0f, 14.0f}},
        {"along the map's edge",
         16,
         [](int, int z) { return z == 0 ? 6.0f : 0.0f; },
         {-1.0f, 6.0f, 0.0f},
         {17.0f, 6.0f, 0.0f}},
        {"across the map's corner",
         16,
         [](int x, int z) { return x == 16 && z == 16 ? 6.0f : 0.0f; },
         {13.0f, 6.0f, 17.0f},
         {17.0f, 6.0f, 13.0f}},
        {"a slope followed",
         16,
         [](int x, int) { return float(x); },
         {1.0f, 1.0f, 5.0f},
         {15.0f, 15.0f, 5.0f}},
        {"the smallest grid",
         2,
         [](int x, int z) { return x == 1 && z == 1 ? 3.0f : 0.0f; },
         {-0.5f, 3.0f, 1.0f},
         {2.5f, 3.0f, 1.0f}},
        {"a vertical segment",
         16,
         [](int x, int z) { return x == 7 && z == 7 ? 10.0f : 0.0f; },
         {7.0f, 10.0f, 7.0f},
         {7.0f, -5.0f, 7.0f}},
        {"within one block",
         16,
         [](int x, int z) { return x == 7 && z == 7 ? 10.0f : 0.0f; },
         {6.9f, 10.0f, 7.1f},
         {7.2f, 10.0f, 6.8f}},
    };
    // Offsets in height, and in steps of the float grid (the ends' own heights moved so).
    const float offsets[] = {-1.0f, -0.05f, -1e-3f, -1e-5f, 0.0f, 1e-5f, 1e-3f, 0.02f, 0.05f, 1.0f};
    const int steps[] = {-4, -1, 1, 4};
    int blocked = 0, clear = 0;
    for (const auto& c : cases) {
        oxCScene scene;
        TestMap* map = new TestMap(c.n);
        scene.addChild(map);
        ASSERT_EQ(map->getGridDim(), c.n) << c.name;
        for (int z = 0; z <= c.n; ++z)
            for (int x = 0; x <= c.n; ++x)
                map->setHeight(x, z, c.height(x, z));
        map->preprocess();
        const auto ask = [&](oxCVector3d a, oxCVector3d b) {
            std::vector<BoxNode*> ends = {pointAt(a), pointAt(b)};
            for (BoxNode* e : ends)
                scene.addChild(e);
            const ::testing::AssertionResult same =
                answerAsTheReference(*map, ends, clear, blocked);
            for (BoxNode* e : ends)
                delete e;
            return same;
        };
        for (float offset : offsets) {
            const oxCVector3d up(0.0f, offset, 0.0f);
            ASSERT_TRUE(ask(c.a + up, c.b + up)) << c.name << " offset " << offset;
        }
        for (int step : steps) {
            oxCVector3d a = c.a, b = c.b;
            for (int i = 0; i < std::abs(step); ++i) {
                const float towards = step > 0 ? INFINITY : -INFINITY;
                a.y = std::nextafter(a.y, towards);
                b.y = std::nextafter(b.y, towards);
            }
            ASSERT_TRUE(ask(a, b)) << c.name << " steps " << step;
        }
    }
    // Both answers were asked of the grazing segments.
    EXPECT_GT(blocked, 20);
    EXPECT_GT(clear, 40);
}

// Segments of no length, over the ground and under it, and segments from a point not a number or
// infinitely far (a given centre), on the grid and off it: answered as the reference descent does.
TEST(oxCMapQueries, SegmentsOfNoLengthOrFromBeyondNumbersAnswerAsTheReferenceDescent) {
    std::mt19937 rng(12);
    oxCScene scene;
    TestMap* map = randomGround(scene, rng);
    const float h = map->getHeight(11, 14);
    const oxCVector3d over(11.3f, h + 2.0f, 13.6f), under(11.3f, h - 2.0f, 13.6f);
    const oxCVector3d ground(11.0f, h, 14.0f);
    const struct {
        const char* name;
        oxCVector3d from, to;
    } cases[] = {
        {"one point over the ground", over, over},
        {"one point under the ground", under, under},
        {"one grid point on the ground", ground, ground},
        {"from an x not a number", {NAN, h, 20.0f}, over},
        {"from a height not a number", {14.0f, NAN, 12.0f}, ground},
        {"from a z not a number", {9.0f, h, NAN}, under},
        {"from infinitely far along x", {INFINITY, h + 2.0f, 13.6f}, over},
        {"from infinitely far back along x to the ground", {-INFINITY, h, 14.0f}, ground},
        {"from infinitely far along z to the ground", {11.0f, h, INFINITY}, ground},
        {"from infinitely deep", {12.0f, -INFINITY, 15.0f}, over},
        {"from infinitely high", {12.0f, INFINITY, 15.0f}, under},
        {"from nothing a number to off the grid", {NAN, NAN, NAN}, {-3.0f, h, 40.0f}},
    };
    int blocked = 0;
    for (const auto& c : cases) {
        BoxNode* to = pointAt(c.to);
        scene.addChild(to);
        const bool want = reference::segmentClear(*map, c.from, to->getGlobalCentre(true));
        EXPECT_EQ(map->lineOfSightFrom(c.from, to), want) << c.name;
        blocked += want ? 0 : 1;
        delete to;
    }
    EXPECT_GT(blocked, 0);
}

// One peak on flat ground under each of the blocks a long segment crosses, in turn (the blocks
// are tested in groups of columns: every place in a group, the first and the last group), the
// segment along x and along z, either way, tilted so that each column sees it at its own height:
// just under the peak's top it is blocked, just over it clear.
TEST(oxCMapQueries, APeakUnderAnyColumnOfALongSegmentAnswersAsTheReferenceDescent) {
    constexpr int kSide = 64;
    oxCScene scene;
    TestMap* map = new TestMap(kSide);
    scene.addChild(map);
    const float row = 31.0f;
    const struct {
        const char* name;
        bool alongZ, reversed;
    } ways[] = {{"along x", false, false},
                {"along x reversed", false, true},
                {"along z", true, false},
                {"along z reversed", true, true}};
    for (int z = 0; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x)
            map->setHeight(x, z, 0.0f);
    for (int peak = 1; peak < kSide; peak += 2) {
        const float top = 4.0f + 0.05f * float(peak);
        for (const auto& way : ways) {
            const int px = way.alongZ ? int(row) : peak, pz = way.alongZ ? peak : int(row);
            map->setHeight(px, pz, top);
            map->preprocess();
            // The segment's height over the peak, rising from 1 unit at one end to 3 at the
            // other (both ends stay well over the flat ground).
            const float along = float(peak) / float(kSide);
            const float over = way.reversed ? 3.0f - 2.0f * along : 1.0f + 2.0f * along;
            for (const float lift : {-0.02f, 0.02f}) {
                const float shift = top + lift - over;
                oxCVector3d a(-0.5f, (way.reversed ? 3.0f : 1.0f) + shift, row);
                oxCVector3d b(float(kSide) + 0.5f, (way.reversed ? 1.0f : 3.0f) + shift, row);
                if (way.alongZ) {
                    std::swap(a.x, a.z);
                    std::swap(b.x, b.z);
                }
                BoxNode* na = pointAt(a);
                BoxNode* nb = pointAt(b);
                scene.addChild(na);
                scene.addChild(nb);
                const bool want = lift > 0.0f;
                EXPECT_EQ(reference::lineOfSight(*map, na, nb), want)
                    << way.name << " peak " << peak << " lift " << lift;
                EXPECT_EQ(map->lineOfSight(na, nb), want)
                    << way.name << " peak " << peak << " lift " << lift;
                EXPECT_EQ(map->lineOfSight(nb, na), want)
                    << way.name << " peak " << peak << " lift " << lift;
                delete na;
                delete nb;
            }
            map->setHeight(px, pz, 0.0f);
        }
    }
}

TEST(oxCMapQueries, ARidgeBlocksTheLineOfSightBelowItsTopAndNotAboveIt) {
    oxCScene scene;
    TestMap* map = new TestMap(8);
    scene.addChild(map);
    for (int z = 0; z <= 8; ++z)
        map->setHeight(4, z, 10.0f);
    map->preprocess(); // the block bounds the descent tests against
    BoxNode* a = pointAt(oxCVector3d(1.0f, 1.0f, 4.0f), "a");
    BoxNode* b = pointAt(oxCVector3d(7.0f, 1.0f, 4.0f), "b");
    BoxNode* c = pointAt(oxCVector3d(1.0f, 20.0f, 4.0f), "c");
    BoxNode* d = pointAt(oxCVector3d(7.0f, 20.0f, 4.5f), "d");
    BoxNode* e = pointAt(oxCVector3d(2.0f, 1.0f, 3.0f), "e");
    for (BoxNode* n : {a, b, c, d, e})
        scene.addChild(n);
    EXPECT_FALSE(map->lineOfSight(a, b));
    EXPECT_TRUE(map->lineOfSight(c, d));
    EXPECT_TRUE(map->lineOfSight(a, e)); // same side of the ridge
    EXPECT_FALSE(map->lineOfSight(e, b));
    EXPECT_TRUE(map->lineOfSight(a, a));
    EXPECT_FALSE(map->lineOfSight(a, nullptr));
    EXPECT_FALSE(map->lineOfSight(nullptr, a));

    // A scaled map takes the two ends into its frame: the same ridge, twice as far apart.
    map->setScale(oxCVector3d(2.0f, 0.5f, 2.0f), OX_TRANSFORM_SET);
    for (BoxNode* n : {a, b, c, d, e}) {
        const oxCVector3d p = n->getTranslation();
        n->setTranslation(oxCVector3d(p.x * 2.0f, p.y * 0.5f, p.z * 2.0f), OX_TRANSFORM_SET);
    }
    EXPECT_FALSE(map->lineOfSight(a, b));
    EXPECT_TRUE(map->lineOfSight(c, d));
    EXPECT_TRUE(map->lineOfSight(a, e));
}

// Within a sight pass every segment, asked in either direction and again, answers as the
// descent does (enough segments to grow the pass's table several times); a later pass over
// changed heights answers from the new heights, not from the last pass.
TEST(oxCMapQueries, ASightPassAnswersRepeatedSegmentsAsTheDescentAndForgetsThemAfter) {
    std::mt19937 rng(70);
    oxCScene scene;
    TestMap* map = new TestMap(32);
    scene.addChild(map);
    const std::vector<BoxNode*> nodes = scatterPoints(scene, rng, 70, -1.0f, 33.0f, 10.0f);
    int changed = 0;
    std::vector<char> before;
    for (int pass = 0; pass < 3; ++pass) {
        maptest::randomHeights(*map, rng, 300);
        map->preprocess();
        std::vector<char> answers;
        map->beginSightMemo(false);
        for (int ask = 0; ask < 2; ++ask)
            for (BoxNode* p : nodes)
                for (BoxNode* q : nodes) {
                    const bool want = reference::lineOfSight(*map, p, q);
                    ASSERT_EQ(map->lineOfSight(p, q), want) << "pass " << pass << " ask " << ask;
                    if (ask == 0)
                        answers.push_back(want ? 1 : 0);
                }
        map->endSightMemo();
        if (!before.empty())
            for (size_t i = 0; i < answers.size(); ++i)
                changed += answers[i] != before[i] ? 1 : 0;
        before = answers;
    }
    EXPECT_EQ(map->sightMemoDifferences(), 0);
    EXPECT_GT(changed, 100) << "the passes' grounds gave other answers";
}

// The checking builds ask again: a height changed within the pass (which the pass forbids) shows
// as a difference, while the pass keeps its first answer.
TEST(oxCMapQueries, ASightPassCheckedAgainCountsAGroundChangedWithinIt) {
    oxCScene scene;
    TestMap* map = new TestMap(8);
    scene.addChild(map);
    map->preprocess();
    BoxNode* a = pointAt(oxCVector3d(1.0f, 1.0f, 4.0f), "a");
    BoxNode* b = pointAt(oxCVector3d(7.0f, 1.0f, 4.0f), "b");
    scene.addChild(a);
    scene.addChild(b);
    for (bool verify : {false, true}) {
        for (int z = 0; z <= 8; ++z)
            map->setHeight(4, z, 0.0f);
        map->preprocess();
        const int64_t differences = map->sightMemoDifferences();
        map->beginSightMemo(verify);
        EXPECT_TRUE(map->lineOfSight(a, b));
        for (int z = 0; z <= 8; ++z)
            map->setHeight(4, z, 10.0f); // a ridge between them
        map->preprocess();
        EXPECT_TRUE(map->lineOfSight(b, a));
        map->endSightMemo();
        EXPECT_EQ(map->sightMemoDifferences() - differences, verify ? 1 : 0);
        EXPECT_FALSE(map->lineOfSight(a, b)) << "out of the pass the ridge blocks the view";
    }
}

// The answers outlive a pass only while the ground stays: ground raised into the segment or
// lowered again between two passes, by any of the map's writers, is seen by the next pass.
TEST(oxCMapQueries, ASightPassAfterAGroundChangeAnswersFromTheNewGround) {
    const std::pair<const char*, std::function<void(oxCMap&, float)>> writers[] = {
        {"setHeight",
         [](oxCMap& m, float h) {
             for (int z = 0; z <= 8; ++z)
                 m.setHeight(4, z, h);
         }},
        {"setPointHeight",
         [](oxCMap& m, float h) {
             for (int z = 0; z <= 8; ++z)
                 m.setPointHeight(4, z, int(h / m.getHeightScale() + 0.5f));
         }},
        {"getPoint",
         [](oxCMap& m, float h) {
             for (int z = 0; z <= 8; ++z)
                 m.getPoint(4, z).height = h;
         }},
        {"clearMap", [](oxCMap& m, float h) { m.clearMap(int(h / m.getHeightScale() + 0.5f)); }},
    };
    for (const auto& [name, write] : writers) {
        oxCScene scene;
        TestMap* map = new TestMap(8);
        scene.addChild(map);
        BoxNode* a = pointAt(oxCVector3d(1.0f, 1.0f, 4.0f), "a");
        BoxNode* b = pointAt(oxCVector3d(7.0f, 9.0f, 4.0f), "b");
        scene.addChild(a);
        scene.addChild(b);
        for (float ground : {0.0f, 6.0f, 0.0f, 0.0f}) {
            write(*map, ground);
            map->preprocess();
            map->beginSightMemo(true);
            const bool want = reference::lineOfSight(*map, a, b);
            EXPECT_EQ(want, ground == 0.0f) << name;
            EXPECT_EQ(map->lineOfSight(a, b), want) << name << " at " << ground;
            EXPECT_EQ(map->lineOfSight(b, a), want) << name << " at " << ground;
            map->endSightMemo();
        }
        EXPECT_EQ(map->sightMemoDifferences(), 0) << name;
    }
}

// More segments than the answers' table holds at its largest: it stops growing and lets answers
// go, and every answer stays the descent's, in the pass and in the next.
TEST(oxCMapQueries, SightPassesOfMoreSegmentsThanTheTableHoldsAnswerAsTheDescent) {
    std::mt19937 rng(17);
    oxCScene scene;
    TestMap* map = randomGround(scene, rng);
    // 380 nodes: 72,010 segments, past the table's 131,072 slots' 65,536 buckets (one an ask).
    const std::vector<BoxNode*> nodes = scatterPoints(scene, rng, 380, -1.0f, 33.0f, 10.0f);
    std::vector<char> want;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j)
            want.push_back(reference::lineOfSight(*map, nodes[i], nodes[j]) ? 1 : 0);
    for (int pass = 0; pass < 2; ++pass) {
        map->beginSightMemo(true);
        size_t k = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
            for (size_t j = i + 1; j < nodes.size(); ++j, ++k)
                ASSERT_EQ(map->lineOfSight(nodes[j], nodes[i]), want[k] != 0) << "pass " << pass;
        map->endSightMemo();
    }
    EXPECT_EQ(map->sightMemoDifferences(), 0);
}

// Passes as the battles ask them: standing points asked of each other, some only every other
// pass, and points that move every pass (their segments are new ones, enough to have the table
// grown, the recent answers kept, and to take its slots); the ground changes once between two
// passes.
// Every answer is the descent's, the kept ones too.
TEST(oxCMapQueries, SightPassesKeepingTheRecentAnswersAnswerAsTheDescent) {
    std::mt19937 rng(23);
    oxCScene scene;
    TestMap* map = randomGround(scene, rng);
    const std::vector<BoxNode*> standing = scatterPoints(scene, rng, 30, -1.0f, 33.0f, 10.0f);
    const std::vector<BoxNode*> moving = scatterPoints(scene, rng, 40, -1.0f, 33.0f, 10.0f);
    std::uniform_real_distribution<float> xz(-1.0f, 33.0f), y(0.0f, 10.0f);
    int blocked = 0, clear = 0;
    const auto ask = [&](BoxNode* a, BoxNode* b) {
        const bool want = reference::lineOfSight(*map, a, b);
        ++(want ? clear : blocked);
        return map->lineOfSight(a, b) == want;
    };
    for (int pass = 0; pass < 16; ++pass) {
        if (pass == 13) {
            maptest::randomHeights(*map, rng, 300);
            map->preprocess();
        }
        for (BoxNode* m : moving)
            m->setTranslation(oxCVector3d(xz(rng), y(rng), xz(rng)), OX_TRANSFORM_SET);
        map->beginSightMemo(true);
        for (size_t i = 0; i < standing.size(); ++i)
            for (size_t j = 0; j < standing.size(); ++j)
                if (pass % 2 == 0 || (i + j) % 3 != 0)
                    ASSERT_TRUE(ask(standing[i], standing[j])) << "pass " << pass;
        for (BoxNode* m : moving)
            for (BoxNode* s : standing)
                ASSERT_TRUE(ask(m, s)) << "pass " << pass;
        map->endSightMemo();
    }
    EXPECT_EQ(map->sightMemoDifferences(), 0);
    EXPECT_GT(blocked, 1000);
    EXPECT_GT(clear, 1000);
}

// Standing points asked of each other pass after pass keep their answers whatever else the passes
// ask: many segments never asked again (points moving every pass) in the same buckets, a pass of
// many asks growing the table, or a small pass after it having it made smaller. A ridge raised
// within the last pass (which the pass forbids) shows which answers were kept: the checking
// build counts each.
TEST(oxCMapQueries, SightPassesKeepTheAnswersAskedPassAfterPass) {
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"moving points asked every pass", {60, 60, 60, 60, 60, 60}},
        {"a pass growing the table", {0, 300}},
        {"a small pass after a large one, the table made smaller", {0, 300, 0}},
    };
    for (const auto& one : cases) {
        const char* name = one.first;
        std::mt19937 rng(29);
        oxCScene scene;
        TestMap* map = new TestMap(16);
        scene.addChild(map);
        map->preprocess();
        std::vector<BoxNode*> left, right;
        std::uniform_real_distribution<float> side(1.0f, 3.0f), along(1.0f, 15.0f);
        for (int i = 0; i < 6; ++i) {
            left.push_back(pointAt(oxCVector3d(side(rng), 1.0f, along(rng)), "l"));
            right.push_back(pointAt(oxCVector3d(16.0f - side(rng), 1.0f, along(rng)), "r"));
            scene.addChild(left.back());
            scene.addChild(right.back());
        }
        std::vector<BoxNode*> standing = left;
        standing.insert(standing.end(), right.begin(), right.end());
        const std::vector<BoxNode*> moving = scatterPoints(scene, rng, 300, -1.0f, 17.0f, 10.0f);
        std::uniform_real_distribution<float> xz(-1.0f, 17.0f), y(0.0f, 10.0f);
        const auto askStanding = [&] {
            for (BoxNode* l : left) {
                for (BoxNode* r : right)
                    EXPECT_TRUE(map->lineOfSight(l, r)) << name;
                for (BoxNode* other : left)
                    if (other != l)
                        EXPECT_TRUE(map->lineOfSight(l, other)) << name;
            }
        };
        for (const int count : one.second) {
            map->beginSightMemo(false);
            askStanding();
            for (int m = 0; m < count; ++m) {
                moving[m]->setTranslation(oxCVector3d(xz(rng), y(rng), xz(rng)), OX_TRANSFORM_SET);
                for (BoxNode* s : standing)
                    EXPECT_EQ(map->lineOfSight(moving[m], s),
                              reference::lineOfSight(*map, moving[m], s))
                        << name;
            }
            map->endSightMemo();
        }
        const int64_t differences = map->sightMemoDifferences();
        map->beginSightMemo(true);
        for (int z = 0; z <= 16; ++z)
            map->setHeight(8, z, 20.0f);
        map->preprocess();
        ASSERT_FALSE(reference::lineOfSight(*map, left[0], right[0])) << "the ridge blocks";
        askStanding();
        map->endSightMemo();
        EXPECT_EQ(map->sightMemoDifferences() - differences, int64_t(left.size() * right.size()))
            << name;
    }
}

TEST(oxCMapQueries, LineOfSightIsTheSameBothWays) {
    std::mt19937 rng(11);
    oxCScene scene;
    TestMap* map = randomGround(scene, rng);
    const std::vector<BoxNode*> nodes = scatterPoints(scene, rng, 40, 0.0f, 32.0f, 8.0f);
    int blocked = 0;
    for (BoxNode* p : nodes) {
        for (BoxNode* q : nodes) {
            const bool there = map->lineOfSight(p, q);
            ASSERT_EQ(there, map->lineOfSight(q, p));
            blocked += there ? 0 : 1;
        }
    }
    EXPECT_GT(blocked, 0) << "the terrain blocks some of the lines";
}

// A spotter gives its centre once and asks of many nodes: each answer is the reference's from a
// node standing there, on plain and scaled ground, within a sight pass and out of one.
TEST(oxCMapQueries, TheLineOfSightFromAGivenCentreAnswersAsFromTheNodeThere) {
    std::mt19937 rng(19);
    oxCScene scene;
    TestMap* map = randomGround(scene, rng);
    const std::vector<BoxNode*> nodes = scatterPoints(scene, rng, 30, 0.0f, 32.0f, 8.0f);
    int blocked = 0, clear = 0;
    for (const oxCVector3d scale : {oxCVector3d(1.0f, 1.0f, 1.0f), oxCVector3d(2.0f, 0.5f, 2.0f)}) {
        map->setScale(scale, OX_TRANSFORM_SET);
        for (const bool pass : {false, true}) {
            if (pass)
                map->beginSightMemo(false);
            for (BoxNode* p : nodes) {
                const oxCVector3d from = p->getGlobalCentre(true);
                for (BoxNode* q : nodes) {
                    if (q == p)
                        continue;
                    const bool want = reference::lineOfSight(*map, p, q);
                    ASSERT_EQ(map->lineOfSightFrom(from, q), want) << "pass " << pass;
                    (want ? clear : blocked) += 1;
                }
                EXPECT_FALSE(map->lineOfSightFrom(from, nullptr));
            }
            if (pass)
                map->endSightMemo();
        }
    }
    EXPECT_GT(blocked, 100);
    EXPECT_GT(clear, 100);
}

// ---- ray test -----------------------------------------------------------------------------------

namespace {

// The first hit of the ray (from origin - 1000 direction, unit direction) on any triangle of
// the rounded heights, at or beyond the origin.
bool bruteForceRay(const oxCMap& map, const oxCVector3d& origin, const oxCVector3d& dir,
                   float& distance, oxCVector3d& point) {
    const int n = map.getGridDim();
    const oxCVector3d start = origin - dir * 1000.0f;
    auto corner = [&](int i, int j) {
        return oxCVector3d(float(i), float(map.getPointHeight(i, j)) * map.getHeightScale(),
                           float(j));
    };
    bool hit = false;
    distance = 1e30f;
    for (int l = 0; l < n; ++l) {
        for (int m = 0; m < n; ++m) {
            const oxCVector3d p00 = corner(m, l), p10 = corner(m + 1, l);
            const oxCVector3d p11 = corner(m + 1, l + 1), p01 = corner(m, l + 1);
            const oxCPolygon3d tris[2] = {
                (m + l) % 2 ? oxCPolygon3d(p00, p10, p01) : oxCPolygon3d(p00, p10, p11),
                (m + l) % 2 ? oxCPolygon3d(p10, p11, p01) : oxCPolygon3d(p00, p11, p01)};
            for (const oxCPolygon3d& t : tris) {
                float d = 0.0f;
                int e = -1;
                oxCVector3d h;
                if (t.intersectRay(start, dir, d, e, 0.5f, h) && d >= 1000.0f && d < distance &&
                    h.x >= 0.0f && h.x < float(n) && h.z >= 0.0f && h.z < float(n)) {
                    distance = d;
                    point = h;
                    hit = true;
                }
            }
        }
    }
    return hit;
}

} // namespace

TEST(oxCMapQueries, TheRayTestFindsTheFirstTriangleOfTheRoundedHeights) {
    std::mt19937 rng(3);
    oxCScene scene;
    TestMap* map = new TestMap(32);
    scene.addChild(map);
    map->setHeightScale(0.05f);
    std::uniform_int_distribution<int> h(0, 200);
    for (int z = 0; z <= 32; ++z)
        for (int x = 0; x <= 32; ++x)
            map->setHeight(x, z, float(h(rng)) * 0.05f - 0.012f); // rounds up to whole units
    map->preprocess();

    std::uniform_real_distribution<float> target(1.0f, 31.0f), tilt(-0.8f, 0.8f);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const oxCVector3d aim(target(rng), 5.0f, target(rng));
        oxCVector3d dir(tilt(rng), -1.0f, tilt(rng));
        dir = dir / dir.length();
        const oxCVector3d origin = aim - dir * 20.0f;
        int face = -9, edge = -9, part = -9;
        float distance = 0.0f;
        oxCVector3d point;
        const bool got = map->hitTest(origin, dir, face, edge, part, distance, point, true);
        float expectedDistance = 0.0f;
        oxCVector3d expectedPoint;
        const bool expected = bruteForceRay(*map, origin, dir, expectedDistance, expectedPoint);
        ASSERT_EQ(got, expected) << i;
        if (!got)
            continue;
        ++hits;
        EXPECT_EQ(face, 0);
        EXPECT_GE(part, 0);
        EXPECT_LE(part, 3);
        EXPECT_NEAR(distance, expectedDistance, 1e-2f) << i;
        EXPECT_NEAR(point.x, expectedPoint.x, 1e-2f) << i;
        EXPECT_NEAR(point.y, expectedPoint.y, 1e-2f) << i;
        EXPECT_NEAR(point.z, expectedPoint.z, 1e-2f) << i;
    }
    EXPECT_GT(hits, 250);
}

TEST(oxCMapQueries, TheRayTestReportsTheEdgeAndCornerNearestTheHit) {
    oxCScene scene;
    TestMap* map = new TestMap(4);
    scene.addChild(map);
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            map->setPointHeight(x, z, 50);
    map->setPointHeight(0, 0, 0); // the box must have depth for the ray to enter and leave it
    map->preprocess();
    int face = -9, edge = -9, part = -9;
    float distance = 0.0f;
    oxCVector3d point;
    // Straight down onto cell (2, 2) (even), near its corner (3, 3) and the diagonal.
    ASSERT_TRUE(map->hitTest(oxCVector3d(2.9f, 10.0f, 2.8f), oxCVector3d(0, -1, 0), face, edge,
                             part, distance, point, true));
    EXPECT_NEAR(point.x, 2.9f, 1e-4f);
    EXPECT_NEAR(point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(point.z, 2.8f, 1e-4f);
    EXPECT_EQ(part, 2); // P11
    EXPECT_EQ(edge, 4); // the even diagonal, within 0.5 and nearer than the edges
    EXPECT_NEAR(distance, 1000.0f + 9.0f, 1e-2f);
}

TEST(oxCMapQueries, TheRayTestMissesOutsideTheBoxAndThroughASingleFace) {
    oxCScene scene;
    TestMap* map = new TestMap(8);
    scene.addChild(map);
    map->setHeight(3, 3, 1.0f);
    map->preprocess();
    int face = -9, edge = -9, part = -9;
    float distance = 0.0f;
    oxCVector3d point(7, 7, 7);
    // Past the map's box altogether.
    EXPECT_FALSE(map->hitTest(oxCVector3d(20, 5, 20), oxCVector3d(0, -1, 0), face, edge, part,
                              distance, point, true));
    EXPECT_EQ(point, oxCVector3d(7, 7, 7));
    // A map without a grid is never hit.
    TestMap empty;
    EXPECT_FALSE(empty.hitTest(oxCVector3d(0, 5, 0), oxCVector3d(0, -1, 0), face, edge, part,
                               distance, point, true));
    // A flat map at height 0 has a box without depth: its top and bottom face are one plane, the
    // ray enters and leaves through the same face.
    TestMap* flat = new TestMap(8);
    scene.addChild(flat);
    flat->preprocess();
    EXPECT_EQ(flat->getOwnBoundingBox().getMinY(), flat->getOwnBoundingBox().getMaxY());
    EXPECT_FALSE(flat->hitTest(oxCVector3d(4, 5, 4), oxCVector3d(0.1f, -1, 0), face, edge, part,
                               distance, point, true));
}

// ---- standing on the ground ---------------------------------------------------------------------

TEST(oxCMapQueries, OnceTheMapIsBuiltAGroundNodeRestsOnTheGroundOrTheWater) {
    oxCScene scene;
    TestMap* map = new TestMap(16);
    scene.addChild(map);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            map->setPointHeight(x, z, 10 * x + 3 * z);
    map->setWaterHeight(120);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            map->setPointWater(x, z, x < 8);

    BoxNode* tank = new BoxNode(oxCBox3d(-0.5f, -0.25f, -0.5f, 0.5f, 0.75f, 0.5f), "tank");
    tank->setTranslation(oxCVector3d(10.3f, 30.0f, 5.6f), OX_TRANSFORM_SET);
    tank->setAltitude(0.5f);
    tank->setOption(OX_NODE_ON_GROUND);
    BoxNode* boat = new BoxNode(oxCBox3d(-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f), "boat");
    boat->setTranslation(oxCVector3d(2.5f, 30.0f, 3.5f), OX_TRANSFORM_SET);
    boat->setOption(OX_NODE_ON_GROUND | OX_NODE_ON_WATER);
    scene.addChild(tank);
    scene.addChild(boat);

    EXPECT_FALSE(map->isBuilt());
    scene.update();
    ASSERT_TRUE(map->isBuilt());
    EXPECT_NEAR(tank->getGlobalMinY(), map->getInterpolatedHeight(10.3f, 5.6f, false) + 0.5f,
                1e-4f);
    EXPECT_NEAR(boat->getGlobalMinY(), 120 * 0.02f, 1e-4f);
    EXPECT_GT(boat->getGlobalMinY(), map->getInterpolatedHeight(2.5f, 3.5f, false));
}
