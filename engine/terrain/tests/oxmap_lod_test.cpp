// oxCMap's level-of-detail frame: which blocks are refined (distance, roughness, the build box,
// the desired resolution from the camera's pitch), the geomorphed vertices, the fans and the
// coverage array, and that the mesh drawn has no cracks: on random terrain and camera poses no
// vertex of the frame lies inside an edge of a drawn triangle, also when the frame does not fit
// the vertex buffer and is built again coarser.
#include "maptest.h"

#include "oxviewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using maptest::FrameTest;
using maptest::TestMap;

namespace {

// Every point at the same height, above the water.
void flatAt(oxCMap& map, int h) {
    const int n = map.getGridDim();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            map.setPointHeight(x, z, h);
}

// Grid positions of a fan vertex as drawn (x and z are whole grid units).
struct GridPoint {
    int x, z;
    bool operator<(const GridPoint& o) const { return x != o.x ? x < o.x : z < o.z; }
    bool operator==(const GridPoint& o) const { return x == o.x && z == o.z; }
};

// The T-junctions of a fan batch: vertices of its triangles that lie strictly inside an edge of
// another of its triangles (in the ground plane, where every vertex is a grid point). Only
// triangles the viewport does not reject are looked at: the build box leaves unseen terrain as
// coarse as it likes.
std::vector<std::string> tJunctions(const oxtest::RecordingContext::FanBatch& batch,
                                    oxCViewport* viewport) {
    std::set<GridPoint> used;
    std::vector<std::array<GridPoint, 3>> triangles;
    const auto at = [&](uint16_t i) {
        const auto& v = batch.vertices[i];
        return GridPoint{int(std::lround(v.x)), int(std::lround(v.z))};
    };
    for (const auto& fan : batch.fans) {
        for (size_t k = 1; k + 1 < fan.size(); ++k) {
            const auto& a = batch.vertices[fan[0]];
            const auto& b = batch.vertices[fan[k]];
            const auto& c = batch.vertices[fan[k + 1]];
            const oxCVector3d lo(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                                 std::min({a.z, b.z, c.z}));
            const oxCVector3d hi(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}),
                                 std::max({a.z, b.z, c.z}));
            if (viewport->clipTestMinMax(lo, hi) & OX_CLIP_OUTSIDE)
                continue;
            triangles.push_back({at(fan[0]), at(fan[k]), at(fan[k + 1])});
        }
        for (uint16_t i : fan)
            used.insert(at(i));
    }
    std::vector<std::string> found;
    for (const auto& t : triangles) {
        for (int e = 0; e < 3; ++e) {
            const GridPoint p = t[size_t(e)], q = t[size_t((e + 1) % 3)];
            const int dx = q.x - p.x, dz = q.z - p.z;
            const int steps = std::gcd(std::abs(dx), std::abs(dz));
            for (int s = 1; s < steps; ++s) {
                const GridPoint r{p.x + dx / steps * s, p.z + dz / steps * s};
                if (used.count(r))
                    found.push_back(std::to_string(r.x) + "," + std::to_string(r.z) + " on " +
                                    std::to_string(p.x) + "," + std::to_string(p.z) + "-" +
                                    std::to_string(q.x) + "," + std::to_string(q.z));
            }
        }
    }
    return found;
}

// Coverage entries over terrain the viewport does not reject that refer to no fan: holes in the
// frame's mesh.
int holes(TestMap& map, oxCViewport* viewport) {
    const int half = map.getGridDim() / 2;
    int found = 0;
    for (int j = 0; j < half; ++j) {
        for (int i = 0; i < half; ++i) {
            float low = 1e30f, high = -1e30f;
            for (int z = 2 * j; z <= 2 * j + 2; ++z) {
                for (int x = 2 * i; x <= 2 * i + 2; ++x) {
                    low = std::min(low, map.getHeight(x, z));
                    high = std::max(high, map.getHeight(x, z));
                }
            }
            const uint32_t code =
                viewport->clipTestMinMax(oxCVector3d(float(2 * i), low, float(2 * j)),
                                         oxCVector3d(float(2 * i + 2), high, float(2 * j + 2)));
            if (!(code & OX_CLIP_OUTSIDE) && map.coverageAt(i, j) < 0)
                ++found;
        }
    }
    return found;
}

} // namespace

// ---- refinement and vertices --------------------------------------------------------------------

TEST_F(FrameTest, AMapOfTwoIsOneRingWithEveryMidpointAtItsTrueHeight) {
    TestMap* map = addMap(2);
    map->setPointHeight(1, 0, 40);
    map->setPointHeight(1, 1, 70);
    map->setPointHeight(2, 1, 20);
    look(oxCVector3d(1.0f, 500.0f, 1.0f), 90.0f); // far above: f is well over 1
    map->update();
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    const auto fans = map->storedFans();
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].indices.size(), 10u) << "centre, four corners, four midpoints, A again";
    EXPECT_EQ(fans[0].indices.front(), map->getPoint(1, 1).vertexIndex);
    EXPECT_EQ(fans[0].indices[1], fans[0].indices.back());
    EXPECT_EQ(map->frameVertexCount(), 9);
    for (int z = 0; z <= 2; ++z)
        for (int x = 0; x <= 2; ++x)
            EXPECT_EQ(map->frameVertex(map->getPoint(x, z).vertexIndex).y, map->getHeight(x, z))
                << x << "," << z;
    EXPECT_EQ(oxCMap::getFanCaseCount(15), 1) << "all leaves, every neighbour refined";
}

TEST_F(FrameTest, BlendFollowsTheRefinementValueAndTheRootIsAlwaysRefined) {
    // N = 4, flat (d2 = 0 above water) but for a little relief: with the camera straight above
    // (1, 1) at 9 / k above the middle height, the block at (1, 1) has f = 3 / (2 x 2) = 0.75.
    TestMap* map = addMap(4);
    flatAt(*map, 10);
    map->setPointHeight(1, 1, 11);
    map->setPointHeight(2, 2, 12);
    const float k = std::tan(45.0f * 3.1415927f / 180.0f) / 3.0f;
    look(oxCVector3d(1.0f, 127.5f * map->getHeightScale() + 9.0f, 1.0f), 90.0f);
    map->update();
    ASSERT_LT(map->getd2(1, 1) * 12.0f, 1.0f) << "the roughness must not count";
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    EXPECT_FLOAT_EQ(map->distanceFactor(), k);
    EXPECT_FLOAT_EQ(map->desiredRes(), 12.0f);

    struct Case {
        int x, z;
        bool refined;
        float morph;
    };
    // f = k (|x - 1| + |z - 1| + 9) / (2 b): 0.75, 11/12, 11/12 and 13/12 for the size-2
    // blocks; the root's 11/24 gives blend 1.
    const Case cases[] = {
        {1, 1, true, 0.5f},  {3, 1, true, 2.0f / 12.0f}, {1, 3, true, 2.0f / 12.0f},
        {3, 3, false, 0.0f}, {2, 2, true, 1.0f},
    };
    for (const Case& c : cases) {
        const _oxMapPoint& p = map->getPoint(c.x, c.z);
        EXPECT_EQ(p.leaf, c.refined ? 0 : 1) << c.x << "," << c.z;
        if (c.refined) {
            EXPECT_NEAR(p.morph, c.morph, 1e-5f) << c.x << "," << c.z;
        }
    }
    // Blend 0.5: the centre of (1, 1) lies halfway between the middle of its diagonal from
    // (0, 0) to (2, 2) and its own height.
    const float diagonal = (map->getHeight(0, 0) + map->getHeight(2, 2)) / 2.0f;
    EXPECT_NEAR(map->frameVertex(map->getPoint(1, 1).vertexIndex).y,
                (diagonal + map->getHeight(1, 1)) / 2.0f, 1e-6f);

    // Far away every block but the root is a leaf; the root's blend is then 0 and its points
    // take their true heights.
    look(oxCVector3d(2.0f, 1000.0f, 2.0f), 90.0f);
    map->renderBegin(rc);
    EXPECT_EQ(map->getPoint(2, 2).leaf, 0);
    EXPECT_EQ(map->getPoint(2, 2).morph, 0.0f);
    EXPECT_EQ(map->getPoint(1, 1).leaf, 1);
    EXPECT_EQ(map->frameVertex(map->getPoint(2, 2).vertexIndex).y, map->getHeight(2, 2));
}

TEST_F(FrameTest, TheDesiredResolutionFollowsTheCameraPitch) {
    TestMap* map = addMap(8);
    map->update();
    for (const auto& [pitch, c] :
         {std::pair(90.0f, 12.0f), std::pair(0.0f, 8.0f), std::pair(30.0f, 10.0f),
          std::pair(-90.0f, 12.0f), std::pair(390.0f, 10.0f)}) {
        // Looking at the middle of the map from 30 units away.
        const float p = pitch * 3.1415927f / 180.0f;
        look(oxCVector3d(4.0f, 30.0f * std::sin(p), 4.0f - 30.0f * std::cos(p)), pitch);
        map->renderBegin(rc);
        EXPECT_NEAR(map->desiredRes(), c, 1e-5f) << pitch;
    }
}

TEST_F(FrameTest, DiagonalLeafQuadrantsGiveTwoFansOfFour) {
    TestMap* map = addMap(8);
    flatAt(*map, 10);
    // Rough (+,-) and (-,+) quadrants are refined from afar; the smooth two stay leaves.
    map->setPointFlag(6, 2, OX_MAP_POINT_FULL_DETAIL);
    map->setPointFlag(2, 6, OX_MAP_POINT_FULL_DETAIL);
    look(oxCVector3d(4.0f, 62.55f, 4.0f), 90.0f);
    map->update();
    map->renderBegin(rc);
    ASSERT_EQ(map->getPoint(6, 2).leaf, 0);
    ASSERT_EQ(map->getPoint(2, 6).leaf, 0);
    ASSERT_EQ(map->getPoint(2, 2).leaf, 1);
    ASSERT_EQ(map->getPoint(6, 6).leaf, 1);
    EXPECT_EQ(oxCMap::getFanCaseCount(41), 1);
    const auto fans = map->storedFans();
    ASSERT_GE(fans.size(), 2u);
    const uint16_t centre = map->getPoint(4, 4).vertexIndex;
    const auto index = [&](int x, int z) { return map->getPoint(x, z).vertexIndex; };
    EXPECT_EQ(fans[0].indices,
              (std::vector<uint16_t>{centre, index(0, 4), index(0, 0), index(4, 0)}));
    EXPECT_EQ(fans[1].indices,
              (std::vector<uint16_t>{centre, index(8, 4), index(8, 8), index(4, 8)}));
    // Each covers its quadrant's 2 x 2 coverage entries.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const int want = (i < 2 && j < 2)     ? fans[0].position
                             : (i >= 2 && j >= 2) ? fans[1].position
                                                  : -2;
            if (want != -2) {
                EXPECT_EQ(map->coverageAt(i, j), want) << i << "," << j;
            }
        }
    }
}

TEST_F(FrameTest, BlocksOutsideTheBuildBoxStayCoarseAndUnseenBlocksStoreNothing) {
    TestMap* map = addMap(64);
    flatAt(*map, 10);
    for (int z = 0; z <= 64; ++z)
        for (int x = 0; x <= 64; ++x)
            map->setPointFlag(x, z, OX_MAP_POINT_FULL_DETAIL); // refined wherever seen
    look(oxCVector3d(20.0f, 8.0f, 20.0f), 20.0f, 30.0f);
    map->update();
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    viewport->setWorldMatrix(map->landMatrix());
    int culled = 0, unseen = 0;
    for (int b = 8; b < 64; b *= 2) {
        for (int z = b / 2; z < 64; z += b) {
            for (int x = b / 2; x < 64; x += b) {
                const int parent = b * 2;
                const int px = x / parent * parent + parent / 2;
                const int pz = z / parent * parent + parent / 2;
                if (map->getPoint(px, pz).leaf)
                    continue; // not visited this frame
                const float r = 1.5f * float(b);
                const uint32_t build = viewport->clipTestMinMax(
                    oxCVector3d(float(x) - r, 0.0f, float(z) - r),
                    oxCVector3d(float(x) + r, 1023.0f * map->getHeightScale(), float(z) + r));
                const _oxMapPoint& p = map->getPoint(x, z);
                if (build & OX_CLIP_OUTSIDE) {
                    EXPECT_EQ(p.leaf, 1) << b << " at " << x << "," << z;
                    ++culled;
                    continue;
                }
                const float h = 0.5f * float(b);
                const uint32_t seen =
                    viewport->clipTestMinMax(oxCVector3d(float(x) - h, p.minHeight, float(z) - h),
                                             oxCVector3d(float(x) + h, p.maxHeight, float(z) + h));
                if (!p.leaf && (seen & OX_CLIP_OUTSIDE)) {
                    ++unseen;
                    for (int j = (z - b / 2) / 2; j < (z + b / 2) / 2; ++j)
                        for (int i = (x - b / 2) / 2; i < (x + b / 2) / 2; ++i)
                            EXPECT_EQ(map->coverageAt(i, j), -1) << i << "," << j;
                }
            }
        }
    }
    EXPECT_GT(culled, 0);
    EXPECT_GT(unseen, 0);
}

TEST_F(FrameTest, WithEveryLayerHiddenNothingIsStored) {
    TestMap* map = addMap(32);
    maptest::rollingHills(*map);
    map->showLayer(OX_MAP_LAYER_LAND, false);
    map->showLayer(OX_MAP_LAYER_LAND2, false);
    map->showLayer(OX_MAP_LAYER_WATER, false);
    look(oxCVector3d(16.0f, 30.0f, -10.0f), 40.0f);
    map->update();
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    EXPECT_TRUE(map->storedFans().empty());
    EXPECT_FALSE(map->anyCoverage());
    EXPECT_FALSE(map->isWaterOnScreen());
}

// ---- cracks -------------------------------------------------------------------------------------

TEST_F(FrameTest, RandomTerrainSeenFromRandomPosesHasNoTJunctions) {
    std::mt19937 rng(17);
    TestMap* map = addMap(64);
    map->setHeightScale(0.1f);
    maptest::randomHeights(*map, rng, 120);
    map->setWaterHeight(40);
    map->update();
    std::uniform_real_distribution<float> across(-20.0f, 84.0f), up(1.0f, 60.0f),
        pitch(-10.0f, 90.0f), yaw(0.0f, 360.0f);
    for (int pose = 0; pose < 24; ++pose) {
        look(oxCVector3d(across(rng), up(rng), across(rng)), pitch(rng), yaw(rng));
        rc->clearFanBatches();
        map->renderBegin(rc);
        if (!map->isFrameBegun())
            continue; // the map is not in view
        map->renderLand();
        ASSERT_FALSE(rc->fanBatches().empty());
        viewport->setWorldMatrix(map->landMatrix());
        for (const auto& batch : rc->fanBatches()) {
            const auto found = tJunctions(batch, viewport);
            EXPECT_TRUE(found.empty())
                << "pose " << pose << ": " << found.size() << ", first " << found.front();
        }
        EXPECT_EQ(holes(*map, viewport), 0) << "pose " << pose;
    }
}

TEST_F(FrameTest, AFrameThatDoesNotFitIsBuiltCoarserAsAWholeAndStaysCrackFree) {
    std::mt19937 rng(5);
    TestMap* map = addMap(256);
    maptest::randomHeights(*map, rng, 1023); // rough everywhere: every block wants refining
    map->update();
    look(oxCVector3d(128.0f, 25.0f, 4.0f), 12.0f); // along the map from its edge
    rc->clearFanBatches();
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    EXPECT_LE(map->frameVertexCount(), oxCMap::kVertexBufferSize);
    // The distance factor grew: the frame was built again coarser.
    EXPECT_GT(map->distanceFactor(), std::tan(45.0f * 3.1415927f / 180.0f) / 3.0f);
    map->renderLand();
    viewport->setWorldMatrix(map->landMatrix());
    for (const auto& batch : rc->fanBatches()) {
        const auto found = tJunctions(batch, viewport);
        EXPECT_TRUE(found.empty()) << found.size() << ", first " << found.front();
    }
    EXPECT_EQ(holes(*map, viewport), 0);
    rc->log().clear();
}
