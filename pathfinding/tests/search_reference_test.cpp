// The route search against outside references on random maps small enough that the heap never
// fills: 4-connected components of passable cells on ground-only maps, and Boost Graph's
// Dijkstra over the (leaf, layer) graph on maps with bridges.
#include "waysmithmaps.h"
#include "waysmithtest.h"

#include "rfroutemanager.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace waysmithmaps;

// 4-connected components of passable cells; -1 for the others.
std::vector<int> components(const std::vector<uint32_t>& cells, int side) {
    // The value -1 also marks a cell not visited yet, so a blocked cell simply keeps it. Cells are
    // stored row by row, at x + side * y.
    std::vector<int> label(cells.size(), -1);
    int next = 0;
    for (int start = 0; start < side * side; ++start) {
        // A labelled cell belongs to a component filled from an earlier start, so each start that
        // gets past this test opens a new one.
        if (label[size_t(start)] >= 0 || !passable(cells[size_t(start)]))
            continue;
        std::vector<int> stack{start};
        label[size_t(start)] = next;
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            const int x = c % side, y = c / side;
            const int around[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : around) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= side || n[1] >= side)
                    continue;
                const size_t i = size_t(n[0] + side * n[1]);
                if (label[i] < 0 && passable(cells[i])) {
                    // Labelling on the push rather than on the pop keeps a cell from being stacked
                    // twice when two of its neighbours reach it.
                    label[i] = next;
                    stack.push_back(int(i));
                }
            }
        }
        ++next;
    }
    return label;
}

// The layer rules, written out from the table: the arrival layer, or -1.
int arrival(const rfCQuadTreeNode* from, const rfCQuadTreeNode* to, int layer) {
    // A bridge cell is crossed along its layer: over it to a bridge or an end, under it to
    // anything but an end. An end cell is left only from layer 1, staying there towards bridge and
    // end cells and dropping to 0 elsewhere. Plain land leads up to layer 1 only through an end.
    // So land, end, bridge, end, land runs through layers 0, 1, 1, 1, 0.
    const bool fb = from->getData() & kBridge, fe = from->getData() & kBridgeEnd;
    const bool tb = to->getData() & kBridge, te = to->getData() & kBridgeEnd;
    if (layer == 1) {
        if (fb)
            return (tb || te) ? 1 : -1;
        if (fe)
            return (tb || te) ? 1 : 0;
        return -1;
    }
    if (fb)
        return te ? -1 : 0;
    if (fe)
        return -1;
    return te ? 1 : 0;
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, double>>;

// Distances over (leaf, layer) from a start, with the default centre-to-centre step costs and
// a cost of 1 for every step taken on the bridge layer.
struct Reference {
    std::map<const rfCQuadTreeNode*, int> index;
    std::vector<double> distance;

    // Reads the leaves and links of the current tree, so the map must be loaded first, and the
    // distances hold for that tree only.
    Reference(const rfCQuadTreeNode* start, int startLayer) {
        const std::vector<rfCQuadTreeNode*> leaves = waysmithtest::leafNodes();
        for (size_t i = 0; i < leaves.size(); ++i)
            index[leaves[i]] = int(i);
        Graph g(leaves.size() * 2);
        for (const rfCQuadTreeNode* n : leaves) {
            for (int layer = 0; layer < 2; ++layer) {
                for (int i = 0; i < n->getNumLinks(); ++i) {
                    const rfCQuadTreeNode* m = n->getLink(i)->getDest();
                    const int a = arrival(n, m, layer);
                    // Only an arrival on the ground needs a passable leaf; on the bridge layer the
                    // water beneath does not matter.
                    if (a < 0 || (a == 0 && !passable(m->getData())))
                        continue;
                    const double dx = double(m->getCentreX()) - double(n->getCentreX());
                    const double dy = double(m->getCentreY()) - double(n->getCentreY());
                    // The layer being left sets the price: stepping down from an end to land costs
                    // 1, while stepping up onto an end costs the distance between the centres.
                    const double w = layer == 1 ? 1.0 : std::sqrt(dx * dx + dy * dy);
                    boost::add_edge(size_t(vertex(n, layer)), size_t(vertex(m, a)), w, g);
                }
            }
        }
        distance.assign(leaves.size() * 2, 0.0);
        // With vecS the vertices are plain integers, so a pointer to the distances can serve as
        // the property map. Boost overwrites the zeros, leaving the largest double at each vertex
        // it cannot reach.
        boost::dijkstra_shortest_paths(g, size_t(vertex(start, startLayer)),
                                       boost::distance_map(distance.data()));
    }
    // Leaf number 3 owns vertex 6 on the ground and vertex 7 on the bridge layer; at() throws for
    // a leaf that was not indexed.
    int vertex(const rfCQuadTreeNode* n, int layer) const { return index.at(n) * 2 + layer; }
    bool reaches(const rfCQuadTreeNode* n, int layer) const {
        // Unreached vertices hold the largest double, and half of it lies far above the cost of a
        // route on these maps.
        return distance[size_t(vertex(n, layer))] < std::numeric_limits<double>::max() / 2;
    }
    double to(const rfCQuadTreeNode* n, int layer) const {
        return distance[size_t(vertex(n, layer))];
    }
};

class SearchReferenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The masks are static, so a change outlives the test; TearDown sets other values again
        // for whatever runs next in the process.
        rfCQuadTreeNode::setBridgeMasks(kBridge, kBridgeEnd);
        vehicle.setAllowedBitmask(kAllowed);
    }
    void TearDown() override { rfCQuadTreeNode::setBridgeMasks(0x40000000u, 0x80000000u); }

    rfCRoutePoint randomPoint(std::mt19937& gen, int side, rfLayer layer) {
        // Quarter-cell steps shifted by an eighth: for side 16 the values run from 0.125 to
        // 15.875, so a point never lies on a cell border or off the map.
        auto coordinate = [&] { return float(gen() % uint32_t(side * 4)) / 4.0f + 0.125f; };
        // Drawn in a statement of its own, because C++ does not fix the order in which two
        // arguments of one call are evaluated, and the seeded points could differ between
        // compilers.
        const float x = coordinate();
        return rfCRoutePoint(x, coordinate(), layer);
    }

    // The route found crosses no cell the vehicle may not enter, and neither does it once
    // smoothed as the game smooths it; routes that do are counted.
    void checkSmoothing(const std::vector<uint32_t>& cells, int side, int map, int query) {
        rfCRoute r = vehicle.getCurrentRoute();
        // The unsmoothed route has to be clear first, or a crossing found below could not be put
        // down to smoothing. A failed ASSERT leaves only this helper, before the counters change.
        ASSERT_EQ(waysmithtest::segmentsCrossingBlockedCells(r, cells, side, passable), 0);
        manager.smooth(r, vehicle.getSmoothing(), false);
        const int blocked = waysmithtest::segmentsCrossingBlockedCells(r, cells, side, passable);
        EXPECT_EQ(blocked, 0) << "map " << map << " query " << query;
        // Adds 1 for a route with a crossing, however many of its segments cross.
        crossingRoutes += blocked > 0;
        ++smoothedRoutes;
    }

    rfCRouteManager manager;
    rfCVehicle vehicle;
    volatile bool abort = false;
    int smoothedRoutes = 0;
    int crossingRoutes = 0;
};

} // namespace

TEST_F(SearchReferenceTest, OnGroundMapsARouteExistsExactlyWithinOneComponent) {
    std::mt19937 gen(99u);
    int found = 0, refused = 0;
    for (int map = 0; map < 12; ++map) {
        const int side = map % 2 ? 32 : 16;
        const std::vector<uint32_t> cells = groundMap(gen, side);
        // The reference works on the raw cells and knows nothing of leaves or links, so a mistake
        // in building the tree shows up as a different answer.
        const std::vector<int> label = components(cells, side);
        ASSERT_TRUE(manager.initMap(side, 0));
        manager.setAllAttributeData(cells.data());
        for (int q = 0; q < 40; ++q) {
            const rfCRoutePoint from = randomPoint(gen, side, RF_LAYER_GROUND);
            const rfCRoutePoint to = randomPoint(gen, side, RF_LAYER_GROUND);
            // Truncation gives the cell that holds the point, which is right because the
            // coordinates are never negative.
            const int a = label[size_t(int(from.x) + side * int(from.z))];
            const int b = label[size_t(int(to.x) + side * int(to.z))];
            vehicle.setStartRoutePoint(from);
            vehicle.setEndRoutePoint(to);
            const bool ok = manager.findRoute(vehicle, abort, RF_FIND_SEARCH);
            // Two points inside walls both have label -1, so equal labels alone would promise a
            // route between them; a >= 0 rules that out.
            EXPECT_EQ(ok, a >= 0 && a == b) << "map " << map << " query " << q;
            (ok ? found : refused)++;
            if (ok)
                checkSmoothing(cells, side, map, q);
        }
    }
    // Both answers were exercised.
    EXPECT_GT(found, 100);
    // Out of 480 queries, a minimum of each answer keeps the test from passing on maps that are
    // nearly all open or all blocked.
    EXPECT_GT(refused, 50);
    EXPECT_EQ(crossingRoutes, 0) << "of " << smoothedRoutes << " smoothed routes";
}

TEST_F(SearchReferenceTest, CostsEqualBoostDijkstraOverLeavesAndLayers) {
    std::mt19937 gen(4242u);
    int compared = 0, crossedBridges = 0;
    for (int map = 0; map < 16; ++map) {
        const int side = map % 2 ? 32 : 16;
        const std::vector<uint32_t> cells = bridgeMap(gen, side);
        ASSERT_TRUE(manager.initMap(side, 0));
        manager.setAllAttributeData(cells.data());
        // Bridge cells for starts and ends on the bridge layer.
        std::vector<int> bridgeCells;
        for (int i = 0; i < side * side; ++i)
            if (cells[size_t(i)] & (kBridge | kBridgeEnd))
                bridgeCells.push_back(i);
        for (int q = 0; q < 30; ++q) {
            auto pick = [&](rfLayer layer) {
                // A map without bridge cells falls through to a ground point, so later code must
                // read the layer from the point and not from what was asked for.
                if (layer == RF_LAYER_BRIDGE && !bridgeCells.empty()) {
                    const int c = bridgeCells[gen() % bridgeCells.size()];
                    return rfCRoutePoint(float(c % side) + 0.5f, float(c / side) + 0.5f, layer);
                }
                return randomPoint(gen, side, RF_LAYER_GROUND);
            };
            const rfCRoutePoint from = pick(gen() % 4 == 0 ? RF_LAYER_BRIDGE : RF_LAYER_GROUND);
            const rfCRoutePoint to = pick(gen() % 4 == 0 ? RF_LAYER_BRIDGE : RF_LAYER_GROUND);
            const rfCQuadTreeNode* s = manager.getQuadTree()->getNode(from);
            const rfCQuadTreeNode* e = manager.getQuadTree()->getNode(to);
            if (s == e)
                continue;
            // Reference does not test the ground of the leaf it starts from, so a start in water
            // would still be given distances to its passable neighbours.
            if ((from.layer == RF_LAYER_GROUND && !passable(s->getData())) ||
                (to.layer == RF_LAYER_GROUND && !passable(e->getData())))
                continue;
            const Reference ref(s, from.layer);
            vehicle.setStartRoutePoint(from);
            vehicle.setEndRoutePoint(to);
            const bool ok = manager.findRoute(vehicle, abort, RF_FIND_SEARCH);
            SCOPED_TRACE(testing::Message() << "map " << map << " query " << q);
            // Refusals are compared too. A ground start on a bridge end, for example, has no step
            // out under the layer rules, so the search must find no route from it.
            ASSERT_EQ(ok, ref.reaches(e, to.layer));
            if (!ok)
                continue;
            const double expected = ref.to(e, to.layer);
            // The route carries its cost as a negative number, so the sign is turned before
            // comparing.
            const float cost = -vehicle.getCurrentRoute().getCost();
            // The tolerance is relative, with a floor: 0.002 for a cost of 20, and 0.0001 for
            // costs up to 1.
            EXPECT_NEAR(cost, expected, 1e-4 * std::max(1.0, expected));
            // The route itself walks linked leaves by the layer rules at that cost.
            const rfCRoute& r = vehicle.getCurrentRoute();
            double walked = 0.0;
            // The first and last points are left out. With 6 points the pairs checked are 1-2, 2-3
            // and 3-4.
            for (int i = 1; i + 2 < r.getNumPoints(); ++i) {
                const rfCRoutePoint p = r.getPoint(i), n = r.getPoint(i + 1);
                const rfCQuadTreeNode* a = manager.getQuadTree()->getNode(p);
                const rfCQuadTreeNode* b = manager.getQuadTree()->getNode(n);
                ASSERT_NE(a->getLinkTo(b), nullptr);
                ASSERT_EQ(arrival(a, b, p.layer), int(n.layer));
                walked += p.layer == 1 ? 1.0
                                       : std::hypot(double(b->getCentreX() - a->getCentreX()),
                                                    double(b->getCentreY() - a->getCentreY()));
                // Counts the steps up from the ground, which the layer rules allow only onto a
                // bridge end. A start already on the bridge layer adds nothing by itself.
                crossedBridges += n.layer == RF_LAYER_BRIDGE && p.layer == RF_LAYER_GROUND;
            }
            EXPECT_NEAR(walked, expected, 1e-4 * std::max(1.0, expected));
            ++compared;
            checkSmoothing(cells, side, map, q);
        }
    }
    EXPECT_GT(compared, 150);
    // Without this minimum the costs could agree on ground routes alone and leave the bridge rules
    // untested.
    EXPECT_GT(crossedBridges, 10);
    EXPECT_EQ(crossingRoutes, 0) << "of " << smoothedRoutes << " smoothed routes";
}

namespace {

// Entering a cell of the pattern costs 100001, any other 1.
std::vector<bool> g_dear;
// The cost callback receives only the two nodes, so the pattern and its side live in globals,
// which must be filled before the search runs.
int g_dearSide = 0;

float dearCells(rfCQuadTreeNode*, rfCQuadTreeNode* to) {
    // Looks up one cell by the leaf's position, which describes the whole leaf only while leaves
    // are single cells.
    return g_dear[size_t(to->getX() + uint32_t(g_dearSide) * to->getY())] ? 100001.0f : 1.0f;
}

} // namespace

TEST_F(SearchReferenceTest, WhenTheHeapFillsTheRouteFoundMayCostMoreThanTheCheapest) {
    // Every cell a leaf of its own; a fifth of them dear to enter. The search keeps thousands
    // of dear cells queued while it spreads over the cheap ones, until its 10,000 entries are
    // taken: cells reached then wait unqueued and come in later, dearer.
    const int side = 256;
    g_dearSide = side;
    g_dear.assign(size_t(side * side), false);
    std::mt19937 gen(5u);
    for (size_t i = 0; i < g_dear.size(); ++i)
        g_dear[i] = int(gen() % 100u) < 20;
    // These are the start and the goal; a dear goal would add the same 100001 to every route.
    g_dear.front() = g_dear.back() = false;
    std::vector<uint32_t> cells(size_t(side * side));
    // A chequerboard of two data values, so no two cells sharing a side are alike and none can
    // merge into a larger leaf. The extra bit is within kAllowed, so both kinds stay passable.
    for (int i = 0; i < side * side; ++i)
        cells[size_t(i)] = (i % side + i / side) % 2 ? kLand : kLand | 0x100;
    ASSERT_TRUE(manager.initMap(side, 0));
    manager.setAllAttributeData(cells.data());
    manager.setCostCallback(dearCells);
    vehicle.setStartRoutePoint(rfCRoutePoint(0.5f, 0.5f, RF_LAYER_GROUND));
    vehicle.setEndRoutePoint(rfCRoutePoint(side - 0.5f, side - 0.5f, RF_LAYER_GROUND));
    ASSERT_TRUE(manager.findRoute(vehicle, abort, RF_FIND_SEARCH));
    const rfCRoute& r = vehicle.getCurrentRoute();
    // Still a chain of linked cells, and its cost is what its steps cost.
    double walked = 0.0;
    for (int i = 1; i + 2 < r.getNumPoints(); ++i) {
        const rfCQuadTreeNode* a = manager.getQuadTree()->getNode(r.getPoint(i));
        const rfCQuadTreeNode* b = manager.getQuadTree()->getNode(r.getPoint(i + 1));
        ASSERT_NE(a->getLinkTo(b), nullptr);
        // The callback ignores its first argument, so null will do, and it only reads the second,
        // so casting const away changes nothing.
        walked += dearCells(nullptr, const_cast<rfCQuadTreeNode*>(b));
    }
    // The tolerance equals one cheap step, far too little to hide a dear cell left out of the
    // cost.
    EXPECT_NEAR(-r.getCost(), walked, 1.0);

    Graph g(size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[1] >= 0 && n[0] < side && n[1] < side) {
                    const size_t to = size_t(n[0] + side * n[1]);
                    // The weight belongs to the cell entered, so the two directions between a
                    // cheap and a dear cell differ: 100001 one way, 1 back. Each direction is
                    // added when the loop visits its source.
                    boost::add_edge(size_t(x + side * y), to, g_dear[to] ? 100001.0 : 1.0, g);
                }
        }
    std::vector<double> distance(size_t(side * side));
    boost::dijkstra_shortest_paths(g, size_t(0), boost::distance_map(distance.data()));
    // The last element is cell (255, 255), the goal; vertex 0 above is the start.
    const double cheapest = distance.back();
    // Entering a dear cell instead of a cheap one adds 100000, so the margin is half of that and a
    // detour of a few cheap steps does not meet it. A search that found the cheapest route would
    // fail here.
    EXPECT_GT(-r.getCost(), cheapest + 50000.0) << "cheapest " << cheapest;
    manager.setCostCallback(nullptr);
}
