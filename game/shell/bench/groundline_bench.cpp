// C3dEngine::buildGroundLine: the 50 terrain-following lines of a frame (patrol routes and the
// like) over a rolling 128 x 128 terrain with ridges and valleys, each line about a quarter of
// the map long. Absolute figures; run by hand from build/.
#include "oxmap.h"
#include "shell/c3dengine.h"
#include "shell/sceneaids.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kGrid = 128;
constexpr int kLinesPerFrame = 50;

struct Line {
    float x0, z0, x1, z1;
};

void BM_GroundLinesOfAFrame(benchmark::State& state) {
    C3dEngine engine;
    auto map = std::make_unique<oxCMap>();
    if (!map->setGridDim(kGrid, false)) {
        state.SkipWithError("the map could not be made");
        return;
    }
    // One generator with a fixed seed feeds the heights first and the line ends after them, so
    // repeated runs measure the same terrain and the same lines. An extra draw in between would
    // change the lines.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    // Heights sit on the corners of the cells, so both loops include kGrid itself: 129 x 129
    // values for 128 x 128 cells.
    for (int z = 0; z <= kGrid; ++z)
        for (int x = 0; x <= kGrid; ++x)
            map->setHeight(x, z,
                           6.0f + 4.0f * std::sin(float(x) * 0.11f) * std::cos(float(z) * 0.07f) +
                               2.0f * std::sin(float(x + z) * 0.31f) + noise(random));
    engine.map = map.get();
    engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kGrid;

    std::uniform_real_distribution<float> place(0.0f, float(kGrid));
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<Line> lines;
    for (int i = 0; i < kLinesPerFrame; ++i) {
        const float x = place(random), z = place(random), a = angle(random);
        // The start lies on the map but the end need not: from x = 120 at angle 0 the line ends at
        // x = 152, beyond the side of 128.
        lines.push_back({x, z, x + 32.0f * std::cos(a), z + 32.0f * std::sin(a)});
    }
    long points = 0;
    for (auto _ : state) {
        for (const Line& l : lines) {
            groundLine out;
            engine.buildGroundLine(out, l.x0, 0.0f, l.z0, l.x1, 0.0f, l.z1);
            points += out.count;
            // The caller owns the points array that buildGroundLine hands back, so freeing it is
            // part of the measured time.
            delete[] out.points;
        }
    }
    // The map is declared after the engine and so destroyed before it; without this the engine's
    // destructor would run with a dangling map pointer.
    engine.map = nullptr;
    state.counters["points/line"] = double(points) / double(state.iterations() * kLinesPerFrame);
    state.SetItemsProcessed(state.iterations() * kLinesPerFrame);
}
BENCHMARK(BM_GroundLinesOfAFrame)->Unit(benchmark::kMicrosecond);

} // namespace
