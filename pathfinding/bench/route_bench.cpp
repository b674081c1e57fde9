// Route search and smoothing on 256 x 256 maps of three kinds (a maze, open land with 2 % and
// with 20 % of the cells walled as pillars) against Boost Graph's Dijkstra over the same
// (leaf, layer) graph; the first search after a map change; building the tree from a grid;
// single-cell changes.
#include "../tests/waysmithmaps.h"
#include "rfroutemanager.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace waysmithmaps;

constexpr int kSide = 256;

enum MapKind { kMaze, kPillars2, kPillars20 };

const std::vector<uint32_t>& mapOf(MapKind kind) {
    static const std::vector<uint32_t> maps[] = {
        mazeMap(kSide, 2026u),
        pillarMap(kSide, 20, 2026u),
        pillarMap(kSide, 200, 2026u),
    };
    return maps[kind];
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

std::vector<const rfCQuadTreeNode*> currentLeaves() {
    std::vector<const rfCQuadTreeNode*> leaves;
    for (int i = 0; i < rfCQuadTreeNode::getNumNodes(); ++i)
        if (!rfCQuadTreeNode::getNode(i)->isSplit())
            leaves.push_back(rfCQuadTreeNode::getNode(i));
    return leaves;
}

// The (leaf, layer) graph of the current tree for a ground vehicle that may not enter walls:
// the maps have no bridges, so only ground-layer vertices have edges.
struct LeafGraph {
    std::vector<const rfCQuadTreeNode*> leaves = currentLeaves();
    std::map<const rfCQuadTreeNode*, size_t> index;
    Graph graph{leaves.size() * 2};

    LeafGraph() {
        for (size_t i = 0; i < leaves.size(); ++i)
            index[leaves[i]] = i;
        for (const rfCQuadTreeNode* n : leaves)
            for (int i = 0; i < n->getNumLinks(); ++i) {
                const rfCQuadTreeNode* m = n->getLink(i)->getDest();
                if (!passable(m->getData()))
                    continue;
                const float dx = m->getCentreX() - n->getCentreX();
                const float dy = m->getCentreY() - n->getCentreY();
                boost::add_edge(index[n] * 2, index[m] * 2, std::sqrt(dx * dx + dy * dy), graph);
            }
    }
};

// From one corner room to the opposite one.
struct Fixture {
    rfCRouteManager manager;
    rfCVehicle vehicle;
    volatile bool abort = false;

    explicit Fixture(MapKind kind) {
        manager.initMap(kSide, kLand);
        manager.setAllAttributeData(mapOf(kind).data());
        vehicle.setAllowedBitmask(kAllowed);
        vehicle.setStartRoutePoint(rfCRoutePoint(1.5f, 1.5f, RF_LAYER_GROUND));
        vehicle.setEndRoutePoint(rfCRoutePoint(kSide - 2.5f, kSide - 2.5f, RF_LAYER_GROUND));
    }
    bool find() { return manager.findRoute(vehicle, abort, RF_FIND_SEARCH); }
    void smooth() { manager.smooth(vehicle.getCurrentRoute(), vehicle.getSmoothing(), false); }
};

void BM_FindRouteAndSmooth(benchmark::State& state, MapKind kind) {
    Fixture f(kind);
    float cost = 0.0f;
    int points = 0;
    for (auto _ : state) {
        if (!f.find()) {
            state.SkipWithError("no route");
            return;
        }
        cost = -f.vehicle.getCurrentRoute().getCost();
        points = f.vehicle.getCurrentRoute().getNumPoints();
        f.smooth();
    }
    state.counters["cost"] = cost;
    state.counters["leaves"] = double(currentLeaves().size());
    state.counters["points"] = points;
    state.counters["smoothed"] = f.vehicle.getCurrentRoute().getNumPoints();
}
BENCHMARK_CAPTURE(BM_FindRouteAndSmooth, maze, kMaze)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRouteAndSmooth, pillars2, kPillars2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRouteAndSmooth, pillars20, kPillars20)->Unit(benchmark::kMillisecond);

// The search alone, to tell its share from smoothing's.
void BM_FindRouteOnly(benchmark::State& state, MapKind kind) {
    Fixture f(kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.find());
}
BENCHMARK_CAPTURE(BM_FindRouteOnly, maze, kMaze)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRouteOnly, pillars2, kPillars2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRouteOnly, pillars20, kPillars20)->Unit(benchmark::kMillisecond);

void BM_BoostDijkstraSameGraph(benchmark::State& state, MapKind kind) {
    Fixture f(kind);
    if (!f.find()) {
        state.SkipWithError("no route");
        return;
    }
    const float ours = -f.vehicle.getCurrentRoute().getCost();
    // The export into Boost's graph is not timed.
    LeafGraph g;
    const size_t source =
        g.index.at(f.manager.getQuadTree()->getNode(f.vehicle.getStartRoutePoint())) * 2;
    const size_t target =
        g.index.at(f.manager.getQuadTree()->getNode(f.vehicle.getEndRoutePoint())) * 2;
    std::vector<float> distance(boost::num_vertices(g.graph));
    for (auto _ : state) {
        boost::dijkstra_shortest_paths(g.graph, source, boost::distance_map(distance.data()));
        benchmark::DoNotOptimize(distance.data());
    }
    if (std::fabs(distance[target] - ours) > 1e-3f * ours)
        state.SkipWithError("the costs differ");
    state.counters["cost"] = distance[target];
}
BENCHMARK_CAPTURE(BM_BoostDijkstraSameGraph, maze, kMaze)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoostDijkstraSameGraph, pillars2, kPillars2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoostDijkstraSameGraph, pillars20, kPillars20)->Unit(benchmark::kMillisecond);

// A wall cell raised or taken away in the middle of the map, splitting leaves or merging
// them back, then the route searched and smoothed: what a search costs right after the map's
// shape changed.
void BM_FindRouteAndSmoothAfterAChange(benchmark::State& state, MapKind kind) {
    Fixture f(kind);
    bool wall = false;
    for (auto _ : state) {
        wall = !wall;
        f.manager.setAttributeData(kSide / 2 + 1, kSide / 2 + 1, wall ? kWall : kLand, 0);
        if (!f.find()) {
            state.SkipWithError("no route");
            return;
        }
        f.smooth();
    }
}
BENCHMARK_CAPTURE(BM_FindRouteAndSmoothAfterAChange, maze, kMaze)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRouteAndSmoothAfterAChange, pillars2, kPillars2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRouteAndSmoothAfterAChange, pillars20, kPillars20)
    ->Unit(benchmark::kMillisecond);

void BM_FillTree(benchmark::State& state, MapKind kind) {
    rfCQuadTree tree(kSide, 0);
    for (auto _ : state)
        tree.fillTree(mapOf(kind).data());
    state.counters["nodes"] = double(rfCQuadTreeNode::getNumNodes());
    state.counters["links"] = double(rfCGraphLink::getNumLinks());
}
BENCHMARK_CAPTURE(BM_FillTree, maze, kMaze)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillTree, pillars20, kPillars20)->Unit(benchmark::kMillisecond);

void BM_Modify10000Cells(benchmark::State& state, MapKind kind) {
    rfCQuadTree tree(kSide, 0);
    std::mt19937 gen(7u);
    for (auto _ : state) {
        state.PauseTiming();
        tree.fillTree(mapOf(kind).data());
        state.ResumeTiming();
        // Walls raised and removed at random cells: splits, and merges when a cell is put back.
        for (int i = 0; i < 10000; ++i) {
            const int x = int(gen() % kSide), y = int(gen() % kSide);
            tree.modify(x, y, gen() % 2 ? kWall : kLand, 0);
        }
    }
    state.counters["nodes"] = double(rfCQuadTreeNode::getNumNodes());
}
BENCHMARK_CAPTURE(BM_Modify10000Cells, maze, kMaze)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Modify10000Cells, pillars20, kPillars20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
