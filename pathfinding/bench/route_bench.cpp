// Route search and smoothing on a 256 x 256 maze-like map against Boost Graph's Dijkstra over
// the same (leaf, layer) graph; building the tree from a grid; single-cell changes.
#include "rfroutemanager.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr uint32_t kLand = 0x1, kWall = 0x10;

// A maze of corridors three cells wide between walls one cell thick, carved by a depth-first
// walk over 64 x 64 rooms: long winding routes, leaves of sizes 1 to 2 along the walls.
std::vector<uint32_t> mazeMap() {
    const int rooms = kSide / 4;
    std::vector<uint32_t> cells(size_t(kSide * kSide), kWall);
    auto open = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                cells[size_t(x + kSide * y)] = kLand;
    };
    std::mt19937 gen(2026u);
    std::vector<bool> seen(size_t(rooms * rooms), false);
    std::vector<int> stack{0};
    seen[0] = true;
    open(0, 0, 3, 3);
    while (!stack.empty()) {
        const int r = stack.back();
        const int rx = r % rooms, ry = r / rooms;
        int choices[4], n = 0;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int nx = rx + dx[d], ny = ry + dy[d];
            if (nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !seen[size_t(nx + rooms * ny)])
                choices[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int d = choices[gen() % uint32_t(n)];
        const int nx = rx + dx[d], ny = ry + dy[d];
        seen[size_t(nx + rooms * ny)] = true;
        open(nx * 4, ny * 4, 3, 3);
        // The doorway through the wall between the two rooms.
        open(std::min(rx, nx) * 4 + (dx[d] ? 3 : 0), std::min(ry, ny) * 4 + (dy[d] ? 3 : 0),
             dx[d] ? 1 : 3, dy[d] ? 1 : 3);
        stack.push_back(nx + rooms * ny);
    }
    return cells;
}

const std::vector<uint32_t>& maze() {
    static const std::vector<uint32_t> cells = mazeMap();
    return cells;
}

bool passable(uint32_t word) {
    return (word & kWall) == 0;
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

// The (leaf, layer) graph of the current tree for a ground vehicle that may not enter walls:
// the maze has no bridges, so only ground-layer vertices have edges.
std::vector<const rfCQuadTreeNode*> currentLeaves() {
    std::vector<const rfCQuadTreeNode*> leaves;
    for (int i = 0; i < rfCQuadTreeNode::getNumNodes(); ++i)
        if (!rfCQuadTreeNode::getNode(i)->isSplit())
            leaves.push_back(rfCQuadTreeNode::getNode(i));
    return leaves;
}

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

struct Fixture {
    rfCRouteManager manager;
    rfCVehicle vehicle;
    volatile bool abort = false;

    Fixture() {
        manager.initMap(kSide, kLand);
        manager.setAllAttributeData(maze().data());
        vehicle.setAllowedBitmask(~kWall);
        vehicle.setStartRoutePoint(rfCRoutePoint(1.5f, 1.5f, RF_LAYER_GROUND));
        vehicle.setEndRoutePoint(rfCRoutePoint(kSide - 2.5f, kSide - 2.5f, RF_LAYER_GROUND));
    }
};

void BM_FindRouteAndSmooth(benchmark::State& state) {
    Fixture f;
    float cost = 0.0f;
    int points = 0;
    for (auto _ : state) {
        if (!f.manager.findRoute(f.vehicle, f.abort, RF_FIND_SEARCH)) {
            state.SkipWithError("no route through the maze");
            return;
        }
        cost = -f.vehicle.getCurrentRoute().getCost();
        points = f.vehicle.getCurrentRoute().getNumPoints();
        f.manager.smooth(f.vehicle.getCurrentRoute(), f.vehicle.getSmoothing(), false);
    }
    state.counters["cost"] = cost;
    state.counters["leaves"] = double(rfCQuadTreeNode::getNumNodes());
    state.counters["points"] = points;
    state.counters["smoothed"] = f.vehicle.getCurrentRoute().getNumPoints();
}
BENCHMARK(BM_FindRouteAndSmooth)->Unit(benchmark::kMillisecond);

// The search alone, to tell its share from smoothing's.
void BM_FindRouteOnly(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.manager.findRoute(f.vehicle, f.abort, RF_FIND_SEARCH));
}
BENCHMARK(BM_FindRouteOnly)->Unit(benchmark::kMillisecond);

void BM_BoostDijkstraSameGraph(benchmark::State& state) {
    Fixture f;
    if (!f.manager.findRoute(f.vehicle, f.abort, RF_FIND_SEARCH)) {
        state.SkipWithError("no route through the maze");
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
BENCHMARK(BM_BoostDijkstraSameGraph)->Unit(benchmark::kMillisecond);

void BM_FillTree(benchmark::State& state) {
    rfCQuadTree tree(kSide, 0);
    for (auto _ : state)
        tree.fillTree(maze().data());
    state.counters["nodes"] = double(rfCQuadTreeNode::getNumNodes());
    state.counters["links"] = double(rfCGraphLink::getNumLinks());
}
BENCHMARK(BM_FillTree)->Unit(benchmark::kMillisecond);

void BM_Modify10000Cells(benchmark::State& state) {
    rfCQuadTree tree(kSide, 0);
    std::mt19937 gen(7u);
    for (auto _ : state) {
        state.PauseTiming();
        tree.fillTree(maze().data());
        state.ResumeTiming();
        // Walls raised and removed at random cells: splits, and merges when a cell is put back.
        for (int i = 0; i < 10000; ++i) {
            const int x = int(gen() % kSide), y = int(gen() % kSide);
            tree.modify(x, y, gen() % 2 ? kWall : kLand, 0);
        }
    }
    state.counters["nodes"] = double(rfCQuadTreeNode::getNumNodes());
}
BENCHMARK(BM_Modify10000Cells)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
