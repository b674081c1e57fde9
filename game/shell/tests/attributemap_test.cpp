// The level attribute map over terrain made in the test: cell words from heights, water and
// slopes, the edges of the grid, the route manager kept in step under the route lock, the marker
// beside the slope, zones against a union-find labelling of random maps, bridge-zone paths, the
// ground test of movers, and the archive form (a round trip and hostile archives).
#include "catalogue/objsize.h"
#include "oxmap.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/testsob.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"
#include "world/sob.h"
#include "world/waysmith.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr float kHeightStep = 0.25f;
constexpr uint32_t kLand = attributeMap::kLand;
constexpr uint32_t kWater = attributeMap::kWater;
constexpr uint32_t kBlocked = attributeMap::kBlocked;

// A terrain of kSide x kSide cells (grid, scale) under the map, flat at height 10 unless a test
// shapes it, with water wherever a test puts it.
class attributeMapTest : public testing::Test {
  protected:
    void SetUp() override { makeTerrain(kSide, 1.0f); }
    void TearDown() override {
        attributeMap::clear();
        the3dEngine = nullptr;
    }
    void makeTerrain(int grid, float scale) {
        the3dEngine = nullptr;
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(grid, false));
        map->setHeightScale(kHeightStep);
        engine.map = map.get();
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = grid;
        engine.mapScale = oxCVector3d(scale, 1.0f, scale);
        engine.waterHeight = -100.0f;
        the3dEngine = &engine;
        shape([](int, int) { return 10.0f; });
        // A new grid's points are all water: dry them.
        for (int z = 0; z <= grid; ++z)
            for (int x = 0; x <= grid; ++x)
                map->setPointWater(x, z, false);
        attributeMap::playArea = oxCBox2d(0, 0, float(grid * scale), float(grid * scale));
    }
    template <typename F> void shape(F height) {
        const int grid = map->getGridDim();
        for (int z = 0; z <= grid; ++z)
            for (int x = 0; x <= grid; ++x)
                map->setHeight(x, z, height(x, z));
    }
    // Water on the cells of the rectangle, the water level above the ground.
    void flood(int x0, int z0, int x1, int z1) {
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x)
                map->setPointWater(x, z, true);
        engine.waterHeight = 1000.0f;
    }
    // A flat map whose words a test then sets itself.
    void build() { ASSERT_TRUE(attributeMap::buildFromTerrain()); }
    void setWords(const std::function<uint32_t(int, int)>& word) {
        for (int z = 0; z < attributeMap::getSide(); ++z)
            for (int x = 0; x < attributeMap::getSide(); ++x)
                attributeMap::setCell(x, z, word(x, z), 0);
    }

    C3dEngine engine;
    std::unique_ptr<oxCMap> map;
};

// ---- Cells from the terrain -----------------------------------------------------------------

TEST_F(attributeMapTest, CellWordsComeFromHeightWaterSlopeAndThePlayArea) {
    // Each case: the terrain, the play area, a cell, its word and its secondary word.
    struct Case {
        const char* name;
        std::function<float(int, int)> height;
        bool water;
        oxCBox2d playArea;
        uint32_t word;
        uint16_t secondary;
    } cases[] = {
        // 10 / 0.25 = 40 steps: level 10.
        {"land", [](int, int) { return 10.0f; }, false, {0, 0, 64, 64}, (10u << 20) + 1, 0},
        {"water", [](int, int) { return 10.0f; }, true, {0, 0, 64, 64}, ((10u << 20) | 1) + 1, 0},
        {"high land", [](int, int) { return 100.0f; }, false, {0, 0, 64, 64}, (100u << 20) + 1, 0},
        // Beyond the ten bits of the level: kept at the top level, never reaching bit 30.
        {"very high land",
         [](int, int) { return 5000.0f; },
         false,
         {0, 0, 64, 64},
         (1023u << 20) + 1,
         0},
        {"ground below zero", [](int, int) { return -8.0f; }, false, {0, 0, 64, 64}, 1, 0},
        {"land outside the play area",
         [](int, int) { return 10.0f; },
         false,
         {11, 0, 64, 64},
         0xC0000001,
         0},
        {"water outside the play area",
         [](int, int) { return 10.0f; },
         true,
         {0, 0, 10, 10},
         0xC0000002,
         0},
        // One unit up across the cell: 45 degrees, 128 units (128 x 90 / 255 > 45).
        {"slope 128",
         [](int x, int) { return x > 10 ? 11.0f : 10.0f; },
         false,
         {0, 0, 64, 64},
         kBlocked,
         0},
        // 0.99 up: 44.7 degrees, 127 units; the centre at 10.495 is still 41 steps.
        {"slope 127",
         [](int x, int) { return x > 10 ? 10.99f : 10.0f; },
         false,
         {0, 0, 64, 64},
         (10u << 20) + 1,
         127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shape(c.height);
        for (int z = 0; z <= kSide; ++z)
            for (int x = 0; x <= kSide; ++x)
                map->setPointWater(x, z, c.water);
        engine.waterHeight = c.water ? 1000.0f : -100.0f;
        attributeMap::playArea = c.playArea;
        // A marked secondary word from before is cleared by the build.
        attributeMap::setSecondary(10, 10, 0xFFFF, 0);
        ASSERT_TRUE(attributeMap::buildFromTerrain());
        EXPECT_EQ(attributeMap::getCell(10, 10), c.word);
        EXPECT_EQ(attributeMap::getSecondary(10, 10), c.secondary);
        EXPECT_FALSE(attributeMap::isLive());
    }
}

TEST_F(attributeMapTest, TheSideIsTheTerrainsAndMustBeAPowerOfTwoUpTo256) {
    struct Case {
        int grid;
        float scale;
        int side; // 0: refused
    } cases[] = {{64, 1.0f, 64}, {64, 2.0f, 128},  {64, 4.0f, 256}, {128, 2.0f, 256},
                 {512, 1.0f, 0}, {64, 4.6875f, 0}, {64, 1.5f, 0},   {64, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grid) + " x " + std::to_string(c.scale));
        makeTerrain(c.grid, c.scale);
        EXPECT_EQ(attributeMap::buildFromTerrain(), c.side != 0);
        EXPECT_EQ(attributeMap::getSide(), c.side);
        EXPECT_EQ(attributeMap::routeManager.getMapSize(), c.side);
        // A refused map has no cell.
        EXPECT_EQ(attributeMap::getCell(0, 0), c.side ? (10u << 20) + 1 : kBlocked);
        EXPECT_EQ(attributeMap::setCell(1, 1, kLand, 0), c.side ? kLand : 0u);
    }
    the3dEngine = nullptr;
    EXPECT_FALSE(attributeMap::buildFromTerrain());
    EXPECT_EQ(attributeMap::getSide(), 0);
}

TEST_F(attributeMapTest, CellsOutsideTheMapReadBlockedAndCannotBeSet) {
    build();
    attributeMap::setCell(5, 5, 0x1234, 0);
    struct Case {
        int x, z;
    } outside[] = {{256, 0}, {-1, 5}, {5, -1}, {0, 256}, {kSide, 0}, {0, kSide}};
    for (const Case& c : outside) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        EXPECT_EQ(attributeMap::getCell(c.x, c.z), kBlocked);
        EXPECT_EQ(attributeMap::setCell(c.x, c.z, kWater, 0xFFFFFFFF), 0u);
        EXPECT_EQ(attributeMap::getCell(c.x, c.z), kBlocked);
    }
    // Nothing inside moved either.
    EXPECT_EQ(attributeMap::getCell(5, 5), 0x1234u);
    EXPECT_EQ(attributeMap::getCell(kSide - 1, kSide - 1), (10u << 20) + 1);
    // bits | (keep & old).
    EXPECT_EQ(attributeMap::setCell(5, 5, 0x80000000, 0x0000FF00), 0x80001200u);
    EXPECT_EQ(attributeMap::getCell(5, 5), 0x80001200u);
}

TEST_F(attributeMapTest, TheMarkerSparesTheSlopeByte) {
    shape([](int x, int) { return x > 10 ? 10.99f : 10.0f; });
    build();
    ASSERT_EQ(attributeMap::getSecondary(10, 10), 127);
    attributeMap::setSecondary(10, 10, attributeMap::kMarkerBit, attributeMap::kSlopeMask);
    EXPECT_EQ(attributeMap::getSecondary(10, 10), 0x100 + 127);
    EXPECT_EQ(attributeMap::getSecondary(10, 10) & attributeMap::kSlopeMask, 127u);
    // A destroyed holder leaves the marker alone.
    attributeMap::setSecondary(10, 10, 0, attributeMap::kMarkerBit);
    EXPECT_EQ(uint32_t(attributeMap::getSecondary(10, 10)), attributeMap::kMarkerBit);
    // The secondary grid is 256 x 256 whatever the map's side; outside it nothing happens.
    attributeMap::setSecondary(200, 100, 7, 0);
    EXPECT_EQ(attributeMap::getSecondary(200, 100), 7);
    attributeMap::setSecondary(256, 0, 7, 0);
    attributeMap::setSecondary(-1, 0, 7, 0);
    EXPECT_EQ(attributeMap::getSecondary(256, 0), 0);
    EXPECT_EQ(attributeMap::getSecondary(-1, 0), 0);
}

TEST_F(attributeMapTest, TheRebuildOrsTheTerrainIntoTheCellsAndKeepsTheSecondaryGrid) {
    shape([](int x, int) { return x > 10 ? 10.99f : 10.0f; });
    build();
    attributeMap::setCell(10, 10, 0x10000000, 0);
    attributeMap::setSecondary(10, 10, 0x0100, 0);
    attributeMap::pushAll();
    EXPECT_FALSE(attributeMap::rebuildFromTerrain(32)); // not the loaded cells' side
    ASSERT_TRUE(attributeMap::rebuildFromTerrain(kSide));
    EXPECT_FALSE(attributeMap::isLive());
    EXPECT_EQ(attributeMap::getCell(10, 10), 0x10000000u | ((10u << 20) + 1));
    EXPECT_EQ(attributeMap::getSecondary(10, 10), 0x0100);
}

// ---- The route manager ------------------------------------------------------------------------

// Runs the call on a thread of its own while this thread holds the route lock for a while;
// whether the call was still waiting for the lock when it was given back.
bool waitsForTheRouteLock(const std::function<void()>& call) {
    lockRouteQueue();
    std::atomic<bool> finished{false};
    std::thread caller([&] {
        call();
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool waited = !finished;
    unlockRouteQueue();
    caller.join();
    return waited;
}

TEST_F(attributeMapTest, ChangesReachTheRouteManagerOnlyOnceLiveAndUnderTheRouteLock) {
    build();
    rfCRouteManager& route = attributeMap::routeManager;
    attributeMap::setCell(3, 4, kWater, 0);
    EXPECT_EQ(route.getAttributeData(3, 4), 0u);

    attributeMap::pushAll();
    EXPECT_TRUE(attributeMap::isLive());
    for (int z = 0; z < kSide; z += 7)
        for (int x = 0; x < kSide; x += 5)
            EXPECT_EQ(route.getAttributeData(x, z), attributeMap::getCell(x, z)) << x << "," << z;

    // The push waits for the route lock: the route manager keeps the old word until then.
    uint32_t word = 0;
    EXPECT_TRUE(waitsForTheRouteLock([&] { word = attributeMap::setCell(3, 4, kBlocked, 0xFF); }));
    EXPECT_EQ(word, kBlocked | kWater);
    EXPECT_EQ(route.getAttributeData(3, 4), kBlocked | kWater);

    // A change that leaves the word as it was is not pushed, nor is one to a map not yet live.
    EXPECT_FALSE(waitsForTheRouteLock([] { attributeMap::setCell(3, 4, kBlocked, 0xFFFFFFFF); }));
    build();
    EXPECT_FALSE(waitsForTheRouteLock([] { attributeMap::setCell(3, 4, kLand, 0); }));
    EXPECT_EQ(attributeMap::getCell(3, 4), kLand);
}

// With the route worker running, a change is handed to it: the game never waits for a search in
// progress (the held route lock), and the route manager takes the changes in the order made
// (before the worker's next search, or when it stops).
TEST_F(attributeMapTest, WithTheWorkerRunningChangesWaitForNoSearchAndArriveInOrder) {
    build();
    attributeMap::pushAll();
    rfCRouteManager& route = attributeMap::routeManager;
    const uint32_t before = attributeMap::getCell(3, 4);
    ASSERT_FALSE(waysmith::start());
    // The route lock is held (as a search holds it) until the changes are made, or for a long
    // while when they wait for it.
    lockRouteQueue();
    std::atomic<bool> finished{false};
    std::thread game([&] {
        attributeMap::setCell(3, 4, kBlocked, 0xFF);
        attributeMap::setCell(3, 4, kWater, 0);
        attributeMap::setCell(5, 6, kWater, 0);
        finished = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(finished) << "the changes waited for the route lock";
    unlockRouteQueue();
    game.join();
    EXPECT_EQ(attributeMap::getCell(3, 4), kWater) << "the map itself changes at once";
    waysmith::exit();
    EXPECT_EQ(route.getAttributeData(3, 4), kWater) << "in order: the last change stands";
    EXPECT_NE(before, kWater);
    EXPECT_EQ(route.getAttributeData(5, 6), kWater);
}

// ---- Zones --------------------------------------------------------------------------------------

const zoneInfo& zoneOf(int x, int z) {
    return *attributeMap::zones[attributeMap::getZone(x, z)];
}

TEST_F(attributeMapTest, ALakeIsOneWaterZoneInsideACoastalLandZone) {
    flood(20, 20, 30, 26);
    build();
    attributeMap::buildZones();
    ASSERT_EQ(attributeMap::zoneCount, 2);
    ASSERT_EQ(attributeMap::zones.count, 3);
    const zoneInfo& empty = *attributeMap::zones[0];
    EXPECT_EQ(empty.cells, 0);
    const zoneInfo& land = zoneOf(5, 5);
    const zoneInfo& lake = zoneOf(25, 22);
    EXPECT_EQ(attributeMap::getZone(5, 5), 1);
    EXPECT_EQ(attributeMap::getZone(25, 22), 2);
    EXPECT_EQ(lake.cells, 60);
    EXPECT_EQ(lake.water, 1);
    EXPECT_EQ(lake.coastal, 0);
    EXPECT_EQ(land.cells, kSide * kSide - 60);
    EXPECT_EQ(land.water, 0);
    EXPECT_EQ(land.coastal, 1);
    // The fill reaches the map's edges.
    EXPECT_EQ(attributeMap::getZone(0, 0), 1);
    EXPECT_EQ(attributeMap::getZone(kSide - 1, kSide - 1), 1);
    // Outside the grid: none.
    EXPECT_EQ(attributeMap::getZone(-1, 0), 0);
    EXPECT_EQ(attributeMap::getZone(0, 256), 0);
}

TEST_F(attributeMapTest, TheOuterThreeRowsAndColumnsStartNoZoneButAFillReachesThem) {
    build();
    // Blocked everywhere but: a pocket in rows 0..2 alone, a strip from row 1 down to row 6, and
    // a pocket in column 2 alone.
    setWords([](int x, int z) {
        if (z <= 2 && x >= 10 && x < 14)
            return kLand;
        if (x == 20 && z >= 1 && z <= 6)
            return kLand;
        if (x == 2 && z >= 30 && z < 34)
            return kWater;
        return kBlocked;
    });
    attributeMap::buildZones();
    EXPECT_EQ(attributeMap::zoneCount, 1);
    EXPECT_EQ(attributeMap::getZone(11, 1), 0);
    EXPECT_EQ(attributeMap::getZone(2, 31), 0);
    for (int z = 1; z <= 6; ++z)
        EXPECT_EQ(attributeMap::getZone(20, z), 1) << z;
    EXPECT_EQ(zoneOf(20, 1).cells, 6);
}

TEST_F(attributeMapTest, ZonesStartOnlyInsideThePlayArea) {
    build();
    // Two land areas split by a blocked column; the play area covers only the right one.
    setWords([](int x, int) { return x == 30 ? kBlocked : kLand; });
    attributeMap::playArea = oxCBox2d(31, 0, 64, 64);
    attributeMap::buildZones();
    EXPECT_EQ(attributeMap::zoneCount, 1);
    EXPECT_EQ(attributeMap::getZone(10, 10), 0);
    EXPECT_EQ(attributeMap::getZone(40, 10), 1);
    // A play area past the window's end starts none either.
    attributeMap::playArea = oxCBox2d(0, 0, 3, 64);
    attributeMap::buildZones();
    EXPECT_EQ(attributeMap::zoneCount, 0);
    EXPECT_EQ(attributeMap::zones.count, 1);
}

// The reference: connected areas of land (not blocked, not water) and of water (not blocked)
// by union-find; an area is a zone when one of its cells lies in the start window, numbered by
// its first such cell in row order; a land area is coastal when a cell of it borders water.
struct referenceZones {
    std::vector<int> parent;
    int side;
    explicit referenceZones(int side) : parent(size_t(side * side)), side(side) {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    }
    void join(int a, int b) { parent[size_t(find(a))] = find(b); }
};

bool passable(uint32_t word) {
    return !(word & kBlocked);
}

void expectZonesMatchUnionFind(const std::string& what) {
    SCOPED_TRACE(what);
    const int side = attributeMap::getSide();
    auto word = [](int x, int z) { return attributeMap::getCell(x, z); };
    auto index = [side](int x, int z) { return x + side * z; };
    referenceZones sets(side);
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            const uint32_t w = word(x, z);
            if (!passable(w))
                continue;
            const int nx[2] = {x + 1, x}, nz[2] = {z, z + 1};
            for (int k = 0; k < 2; ++k) {
                if (nx[k] >= side || nz[k] >= side)
                    continue;
                const uint32_t v = word(nx[k], nz[k]);
                if (passable(v) && ((w & kWater) != 0) == ((v & kWater) != 0))
                    sets.join(index(x, z), index(nx[k], nz[k]));
            }
        }
    }
    const oxCBox2d& area = attributeMap::playArea;
    const int x0 = std::max(int(area.getMin().x), 3), x1 = std::min(int(area.getMax().x), 253);
    const int z0 = std::max(int(area.getMin().y), 3), z1 = std::min(int(area.getMax().y), 253);
    std::map<int, int> idOfSet;
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x)
            if (passable(word(x, z)) && !idOfSet.count(sets.find(index(x, z))))
                idOfSet.emplace(sets.find(index(x, z)), int(idOfSet.size()) + 1);

    ASSERT_EQ(attributeMap::zoneCount, idOfSet.size());
    ASSERT_EQ(attributeMap::zones.count, int(idOfSet.size()) + 1);
    std::vector<zoneInfo> expected(idOfSet.size() + 1);
    int mismatches = 0;
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            const uint32_t w = word(x, z);
            const auto it = passable(w) ? idOfSet.find(sets.find(index(x, z))) : idOfSet.end();
            const int id = it == idOfSet.end() ? 0 : it->second;
            if (attributeMap::getZone(x, z) != id && ++mismatches < 5)
                ADD_FAILURE() << "cell " << x << "," << z << " zone " << attributeMap::getZone(x, z)
                              << " expected " << id;
            if (!id)
                continue;
            zoneInfo& zone = expected[size_t(id)];
            ++zone.cells;
            zone.water = (w & kWater) ? 1 : 0;
            const int nx[4] = {x + 1, x - 1, x, x}, nz[4] = {z, z, z + 1, z - 1};
            for (int k = 0; k < 4; ++k)
                if (!zone.water && nx[k] >= 0 && nz[k] >= 0 && nx[k] < side && nz[k] < side &&
                    (word(nx[k], nz[k]) & kWater))
                    zone.coastal = 1;
        }
    }
    for (size_t id = 1; id < expected.size(); ++id) {
        const zoneInfo& got = *attributeMap::zones[int(id)];
        EXPECT_EQ(got.cells, expected[id].cells) << "zone " << id;
        EXPECT_EQ(got.water, expected[id].water) << "zone " << id;
        EXPECT_EQ(got.coastal, expected[id].coastal) << "zone " << id;
        EXPECT_EQ(got.bridgeEnd, 0);
    }
}

TEST_F(attributeMapTest, ZonesEqualAUnionFindLabellingOfRandomMaps) {
    std::mt19937 random(20261213);
    auto chance = [&random](double p) {
        return std::uniform_real_distribution<>(0, 1)(random) < p;
    };
    // Noise: many small areas, blocked water, water touching land everywhere.
    for (int round = 0; round < 30; ++round) {
        build();
        const double water = 0.1 + 0.02 * round, blocked = 0.05 + 0.01 * round;
        setWords([&](int, int) {
            uint32_t w = chance(water) ? kWater : kLand;
            if (chance(blocked))
                w |= kBlocked;
            return w;
        });
        std::uniform_int_distribution<> low(0, 12), high(40, 70);
        attributeMap::playArea = oxCBox2d(float(low(random)), float(low(random)),
                                          float(high(random)), float(high(random)));
        attributeMap::buildZones();
        expectZonesMatchUnionFind("noise round " + std::to_string(round));
    }
    // Blobs over the whole 256 x 256 grid: long winding areas that the fill crosses far.
    makeTerrain(256, 1.0f);
    for (int round = 0; round < 3; ++round) {
        build();
        const float phase = float(round);
        setWords([&](int x, int z) {
            const float v = std::sin(float(x) * 0.11f + phase) +
                            std::cos(float(z) * 0.07f * phase) + std::sin(float(x + z) * 0.05f);
            if (std::fabs(v) < 0.15f)
                return kBlocked;
            return v > 0.4f ? kWater : kLand;
        });
        attributeMap::playArea = oxCBox2d(0, 0, 256, 256);
        attributeMap::buildZones();
        expectZonesMatchUnionFind("blobs round " + std::to_string(round));
    }
}

// ---- Bridge zones and paths -------------------------------------------------------------------

class zonePathTest : public attributeMapTest {
  protected:
    // A bridge object filed under its handle.
    commandObj& bridge(int32_t handle, int16_t zoneA, int16_t zoneB) {
        auto object = std::make_unique<jxtest::testSob>();
        object->health = 100.0f;
        object->state = GS_WORK;
        commandObj& ref = *object;
        EXPECT_TRUE(jxtest::fileUnderHandle(*object, handle));
        objects.push_back(std::move(object));
        attributeMap::addBridgeZone(handle, zoneA, zoneB);
        return ref;
    }
    struct result {
        bool found = false;
        std::vector<int32_t> handles;
        bool broken = false;
    };
    result path(int from, int to, bool strict) {
        oxCList<int32_t> out;
        result r;
        r.broken = true;
        r.found = attributeMap::findZonePath(from, to, out, r.broken, strict);
        for (int i = 0; i < out.count; ++i)
            r.handles.push_back(out[i]);
        return r;
    }
    std::vector<std::unique_ptr<commandObj>> objects;
};

TEST_F(zonePathTest, BridgesAddUpAndAreClearedWithTheZones) {
    EXPECT_EQ(attributeMap::addBridgeZone(7, 1, 2), 1);
    EXPECT_EQ(attributeMap::addBridgeZone(8, 2, 3), 2);
    ASSERT_EQ(attributeMap::getBridgeZones().count, 2);
    EXPECT_EQ(attributeMap::getBridgeZones()[1]->bridge, 8);
    EXPECT_EQ(attributeMap::getBridgeZones()[1]->zoneA, 2);
    EXPECT_EQ(attributeMap::getBridgeZones()[1]->zoneB, 3);
    attributeMap::clear();
    EXPECT_EQ(attributeMap::getBridgeZones().count, 0);
    EXPECT_EQ(attributeMap::zones.count, 0);
}

TEST_F(zonePathTest, AZoneReachesItselfWithoutBridgesAndNoOtherWithoutOne) {
    const result self = path(4, 4, true);
    EXPECT_TRUE(self.found);
    EXPECT_TRUE(self.handles.empty());
    EXPECT_FALSE(path(1, 2, true).found);
    EXPECT_FALSE(path(1, 2, false).found);
}

TEST_F(zonePathTest, StrictSearchesTakeStandingBridgesInListOrderAndBackOutOfDeadEnds) {
    // Each case changes the chain 1 -(11)- 4 (a dead end tried first), 1 -(12)- 2 -(13)- 3
    // with the dead end 2 -(15)- 5 tried before 13, and the parallel 1 -(14)- 2 that comes
    // after 12.
    struct Case {
        const char* name;
        std::function<void(std::map<int32_t, commandObj*>&)> change;
        bool found;
        std::vector<int32_t> handles;
        bool broken;
    } cases[] = {
        {"all standing", [](auto&) {}, true, {12, 13}, false},
        {"12 down: 14 instead", [](auto& b) { b[12]->health = 0; }, true, {13, 14}, false},
        {"12 under repair: 14 instead",
         [](auto& b) {
             b[12]->pendingState = GS_UNDER_BRIDGE_REPAIR;
             b[12]->state = GS_STAND;
         },
         true,
         {13, 14},
         false},
        {"12 repair pending but still working",
         [](auto& b) { b[12]->pendingState = GS_UNDER_BRIDGE_REPAIR; },
         true,
         {12, 13},
         true},
        {"12 gone", [](auto&) { obj_index_list::release(12); }, true, {13, 14}, false},
        // The search ends once every bridge was tried, with 12 and 14 still on its path.
        {"13 down: no way", [](auto& b) { b[13]->health = -5; }, false, {12, 14}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attributeMap::clear();
        objects.clear();
        obj_index_list::resetAll();
        std::map<int32_t, commandObj*> b;
        b[11] = &bridge(11, 1, 4);
        b[12] = &bridge(12, 1, 2);
        b[15] = &bridge(15, 2, 5);
        b[13] = &bridge(13, 3, 2);
        b[14] = &bridge(14, 2, 1);
        c.change(b);
        const int seed = gameRandom.getSeed();
        const result r = path(1, 3, true);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.handles, c.handles);
        EXPECT_EQ(r.broken, c.broken);
        EXPECT_EQ(gameRandom.getSeed(), seed); // no draw
    }
}

TEST_F(zonePathTest, ALooseSearchUsesBrokenBridgesButSaysSo) {
    struct Case {
        const char* name;
        std::function<void(commandObj&)> change;
        bool broken;
    } cases[] = {
        {"standing", [](commandObj&) {}, false},
        {"health 0", [](commandObj& o) { o.health = 0; }, true},
        {"repair pending",
         [](commandObj& o) {
             o.pendingState = GS_UNDER_BRIDGE_REPAIR;
             o.state = GS_STAND;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attributeMap::clear();
        objects.clear();
        bridge(21, 1, 2);
        c.change(bridge(22, 2, 3));
        bridge(23, 5, 5); // one zone on both sides: never a step
        const result r = path(1, 3, false);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(std::set<int32_t>(r.handles.begin(), r.handles.end()),
                  (std::set<int32_t>{21, 22}));
        EXPECT_EQ(r.broken, c.broken);
    }
    // The same broken bridge stops a strict search.
    EXPECT_FALSE(path(1, 3, true).found);
}

TEST_F(zonePathTest, ALooseSearchTriesBridgesInAnOrderDrawnFromTheGameplayGenerator) {
    // Two bridges between the same zones: which one is taken depends on the draw alone.
    bridge(31, 1, 2);
    bridge(32, 2, 1);
    std::set<int32_t> taken;
    for (int seed = 1; seed < 65536; seed += 1601) {
        gameRandom.setSeed(seed);
        const result first = path(1, 2, false);
        ASSERT_EQ(first.handles.size(), 1u);
        taken.insert(first.handles[0]);
        // One draw per bridge; the same seed, the same bridge.
        oxCRandom expected;
        expected.setSeed(seed);
        expected.get(1.0f);
        expected.get(1.0f);
        EXPECT_EQ(gameRandom.getSeed(), expected.getSeed());
        gameRandom.setSeed(seed);
        EXPECT_EQ(path(1, 2, false).handles, first.handles);
    }
    EXPECT_EQ(taken, (std::set<int32_t>{31, 32}));
}

TEST_F(zonePathTest, OnlyTheFirstSixtyFourBridgesTakePart) {
    // A chain 1 - 2 - ... - 66 of 65 bridges.
    for (int i = 1; i <= 65; ++i)
        bridge(100 + i, int16_t(i), int16_t(i + 1));
    const result within = path(1, 65, true);
    EXPECT_TRUE(within.found);
    EXPECT_EQ(within.handles.size(), 64u);
    EXPECT_FALSE(path(1, 66, true).found);
    const int seed = gameRandom.getSeed();
    EXPECT_FALSE(path(1, 66, false).found);
    oxCRandom expected;
    expected.setSeed(seed);
    for (int i = 0; i < 64; ++i)
        expected.get(1.0f);
    EXPECT_EQ(gameRandom.getSeed(), expected.getSeed());
}

// ---- Ground classes -----------------------------------------------------------------------------

TEST_F(attributeMapTest, TheGroundClassDecidesWhetherAMoverMayStand) {
    build();
    attributeMap::setCell(10, 10, kLand, 0);
    attributeMap::setCell(11, 10, kWater, 0);
    attributeMap::setCell(12, 10, kBlocked | kLand, 0);
    attributeMap::setCell(13, 10, 0, 0); // neither land nor water
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, z;
        uint32_t allow, deny;
        int32_t flags;
        bool expected;
    } cases[] = {
        {10.5f, 10.5f, 0, 0, 0, true},
        {10.5f, 10.5f, 1, 0, 0, true},
        {10.5f, 10.5f, 2, 0, 0, false},
        {10.5f, 10.5f, 0, 1, 0, false},
        {10.5f, 10.5f, 0, 2, 0, true},
        {11.5f, 10.5f, 2, 0, 0, true},
        {11.5f, 10.5f, 1, 0, 0, false},
        {11.5f, 10.5f, 0, 2, 0, false},
        {12.5f, 10.5f, 1, 0, 0, true},
        {12.5f, 10.5f, 1, 0, 1, false},
        {10.5f, 10.5f, 1, 0, 1, true},
        {13.5f, 10.5f, 1, 0, 0, false},
        {13.5f, 10.5f, 0x80000000, 0, 0, true},
        {13.5f, 10.5f, 0, 0x80000000, 0, false},
        // Only strictly inside the map.
        {0.0f, 10.5f, 0, 0, 0, false},
        {10.5f, 0.0f, 0, 0, 0, false},
        {64.0f, 10.5f, 0, 0, 0, false},
        {10.5f, 64.0f, 0, 0, 0, false},
        {63.9f, 63.9f, 0, 0, 0, true},
        {-3.0f, 10.5f, 0, 0, 0, false},
        {nan, 10.5f, 0, 0, 0, false},
        {10.5f, nan, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attributeMap::getGroundClass(objpos(c.x, 0, c.z), c.allow, c.deny, c.flags),
                  c.expected)
            << c.x << "," << c.z << " allow " << c.allow << " deny " << c.deny << " flags "
            << c.flags;
    the3dEngine = nullptr;
    EXPECT_FALSE(attributeMap::getGroundClass(objpos(10.5f, 0, 10.5f), 0, 0, 0));
}

TEST_F(attributeMapTest, TheScreenSizeIsTruncated) {
    attributeMap::setScreenSize(objsize(640.7f, 3.0f, 480.2f));
    EXPECT_EQ(attributeMap::screenWidth, 640);
    EXPECT_EQ(attributeMap::screenHeight, 480);
}

TEST_F(attributeMapTest, ConstructionTellsTheRouteManagerTheBridgeBits) {
    EXPECT_EQ(attributeMap::version, 4);
    EXPECT_EQ(rfCQuadTreeNode::getBridgeMask(), attributeMap::kBridge);
    EXPECT_EQ(rfCQuadTreeNode::getBridgeEndMask(), attributeMap::kBridgeEnd);
}

// ---- The archive form ---------------------------------------------------------------------------

std::vector<unsigned char> saved() {
    poCArchive out;
    out.openMemory();
    EXPECT_TRUE(attributeMap::serialize(out, false));
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

// Loads the bytes; whether the map took them (the archive sound at the end).
bool load(const std::vector<unsigned char>& bytes) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return false;
    const bool read = attributeMap::serialize(in, true);
    const bool sound = in.close();
    EXPECT_EQ(read, sound);
    return read && sound;
}

struct snapshot {
    std::vector<uint32_t> cells;
    std::vector<uint16_t> zoneGrid, secondary;
    std::vector<std::vector<int>> zones;
    int32_t sizes[4];
    float area[4];
    int side, version, zoneCount;
    bool operator==(const snapshot&) const = default;
};

snapshot take() {
    snapshot s{};
    s.side = attributeMap::getSide();
    for (int z = 0; z < s.side; ++z)
        for (int x = 0; x < s.side; ++x)
            s.cells.push_back(attributeMap::getCell(x, z));
    s.zoneGrid.assign(std::begin(attributeMap::zoneGrid), std::end(attributeMap::zoneGrid));
    s.secondary.assign(std::begin(attributeMap::secondaryGrid),
                       std::end(attributeMap::secondaryGrid));
    for (int i = 0; i < attributeMap::zones.count; ++i) {
        const zoneInfo& z = *attributeMap::zones[i];
        s.zones.push_back({z.cells, z.water, z.bridgeEnd, z.coastal});
    }
    const int32_t sizes[4] = {attributeMap::screenWidth, attributeMap::screenHeight,
                              attributeMap::levelWidth, attributeMap::levelHeight};
    std::copy(sizes, sizes + 4, s.sizes);
    const oxCBox2d& a = attributeMap::playArea;
    const float area[4] = {a.getMin().x, a.getMin().y, a.getMax().x, a.getMax().y};
    std::copy(area, area + 4, s.area);
    s.version = attributeMap::version;
    s.zoneCount = attributeMap::zoneCount;
    return s;
}

class attributeMapArchive : public attributeMapTest {
  protected:
    // A level: a lake, a steep ridge, a marked cell, a wall cell, the sizes, a smaller play
    // area, zones and a bridge.
    void level() {
        shape([](int x, int z) { return x == 40 ? 30.0f : 10.0f + float(z) * 0.1f; });
        flood(20, 20, 30, 26);
        attributeMap::playArea = oxCBox2d(2, 1, 60, 62);
        build();
        attributeMap::buildZones();
        attributeMap::setSecondary(7, 8, attributeMap::kMarkerBit, attributeMap::kSlopeMask);
        attributeMap::setCell(9, 9, 0x90000000, 0xFFFFFFFF);
        attributeMap::setScreenSize(objsize(640, 0, 480));
        attributeMap::levelWidth = 64;
        attributeMap::levelHeight = 60;
        attributeMap::addBridgeZone(77, 1, 2);
    }
};

TEST_F(attributeMapArchive, ARoundTripRebuildsTheMap) {
    level();
    const snapshot before = take();
    ASSERT_GE(before.zoneCount, 3);
    const std::vector<unsigned char> bytes = saved();

    // Another level in between.
    makeTerrain(kSide, 1.0f);
    build();
    attributeMap::buildZones();
    attributeMap::levelWidth = 1;
    attributeMap::pushAll();
    ASSERT_NE(take(), before);

    ASSERT_TRUE(load(bytes));
    EXPECT_FALSE(attributeMap::isLive());
    EXPECT_EQ(take(), before);
    // Bridges are not saved: the restored bridges add them again.
    EXPECT_EQ(attributeMap::getBridgeZones().count, 0);

    // The restore then rebuilds from the terrain (the same terrain: nothing changes) and
    // pushes.
    level();
    const snapshot rebuilt = take();
    ASSERT_TRUE(load(bytes));
    ASSERT_TRUE(attributeMap::rebuildFromTerrain(kSide));
    EXPECT_EQ(take().cells, rebuilt.cells);
    attributeMap::pushAll();
    for (int z = 0; z < kSide; z += 3)
        for (int x = 0; x < kSide; x += 3)
            EXPECT_EQ(attributeMap::routeManager.getAttributeData(x, z),
                      attributeMap::getCell(x, z));
}

// The map's archive written field by field, so that a test can forge any of them.
struct forged {
    int32_t side = kSide;
    uint32_t cellCount = kSide * kSide;
    uint16_t zoneGridValue = 1;
    float areaMinX = 0;
    int32_t zoneCount = 1;
    uint32_t recordCount = 1;
    bool withVersion = true;

    std::vector<unsigned char> bytes() const {
        poCArchive out;
        out.openMemory();
        int32_t s = side;
        out.serialize(s, false);
        std::vector<uint32_t> cells(cellCount, kLand);
        out.serialize(cells.data(), 4, cellCount, false);
        std::vector<uint16_t> zones(65536, 0), secondary(65536, 0);
        zones[100] = zoneGridValue;
        out.serialize(zones.data(), 2, 65536, false);
        out.serialize(secondary.data(), 2, 65536, false);
        for (int32_t v : {640, 480, 64, 64})
            out.serialize(v, false);
        for (float v : {areaMinX, 0.0f, 64.0f, 64.0f})
            out.serialize(v, false);
        int32_t count = zoneCount;
        out.serialize(count, false);
        std::vector<unsigned char> records(size_t(recordCount) * 8, 0);
        out.serialize(records.data(), 8, recordCount, false);
        if (withVersion) {
            int32_t version = 4;
            out.serialize(version, false);
        }
        EXPECT_TRUE(out.close());
        return out.getBytes();
    }
};

TEST_F(attributeMapArchive, AForgedArchiveThatFitsIsTaken) {
    level();
    ASSERT_TRUE(load(forged().bytes()));
    EXPECT_EQ(attributeMap::zoneCount, 1);
    EXPECT_EQ(attributeMap::getCell(5, 5), kLand);
}

TEST_F(attributeMapArchive, HostileArchivesFailAndLeaveTheMapAsItWas) {
    level();
    attributeMap::pushAll();
    const snapshot before = take();
    const std::vector<unsigned char> good = saved();
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    auto forge = [&cases](const char* name, const std::function<void(forged&)>& change) {
        forged f;
        change(f);
        cases.push_back({name, f.bytes()});
    };
    forge("side 128 over a terrain of 64", [](forged& f) {
        f.side = 128;
        f.cellCount = 128 * 128;
    });
    forge("side 300", [](forged& f) {
        f.side = 300;
        f.cellCount = 300 * 300;
    });
    forge("side -1", [](forged& f) { f.side = -1; });
    forge("fewer cells than the side", [](forged& f) { f.cellCount = 100; });
    forge("a zone past the count", [](forged& f) { f.zoneGridValue = 2; });
    forge("zone count -1", [](forged& f) { f.zoneCount = -1; });
    forge("zone count 70000", [](forged& f) { f.zoneCount = 70000; });
    forge("more zones than records", [](forged& f) { f.zoneCount = 5; });
    forge("a play area that is not a number",
          [](forged& f) { f.areaMinX = std::numeric_limits<float>::infinity(); });
    forge("no version", [](forged& f) { f.withVersion = false; });
    for (size_t cut : {size_t(3), size_t(20), good.size() / 3, good.size() - 5})
        cases.push_back(
            {"cut", std::vector<unsigned char>(good.begin(), good.begin() + long(cut))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.bytes));
        EXPECT_EQ(take(), before);
        EXPECT_TRUE(attributeMap::isLive());
    }
    // A good one still loads.
    EXPECT_TRUE(load(good));
}

TEST_F(attributeMapArchive, AMapIsSavedWithItsOwnSide) {
    // The terrain changed under a built map: the archive holds the cells there are.
    level();
    makeTerrain(128, 1.0f);
    std::vector<unsigned char> bytes = saved();
    // It loads only over a terrain of its side.
    EXPECT_FALSE(load(bytes));
    makeTerrain(kSide, 1.0f);
    EXPECT_TRUE(load(bytes));
    EXPECT_EQ(attributeMap::getSide(), kSide);
}

} // namespace
