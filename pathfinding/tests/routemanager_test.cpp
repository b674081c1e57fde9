// The route manager: the map, the route search's edge cases on hand-made maps, the layer
// rules of bridges, costs and the abort flag, smoothing, and refusals of bad input.
#include "waysmithtest.h"

#include "rfroutemanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLand = 0x1, kWater = 0x2, kBridge = 0x4, kBridgeEnd = 0x8, kWall = 0x10;

// A map drawn as text, row by row: '.' land, '~' water, '#' wall, '=' bridge over water,
// '-' bridge over land, 'E' bridge end on land.
std::vector<uint32_t> drawMap(const std::vector<std::string>& rows) {
    std::vector<uint32_t> cells;
    for (const std::string& row : rows)
        for (char c : row) {
            switch (c) {
            case '.':
                cells.push_back(kLand);
                break;
            case '~':
                cells.push_back(kWater);
                break;
            case '#':
                cells.push_back(kWall);
                break;
            case '=':
                cells.push_back(kBridge | kWater);
                break;
            case '-':
                cells.push_back(kBridge | kLand);
                break;
            case 'E':
                cells.push_back(kBridgeEnd | kLand);
                break;
            default:
                ADD_FAILURE() << "bad map character " << c;
            }
        }
    return cells;
}

rfCRoutePoint cell(float x, float z, rfLayer layer = RF_LAYER_GROUND) {
    return rfCRoutePoint(x, z, layer);
}

int g_costCalls = 0;
float g_stepCost = 1.0f;
volatile bool* g_abortFromCallback = nullptr;
const rfCQuadTreeNode* g_closedFrom = nullptr;
const rfCQuadTreeNode* g_closedTo = nullptr;

float testCost(rfCQuadTreeNode* from, rfCQuadTreeNode* to) {
    ++g_costCalls;
    if (g_abortFromCallback && g_costCalls > 3)
        *g_abortFromCallback = true;
    if (from == g_closedFrom && to == g_closedTo)
        return rfCGraphLink::kImpassable;
    return g_stepCost;
}

class RouteManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rfCQuadTreeNode::setBridgeMasks(kBridge, kBridgeEnd);
        g_costCalls = 0;
        g_stepCost = 1.0f;
        g_abortFromCallback = nullptr;
        g_closedFrom = g_closedTo = nullptr;
        vehicle.setAllowedBitmask(~(kWater | kWall));
    }
    void TearDown() override {
        manager.setCostCallback(nullptr);
        rfCQuadTreeNode::setBridgeMasks(0x40000000u, 0x80000000u);
    }

    void load(const std::vector<std::string>& rows) {
        ASSERT_TRUE(manager.initMap(int(rows.size()), kLand));
        const std::vector<uint32_t> cells = drawMap(rows);
        ASSERT_EQ(cells.size(), rows.size() * rows.size());
        manager.setAllAttributeData(cells.data());
    }

    bool find(const rfCRoutePoint& from, const rfCRoutePoint& to,
              rfFindRouteType type = RF_FIND_SEARCH) {
        vehicle.setStartRoutePoint(from);
        vehicle.setEndRoutePoint(to);
        return manager.findRoute(vehicle, abort, type);
    }

    const rfCRoute& route() const { return vehicle.getCurrentRoute(); }

    // Smoothing uses the masks of the last search: make them the test vehicle's.
    void takeVehicleMasks() {
        vehicle.setStartRoutePoint(cell(0.5f, 15.5f));
        vehicle.setEndRoutePoint(cell(0.5f, 15.5f));
        ASSERT_TRUE(manager.findRoute(vehicle, abort, RF_FIND_SEARCH));
    }

    // Whether the search ran: it leaves every node's search value negative or settled, while
    // nodes of a fresh map keep their constructed value.
    bool searched(int x, int y) const {
        return manager.getQuadTreeNode(x, y)->getSearchValue(RF_LAYER_GROUND) !=
               rfCQuadTreeNode::kUnreached;
    }

    rfCRouteManager manager;
    rfCVehicle vehicle;
    volatile bool abort = false;
};

const std::vector<std::string> kOpen8 = {
    "........", "........", "........", "........", "........", "........", "........", "........",
};

// A block of walls in the middle.
const std::vector<std::string> kBlockMap = {
    "........", "........", "..####..", "..####..", "..####..", "..####..", "........", "........",
};

// A spiral corridor from the top-left corner in to (2, 4).
const std::vector<std::string> kSpiralMap = {
    "........", ".######.", ".#....#.", ".#.##.#.", ".#.#..#.", ".#.####.", ".#......", ".#######",
};

// A river crossed by one bridge in row 3.
const std::vector<std::string> kRiver = {
    "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "..E==E..", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~",
};

// A bridge over land in row 3; ground movers pass under it.
const std::vector<std::string> kOverpass = {
    "........", "........", "........", "..E--E..", "........", "........", "........", "........",
};

void expectPoints(const rfCRoute& r, const std::vector<rfCRoutePoint>& expected) {
    ASSERT_EQ(r.getNumPoints(), int(expected.size()));
    for (int i = 0; i < r.getNumPoints(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r.getPoint(i).x, expected[size_t(i)].x);
        EXPECT_FLOAT_EQ(r.getPoint(i).z, expected[size_t(i)].z);
        EXPECT_EQ(r.getPoint(i).layer, expected[size_t(i)].layer);
    }
}

} // namespace

TEST_F(RouteManagerTest, MapOperations) {
    EXPECT_EQ(manager.getMapSize(), 0);
    ASSERT_TRUE(manager.initMap(32, kLand));
    EXPECT_EQ(manager.getMapSize(), 32);
    EXPECT_TRUE(manager.setAttributeData(3, 4, kWall, 0));
    EXPECT_EQ(manager.getAttributeData(3, 4), kWall);
    EXPECT_TRUE(manager.setAttributeData(3, 4, kWater, kWall));
    EXPECT_EQ(manager.getAttributeData(3, 4), kWall | kWater);
    EXPECT_FALSE(manager.setAttributeData(32, 0, kWall, 0));
    EXPECT_EQ(manager.getQuadTreeNode(3, 4)->getSize(), 1u);
    EXPECT_EQ(manager.getQuadTree()->getRoot()->getSize(), 32u);
    manager.clearMap(kWater);
    EXPECT_EQ(manager.getAttributeData(3, 4), kWater);
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 1);
}

TEST_F(RouteManagerTest, SidesThatAreNoMapLeaveNone) {
    ASSERT_TRUE(manager.initMap(16, kLand));
    for (int side : {0, -16, 3, 96, 300, 512}) {
        SCOPED_TRACE(side);
        EXPECT_FALSE(manager.initMap(side, kLand));
        EXPECT_EQ(manager.getMapSize(), 0);
        EXPECT_EQ(manager.getQuadTree(), nullptr);
        EXPECT_EQ(manager.getQuadTreeNode(0, 0), nullptr);
        EXPECT_EQ(manager.getAttributeData(0, 0), 0u);
        EXPECT_FALSE(manager.setAttributeData(0, 0, kWall, 0));
        manager.setAllAttributeData(std::vector<uint32_t>(256, kLand).data());
        manager.clearMap(kLand);
        EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(1.5f, 0.5f)));
        rfCRoute r;
        for (int i = 0; i < 4; ++i)
            r.addPoint(cell(float(i), 0.5f));
        manager.smooth(r, 2, false);
        EXPECT_EQ(r.getNumPoints(), 4);
    }
    for (int side : {1, 2, 128, 256})
        EXPECT_TRUE(manager.initMap(side, kLand)) << side;
}

TEST_F(RouteManagerTest, EndsOffTheMapAreRefused) {
    load(kOpen8);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const rfCRoutePoint bad[] = {
        cell(nan, 1),
        cell(1, nan),
        cell(inf, 1),
        cell(1, -inf),
        cell(-0.5f, 1),
        cell(1, -0.01f),
        cell(8.0f, 1),
        cell(1, 8.0f),
        cell(1e9f, 1),
        cell(1, 1, rfLayer(2)),
        cell(1, 1, rfLayer(-1)),
    };
    for (const rfCRoutePoint& p : bad) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.z << " layer " << int(p.layer));
        EXPECT_FALSE(find(p, cell(4.5f, 4.5f)));
        EXPECT_FALSE(find(cell(4.5f, 4.5f), p));
        EXPECT_EQ(route().getNumPoints(), 0);
    }
    EXPECT_TRUE(find(cell(0, 0), cell(7.99f, 7.99f)));
}

TEST_F(RouteManagerTest, SameLeafAndLayerIsATwoPointRouteWithoutSearch) {
    load(kOpen8);
    for (rfFindRouteType type : {RF_FIND_SEARCH, RF_FIND_STRAIGHT_ONLY}) {
        ASSERT_TRUE(find(cell(0.5f, 0.5f), cell(7.5f, 6.25f), type));
        expectPoints(route(), {cell(0.5f, 0.5f), cell(7.5f, 6.25f)});
        EXPECT_FALSE(searched(0, 0));
    }
}

TEST_F(RouteManagerTest, StraightOnlyFailsOnABlockedLineOrDifferingLayersWithoutSearch) {
    load(kBlockMap);
    EXPECT_FALSE(find(cell(0.5f, 3.5f), cell(7.5f, 3.5f), RF_FIND_STRAIGHT_ONLY));
    EXPECT_EQ(route().getNumPoints(), 0);
    EXPECT_FALSE(searched(0, 0));
    EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(7.5f, 0.5f, RF_LAYER_BRIDGE), RF_FIND_STRAIGHT_ONLY));
    EXPECT_FALSE(searched(0, 0));
    // A clear line is taken as it is.
    ASSERT_TRUE(find(cell(0.5f, 0.5f), cell(7.5f, 0.5f), RF_FIND_STRAIGHT_ONLY));
    expectPoints(route(), {cell(0.5f, 0.5f), cell(7.5f, 0.5f)});
    ASSERT_TRUE(find(cell(0.5f, 0.5f), cell(7.5f, 0.5f), RF_FIND_STRAIGHT_OR_SEARCH));
    EXPECT_EQ(route().getNumPoints(), 2);
    EXPECT_FALSE(searched(0, 0));
    // Blocked: the third kind searches around the block.
    ASSERT_TRUE(find(cell(0.5f, 3.5f), cell(7.5f, 3.5f), RF_FIND_STRAIGHT_OR_SEARCH));
    EXPECT_GT(route().getNumPoints(), 3);
    EXPECT_TRUE(searched(0, 0));
}

TEST_F(RouteManagerTest, GroundEndsMustPassBridgeEndsNeedNot) {
    load(kRiver);
    EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(0.5f, 3.5f))) << "start in water";
    EXPECT_FALSE(find(cell(0.5f, 3.5f), cell(3.5f, 6.5f))) << "end in water";
    EXPECT_EQ(route().getNumPoints(), 0);
    // On the bridge layer the attributes of the cell are not asked.
    EXPECT_TRUE(find(cell(3.5f, 3.5f, RF_LAYER_BRIDGE), cell(0.5f, 3.5f)));
    EXPECT_TRUE(find(cell(0.5f, 3.5f), cell(4.5f, 3.5f, RF_LAYER_BRIDGE)));
    // A start in water on the bridge layer but not on a bridge cannot move.
    EXPECT_FALSE(find(cell(0.5f, 0.5f, RF_LAYER_BRIDGE), cell(0.5f, 3.5f)));
    ASSERT_EQ(route().getNumPoints(), 1) << "a failed search keeps the start point";
}

TEST_F(RouteManagerTest, CrossingABridgeGoesUpAndDownThroughItsEnds) {
    load(kRiver);
    ASSERT_TRUE(find(cell(0.25f, 3.5f), cell(7.75f, 3.5f)));
    const rfLayer g = RF_LAYER_GROUND, b = RF_LAYER_BRIDGE;
    expectPoints(route(),
                 {cell(0.25f, 3.5f), cell(0.5f, 3.5f, g), cell(1.5f, 3.5f, g), cell(2.5f, 3.5f, b),
                  cell(3.5f, 3.5f, b), cell(4.5f, 3.5f, b), cell(5.5f, 3.5f, b),
                  cell(6.5f, 3.5f, g), cell(7.5f, 3.5f, g), cell(7.75f, 3.5f)});
    // Default costs: seven unit steps.
    EXPECT_FLOAT_EQ(route().getCost(), -7.0f);
}

TEST_F(RouteManagerTest, OnTheBridgeLayerEveryStepCostsOne) {
    load(kRiver);
    manager.setCostCallback(testCost);
    g_stepCost = 100.0f;
    ASSERT_TRUE(find(cell(0.5f, 3.5f), cell(7.5f, 3.5f)));
    // Three steps from the ground layer at 100, four from the bridge layer at 1.
    EXPECT_FLOAT_EQ(route().getCost(), -304.0f);
}

TEST_F(RouteManagerTest, ABridgeEndCannotBeLeftOnTheGroundLayer) {
    load(kOverpass);
    EXPECT_FALSE(find(cell(2.5f, 3.5f), cell(0.5f, 0.5f)));
    EXPECT_TRUE(find(cell(2.5f, 3.5f, RF_LAYER_BRIDGE), cell(0.5f, 0.5f)));
    // Nothing arrives at a bridge end on the ground layer.
    EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(2.5f, 3.5f)));
    EXPECT_TRUE(find(cell(0.5f, 0.5f), cell(2.5f, 3.5f, RF_LAYER_BRIDGE)));
}

TEST_F(RouteManagerTest, UnderABridgeTheGroundLayerDoesNotStepOntoItsEnd) {
    load(kOverpass);
    // From under the bridge to its end: around through the land, arriving on the bridge layer.
    ASSERT_TRUE(find(cell(4.5f, 3.5f), cell(5.5f, 3.5f, RF_LAYER_BRIDGE)));
    const int n = route().getNumPoints();
    ASSERT_GE(n, 5);
    const rfCQuadTreeNode* end = manager.getQuadTreeNode(5, 3);
    const rfCQuadTreeNode* under = manager.getQuadTreeNode(4, 3);
    EXPECT_EQ(manager.getQuadTree()->getNode(route().getPoint(1)), under);
    EXPECT_NE(manager.getQuadTree()->getNode(route().getPoint(2)), end);
    EXPECT_EQ(route().getPoint(1).layer, RF_LAYER_GROUND);
    EXPECT_EQ(route().getPoint(n - 2).layer, RF_LAYER_BRIDGE);
    // Walking on under the bridge is fine.
    ASSERT_TRUE(find(cell(4.5f, 3.5f), cell(3.5f, 3.5f)));
    EXPECT_EQ(route().getNumPoints(), 4);
}

TEST_F(RouteManagerTest, ImpassableLinksAreNeverUsed) {
    // The top row reaches the rest only through the gap at (7, 1).
    load({
        "........",
        "#######.",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
    });
    manager.setCostCallback(testCost);
    ASSERT_TRUE(find(cell(0.5f, 0.5f), cell(0.5f, 6.5f)));
    g_closedFrom = manager.getQuadTreeNode(7, 0);
    g_closedTo = manager.getQuadTreeNode(7, 1);
    EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(0.5f, 6.5f)));
    EXPECT_EQ(route().getNumPoints(), 1);
    // The other way round the link is open.
    EXPECT_TRUE(find(cell(0.5f, 6.5f), cell(0.5f, 0.5f)));
}

TEST_F(RouteManagerTest, AbortStopsARunningSearch) {
    load(kSpiralMap);
    abort = true;
    EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(2.5f, 4.5f)));
    EXPECT_EQ(route().getNumPoints(), 0);
    abort = false;
    manager.setCostCallback(testCost);
    g_abortFromCallback = &abort;
    EXPECT_FALSE(find(cell(0.5f, 0.5f), cell(2.5f, 4.5f)));
    EXPECT_TRUE(abort);
    EXPECT_LE(route().getNumPoints(), 1);
    abort = false;
    g_abortFromCallback = nullptr;
    EXPECT_TRUE(find(cell(0.5f, 0.5f), cell(2.5f, 4.5f)));
}

TEST_F(RouteManagerTest, ARouteChainsLinkedLeafCentres) {
    load(kSpiralMap);
    ASSERT_TRUE(find(cell(0.5f, 0.5f), cell(2.5f, 4.5f)));
    const rfCRoute& r = route();
    // Start, the start leaf's centre ... the end leaf's centre, end.
    EXPECT_EQ(manager.getQuadTree()->getNode(r.getPoint(1)), manager.getQuadTreeNode(0, 0));
    float cost = 0.0f;
    for (int i = 1; i + 2 < r.getNumPoints(); ++i) {
        rfCQuadTreeNode* a = manager.getQuadTree()->getNode(r.getPoint(i));
        rfCQuadTreeNode* b = manager.getQuadTree()->getNode(r.getPoint(i + 1));
        ASSERT_NE(a->getLinkTo(b), nullptr) << i;
        EXPECT_FLOAT_EQ(r.getPoint(i).x, a->getCentreX());
        EXPECT_FLOAT_EQ(r.getPoint(i).z, a->getCentreY());
        cost += a->getLinkTo(b)->getCost();
        EXPECT_EQ(b->getData(), kLand);
    }
    EXPECT_FLOAT_EQ(r.getCost(), -cost);
    EXPECT_FLOAT_EQ(r.getPoint(r.getNumPoints() - 2).x, 2.5f);
    EXPECT_FLOAT_EQ(r.getPoint(r.getNumPoints() - 2).z, 4.5f);
}

// Smoothing.

TEST_F(RouteManagerTest, ShortRoutesAreLeftAlone) {
    load(kBlockMap);
    vehicle.setStartRoutePoint(cell(0.5f, 7.5f));
    vehicle.setEndRoutePoint(cell(0.5f, 7.5f));
    ASSERT_TRUE(manager.findRoute(vehicle, abort, RF_FIND_SEARCH));
    for (int passes : {-1, 0, 3}) {
        rfCRoute r;
        r.addPoint(cell(0.5f, 3.5f));
        manager.smooth(r, passes, false);
        EXPECT_EQ(r.getNumPoints(), 1);
        r.addPoint(cell(7.5f, 3.5f)); // through the block, yet kept
        manager.smooth(r, passes, false);
        expectPoints(r, {cell(0.5f, 3.5f), cell(7.5f, 3.5f)});
    }
}

namespace {

// A wall from the top down to row 11 in column 8; a U-shaped route around it.
const std::vector<std::string> kWallMap = {
    "........#.......", "........#.......", "........#.......", "........#.......",
    "........#.......", "........#.......", "........#.......", "........#.......",
    "........#.......", "........#.......", "........#.......", "........#.......",
    "................", "................", "................", "................",
};

// Open land with one walled cell at (4, 4).
const std::vector<std::string> kPillarMap = {
    "................", "................", "................", "................",
    "....#...........", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
};

rfCRoute uRoute() {
    rfCRoute r;
    for (const rfCRoutePoint& p : {cell(2.5f, 2.5f), cell(4.5f, 2.5f), cell(4.5f, 13.5f),
                                   cell(11.5f, 13.5f), cell(11.5f, 2.5f), cell(13.5f, 2.5f)})
        r.addPoint(p);
    return r;
}

} // namespace

TEST_F(RouteManagerTest, ZeroPassesTrimBothEndsAndPullStrings) {
    load(kWallMap);
    takeVehicleMasks();
    rfCRoute r = uRoute();
    manager.smooth(r, 0, false);
    expectPoints(r, {cell(2.5f, 2.5f), cell(4.5f, 13.5f), cell(11.5f, 13.5f), cell(13.5f, 2.5f)});

    // In the open the strings pull straight.
    load(kOpen8);
    rfCRoute open;
    for (const rfCRoutePoint& p : {cell(0.5f, 0.5f), cell(3.5f, 0.5f), cell(3.5f, 7.5f)})
        open.addPoint(p);
    manager.smooth(open, 0, false);
    expectPoints(open, {cell(0.5f, 0.5f), cell(3.5f, 7.5f)});
}

TEST_F(RouteManagerTest, NegativePassesOnlyPullGreedily) {
    load(kWallMap);
    takeVehicleMasks();
    rfCRoute r = uRoute();
    manager.smooth(r, -1, false);
    expectPoints(r, {cell(2.5f, 2.5f), cell(4.5f, 13.5f), cell(11.5f, 13.5f), cell(13.5f, 2.5f)});

    // A target beyond one the anchor cannot see pulls the string; the anchor looks again.
    load(kPillarMap);
    takeVehicleMasks();
    const rfCRoutePoint a = cell(0.5f, 0.5f), b = cell(2.5f, 0.5f), c = cell(8.5f, 8.5f),
                        e = cell(9.5f, 14.5f), f = cell(12.5f, 14.5f);
    rfCRoute stair;
    for (const rfCRoutePoint& p : {a, b, c, e, f})
        stair.addPoint(p);
    manager.smooth(stair, -1, false);
    // a cannot see c (through the blocked cell's corner) nor f, but sees e.
    expectPoints(stair, {a, e, f});

    // The same when the visible target is the last point: b, kept before it, would cross the
    // blocked cell on its way to e, so b goes too.
    rfCRoute toEnd;
    for (const rfCRoutePoint& p : {a, b, c, e})
        toEnd.addPoint(p);
    manager.smooth(toEnd, -1, false);
    expectPoints(toEnd, {a, e});
}

TEST_F(RouteManagerTest, CornerCuttingReplacesCornersByMidpoints) {
    load(kPillarMap);
    takeVehicleMasks();
    rfCRoute r;
    for (const rfCRoutePoint& p : {cell(0.5f, 0.5f), cell(8.5f, 0.5f), cell(8.5f, 8.5f)})
        r.addPoint(p);
    rfCRoute untouched(r);
    manager.smooth(untouched, 0, false);
    EXPECT_EQ(untouched.getCrc(), r.getCrc()) << "the diagonal is blocked: nothing to pull";
    manager.smooth(r, 1, false);
    // The corner became the midpoints (4.5, 0.5) and (8.5, 4.5); the first was pulled away.
    expectPoints(r, {cell(0.5f, 0.5f), cell(8.5f, 4.5f), cell(8.5f, 8.5f)});
}

TEST_F(RouteManagerTest, CornersThatCannotBeCutGetTheirMidpointBeforeThem) {
    // A U-shaped route, P0 to P1 to P2 to P3, around a block of walls: the first corner can
    // be cut, the line between the midpoints around the second crosses the block.
    load({
        "................",
        "................",
        "................",
        "..#####.........",
        "..#####.........",
        "..#####.........",
        "..#####.........",
        "..#####.........",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
    });
    takeVehicleMasks();
    const rfCRoutePoint p0 = cell(0.5f, 0.5f), p1 = cell(9.5f, 0.5f), p2 = cell(9.5f, 8.5f),
                        p3 = cell(1.5f, 8.5f);
    const rfCRoutePoint m0 = cell(5.0f, 0.5f), m1 = cell(9.5f, 4.5f);
    rfCRoute r;
    for (const rfCRoutePoint& p : {p0, p1, p2, p3})
        r.addPoint(p);
    manager.smooth(r, 1, false);
    // P1 became m0 .. m1; m1 went in before P2 and the pass went on after P2; the string
    // pulling then dropped the last midpoint, which lies between P2 and P3.
    expectPoints(r, {p0, m0, m1, p2, p3});
    const std::vector<uint32_t> cells = drawMap({
        "................",
        "................",
        "................",
        "..#####.........",
        "..#####.........",
        "..#####.........",
        "..#####.........",
        "..#####.........",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
    });
    EXPECT_EQ(waysmithtest::segmentsCrossingBlockedCells(
                  r, cells, 16, [](uint32_t w) { return (w & (kWater | kWall)) == 0; }),
              0);
}

TEST_F(RouteManagerTest, AStraightLineCrossesAtMostSidePlusOneLeaves) {
    // Every cell a leaf of its own, all passable.
    ASSERT_TRUE(manager.initMap(8, kLand));
    std::vector<uint32_t> cells(64);
    for (int i = 0; i < 64; ++i)
        cells[size_t(i)] = (i % 8 + i / 8) % 2 ? kLand : kLand | 0x100;
    manager.setAllAttributeData(cells.data());
    struct Case {
        float endX, endZ;
        int steps;
    } cases[] = {
        {7.5f, 0.5f, 7},   // along a row
        {7.5f, 2.25f, 9},  // seven x sides and two y sides: side + 1
        {7.5f, 3.25f, 10}, // one more y side
        {2.25f, 7.5f, 9},  {3.25f, 7.5f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endX << "," << c.endZ);
        const bool clear = find(cell(0.5f, 0.5f), cell(c.endX, c.endZ), RF_FIND_STRAIGHT_ONLY);
        EXPECT_EQ(clear, c.steps <= 9);
        if (clear) {
            EXPECT_EQ(route().getNumPoints(), 2);
        }
        // Refused as a straight line, the same ends are found by the search.
        EXPECT_TRUE(find(cell(0.5f, 0.5f), cell(c.endX, c.endZ), RF_FIND_STRAIGHT_OR_SEARCH));
        EXPECT_EQ(route().getNumPoints() == 2, clear);
    }
}

// The line walked leaf by leaf through the tree itself: each leaf's exit, the cell beyond, its
// leaf, which must pass and be linked to the one before, at most side + 1 leaves.
bool clearThroughTheTree(const rfCRouteManager& manager, const rfCRoutePoint& p,
                         const rfCRoutePoint& q, uint32_t forbidden, int side) {
    const rfCQuadTreeNode* current = manager.getQuadTreeNode(int(p.x), int(p.z));
    const rfCQuadTreeNode* to = manager.getQuadTreeNode(int(q.x), int(q.z));
    if (current == to)
        return true;
    const float dx = q.x - p.x, dz = q.z - p.z;
    float x = p.x, z = p.z;
    for (int steps = 0; steps <= side; ++steps) {
        int cx, cz;
        if (!current->getNeighbour(x, z, dx, dz, x, z, cx, cz))
            return false;
        if (cx < 0 || cz < 0 || cx >= side || cz >= side)
            return false;
        const rfCQuadTreeNode* next = manager.getQuadTreeNode(cx, cz);
        if ((next->getData() & forbidden) != 0 || !current->getLinkTo(next))
            return false;
        if (next == to)
            return true;
        current = next;
    }
    return false;
}

TEST_F(RouteManagerTest, StraightLinesInEveryDirectionMatchTheWalkThroughTheTree) {
    // Leaves of many sizes and a few walls; ends on centres, sides and corners of cells as
    // smoothing makes them, and at odd places, so that lines run along rows and columns, through
    // corners and at every slope in each of the eight directions.
    constexpr int kSide = 32;
    ASSERT_TRUE(manager.initMap(kSide, kLand));
    std::vector<uint32_t> cells(kSide * kSide, kLand);
    uint32_t seed = 12345u;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 40; ++i)
        cells[next() % cells.size()] = kWall;
    manager.setAllAttributeData(cells.data());
    takeVehicleMasks();

    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.3f};
    auto randomPoint = [&] {
        return cell(float(next() % kSide) + fractions[next() % 5],
                    float(next() % kSide) + fractions[next() % 5]);
    };
    int clear = 0, blocked = 0, compared = 0;
    for (int i = 0; i < 6000; ++i) {
        const rfCRoutePoint p = randomPoint();
        rfCRoutePoint q = randomPoint();
        // A third of the lines along a row, a column or a diagonal.
        const float d = q.x - p.x;
        if (i % 6 == 1)
            q.z = p.z;
        else if (i % 6 == 3)
            q.x = p.x;
        else if (i % 6 == 5 && p.z + d >= 0.0f && p.z + d < float(kSide))
            q.z = p.z + d;
        if (cells[size_t(int(p.x) + kSide * int(p.z))] == kWall ||
            cells[size_t(int(q.x) + kSide * int(q.z))] == kWall)
            continue;
        SCOPED_TRACE(testing::Message() << p.x << "," << p.z << " to " << q.x << "," << q.z);
        const bool expected = clearThroughTheTree(manager, p, q, kWall, kSide);
        ASSERT_EQ(find(p, q, RF_FIND_STRAIGHT_ONLY), expected);
        ++compared;
        ++(expected ? clear : blocked);
    }
    // Both answers must have come up often for the comparison to mean anything.
    EXPECT_GT(clear, compared / 10);
    EXPECT_GT(blocked, compared / 10);
}

TEST_F(RouteManagerTest, ASecondManagerCannotTakeTheLiveMapAway) {
    load(kSpiralMap);
    auto second = std::make_unique<rfCRouteManager>();
    EXPECT_FALSE(second->initMap(16, kLand));
    EXPECT_EQ(second->getMapSize(), 0);
    EXPECT_EQ(second->getQuadTree(), nullptr);
    // The first keeps its map whole.
    EXPECT_EQ(manager.getMapSize(), 8);
    EXPECT_EQ(manager.getAttributeData(1, 1), kWall);
    EXPECT_TRUE(find(cell(0.5f, 0.5f), cell(2.5f, 4.5f)));
    // The owner may make a new map; once it has none, another manager may.
    EXPECT_TRUE(manager.initMap(4, kLand));
    EXPECT_FALSE(second->initMap(16, kLand));
    EXPECT_FALSE(manager.initMap(0, kLand));
    EXPECT_TRUE(second->initMap(16, kLand));
    EXPECT_EQ(second->getMapSize(), 16);
    EXPECT_FALSE(manager.initMap(8, kLand));
    second.reset();
    EXPECT_TRUE(manager.initMap(8, kLand));
}

TEST_F(RouteManagerTest, SearchesAfterCellChangesUseTheChangedMap) {
    load(kSpiralMap);
    const rfCRoutePoint out = cell(0.5f, 0.5f), in = cell(2.5f, 4.5f);
    ASSERT_TRUE(find(out, in));
    const float around = route().getCost();
    // A door through the spiral's wall at (1, 4): the route takes it.
    ASSERT_TRUE(manager.setAttributeData(1, 4, kLand, 0));
    ASSERT_TRUE(find(out, in));
    EXPECT_GT(route().getCost(), around) << "a shorter route (costs are negated)";
    const rfCRoutePoint left = cell(0.5f, 2.5f), right = cell(2.5f, 2.5f);
    EXPECT_FALSE(find(left, right, RF_FIND_STRAIGHT_ONLY)) << "(1, 2) is a wall";
    ASSERT_TRUE(manager.setAttributeData(1, 2, kLand, 0));
    EXPECT_TRUE(find(left, right, RF_FIND_STRAIGHT_ONLY)) << "now open";
    // Both doors closed again, the route goes round.
    ASSERT_TRUE(manager.setAttributeData(1, 2, kWall, 0));
    ASSERT_TRUE(manager.setAttributeData(1, 4, kWall, 0));
    ASSERT_TRUE(find(out, in));
    EXPECT_FLOAT_EQ(route().getCost(), around);
    // A leaf's word changed in place, without a split or a merge, counts as well.
    ASSERT_EQ(manager.getQuadTreeNode(0, 0)->getSize(), 1u);
    ASSERT_TRUE(manager.setAttributeData(0, 0, kWater, 0));
    EXPECT_FALSE(find(out, in)) << "the start is in water now";
}

TEST_F(RouteManagerTest, SearchStateStaysRightWhenTheSearchCounterStartsAgain) {
    load(kSpiralMap);
    const rfCRoutePoint out = cell(0.5f, 0.5f), in = cell(2.5f, 4.5f);
    ASSERT_TRUE(find(out, in));
    const uint32_t crc = route().getCrc();
    // Many searches in a row, each starting from the state the last one left.
    for (int i = 0; i < 70000; ++i) {
        ASSERT_TRUE(find(i % 2 ? in : out, i % 2 ? out : in)) << i;
    }
    ASSERT_TRUE(find(out, in));
    EXPECT_EQ(route().getCrc(), crc);
    // A wall leaf is never reached: it reads unreached, not a value of an older search.
    const rfCQuadTreeNode* wall = manager.getQuadTreeNode(1, 1);
    EXPECT_EQ(wall->getSearchValue(RF_LAYER_GROUND), -rfCQuadTreeNode::kUnreached);
    EXPECT_FALSE(wall->isQueued(RF_LAYER_GROUND));
}
