// The routes the search finds, pinned: the checksums of every route found on seeded maps of each
// kind, so that a faster search keeps choosing the same leaves where costs tie.
#include "waysmithmaps.h"

#include "rfroutemanager.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace waysmithmaps;

// Makes every step cost the same, so that many routes tie and the checksum depends on which of
// them the search prefers.
float unitCost(rfCQuadTreeNode*, rfCQuadTreeNode*) {
    return 1.0f;
}

class SearchRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rfCQuadTreeNode::setBridgeMasks(kBridge, kBridgeEnd);
        vehicle.setAllowedBitmask(kAllowed);
    }
    void TearDown() override {
        // Taken off along with the masks, so that neither setting is left behind by a test that
        // returns early.
        manager.setCostCallback(nullptr);
        rfCQuadTreeNode::setBridgeMasks(0x40000000u, 0x80000000u);
    }

    void load(int side, const std::vector<uint32_t>& cells) {
        ASSERT_TRUE(manager.initMap(side, 0));
        manager.setAllAttributeData(cells.data());
    }

    // Searches from a to b and folds the answer and the route's checksum into the sum.
    void search(const rfCRoutePoint& a, const rfCRoutePoint& b) {
        vehicle.setStartRoutePoint(a);
        vehicle.setEndRoutePoint(b);
        const bool ok = manager.findRoute(vehicle, abort, RF_FIND_SEARCH);
        fold(ok ? 1u : 0u);
        // Folded in after a refusal as well, so the state of the vehicle's route after a failed
        // search is pinned too.
        fold(vehicle.getCurrentRoute().getCrc());
        found += ok;
    }

    // Random points in quarter cells; on the bridge layer only on bridge cells.
    rfCRoutePoint randomPoint(std::mt19937& gen, int side, const std::vector<uint32_t>& cells) {
        auto coordinate = [&] { return float(gen() % uint32_t(side * 4)) / 4.0f + 0.125f; };
        const float x = coordinate(), z = coordinate();
        const uint32_t word = cells[size_t(int(x) + side * int(z))];
        // The second draw happens only on a bridge cell, so how many numbers a point uses up
        // depends on the map, and a changed cell can shift every later query.
        const bool bridge = (word & (kBridge | kBridgeEnd)) && gen() % 2 == 0;
        return rfCRoutePoint(x, z, bridge ? RF_LAYER_BRIDGE : RF_LAYER_GROUND);
    }

    void randomQueries(std::mt19937& gen, int side, const std::vector<uint32_t>& cells, int n) {
        for (int q = 0; q < n; ++q) {
            // The first point gets its own statement so that it is always drawn before the second.
            const rfCRoutePoint a = randomPoint(gen, side, cells);
            search(a, randomPoint(gen, side, cells));
        }
    }

    // FNV-1a over the words.
    void fold(uint32_t word) {
        // Takes the low byte first by shifting, so the sum does not depend on the machine's byte
        // order. The multiplication wraps modulo 2^32, as the hash intends.
        for (int i = 0; i < 4; ++i)
            sum = (sum ^ ((word >> (8 * i)) & 0xFFu)) * 16777619u;
    }
    uint32_t checksum() const { return sum; }

    rfCRouteManager manager;
    rfCVehicle vehicle;
    volatile bool abort = false;
    // The starting value of 32-bit FNV-1a. A test with several cases must set it again before each
    // one, or a checksum would depend on the cases before it.
    uint32_t sum = 2166136261u;
    int found = 0;
};

} // namespace

TEST_F(SearchRoutesTest, RandomWallsAndBridgesWithDefaultAndEqualCosts) {
    struct Case {
        const char* name;
        bool bridges;
        bool unitCosts;
        uint32_t expected;
    } cases[] = {
        {"walls, distances", false, false, 0x144C4D92u},
        {"walls, unit costs", false, true, 0x5CCDEE85u},
        {"bridges, distances", true, false, 0xD8BB6D6Du},
        {"bridges, unit costs", true, true, 0x9D97E9E0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sum = 2166136261u;
        found = 0;
        manager.setCostCallback(c.unitCosts ? unitCost : nullptr);
        // Seeded afresh for each case, so the two wall cases run the same queries on the same maps
        // and differ only in step costs, and likewise the two bridge cases.
        std::mt19937 gen(7331u);
        for (int map = 0; map < 8; ++map) {
            const int side = map % 2 ? 32 : 16;
            const std::vector<uint32_t> cells =
                c.bridges ? bridgeMap(gen, side) : groundMap(gen, side);
            load(side, cells);
            // Queries draw from the generator that also makes the next map, so changing their
            // number changes every later map and all four checksums.
            randomQueries(gen, side, cells, 40);
        }
        EXPECT_GT(found, 100);
        // A mismatch prints the new sum in hexadecimal, the form used in the table.
        EXPECT_EQ(checksum(), c.expected) << std::hex << checksum();
    }
}

TEST_F(SearchRoutesTest, TheBenchmarkMaps) {
    const int side = 256;
    struct Case {
        const char* name;
        std::vector<uint32_t> cells;
        uint32_t expected;
    } cases[] = {
        {"maze", mazeMap(side, 2026u), 0x1BE34CA3u},
        {"pillars 2%", pillarMap(side, 20, 2026u), 0xF7FD7706u},
        {"pillars 20%", pillarMap(side, 200, 2026u), 0x72150B06u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sum = 2166136261u;
        found = 0;
        load(side, c.cells);
        // In the maze these are the centres of the first and last rooms: the last one starts at 63
        // * 4 = 252 and is three cells wide, so its middle is 253.5.
        search(rfCRoutePoint(1.5f, 1.5f, RF_LAYER_GROUND),
               rfCRoutePoint(side - 2.5f, side - 2.5f, RF_LAYER_GROUND));
        std::mt19937 gen(17u);
        randomQueries(gen, side, c.cells, 4);
        // Five searches run on each map, this one and four random ones, whose ends may fall in
        // walls.
        EXPECT_GE(found, 3);
        EXPECT_EQ(checksum(), c.expected) << std::hex << checksum();
    }
}
