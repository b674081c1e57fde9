// Benchmarks of the terrain's preprocessing: a full preprocessing with the relighting of every
// point at grids of 256 and 512, and, after one point edit, the sector pass side by side with a
// full preprocessing of the same map. No render context: the passes need none.
#include "oxlight.h"
#include "oxmap.h"
#include "oxscene.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A scene with a map of rolling hills, a basin of water and one directional terrain light.
struct HillScene {
    oxCScene scene;
    oxCMap* map = new oxCMap;

    explicit HillScene(int n) {
        scene.addChild(map);
        map->setGridDim(n, false);
        map->setHeightScale(0.1f);
        for (int z = 0; z <= n; ++z) {
            for (int x = 0; x <= n; ++x) {
                const float u = float(x) / float(n) * 6.2831853f;
                const float v = float(z) / float(n) * 6.2831853f;
                const float h = 100.0f + 60.0f * std::sin(u * 3.0f) * std::cos(v * 2.0f) +
                                40.0f * std::sin(v * 5.0f + u);
                map->setPointHeight(x, z, int(h));
                map->setPointWater(x, z, false);
            }
        }
        map->setWaterHeight(70);
        map->addWater(n / 2, n / 2);
        auto* sun = new oxCLight;
        sun->setType(OX_LIGHT_DIRECTIONAL);
        sun->setFlag(OX_LIGHT_MAP);
        sun->setRotation(oxCVector3d(60.0f, 30.0f, 0.0f), OX_TRANSFORM_SET);
        scene.addChild(sun);
        sun->update();
        map->preprocess();
    }

    // Full preprocessing, then the frame's relight rule, which relights every point after it.
    void preprocessAndLight() {
        map->preprocess();
        scene.createLightList();
        map->checkLighting();
        scene.destroyLightList();
    }
};

void BM_PreprocessAndLight(benchmark::State& state) {
    HillScene s(int(state.range(0)));
    for (auto _ : state) {
        s.preprocessAndLight();
        benchmark::DoNotOptimize(s.map->getPoint(1, 1).litColour);
    }
    state.SetLabel("N = " + std::to_string(state.range(0)));
}
BENCHMARK(BM_PreprocessAndLight)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// One point raised and lowered in turn, so that every iteration has an edit to take in.
void editOnePoint(oxCMap& map, int64_t iteration) {
    const int n = map.getGridDim();
    map.setPointHeight(n / 3, n / 5, (iteration & 1) ? 150 : 40);
}

void BM_AfterOneEdit_SectorPass(benchmark::State& state) {
    HillScene s(int(state.range(0)));
    s.preprocessAndLight();
    int64_t i = 0;
    for (auto _ : state) {
        editOnePoint(*s.map, i++);
        s.map->update(); // the frame's update: light lists and the sector pass
        benchmark::DoNotOptimize(s.map->getd2(s.map->getGridDim() / 2, s.map->getGridDim() / 2));
    }
}
BENCHMARK(BM_AfterOneEdit_SectorPass)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_AfterOneEdit_FullPreprocess(benchmark::State& state) {
    HillScene s(int(state.range(0)));
    s.preprocessAndLight();
    int64_t i = 0;
    for (auto _ : state) {
        editOnePoint(*s.map, i++);
        s.map->preprocess();
        benchmark::DoNotOptimize(s.map->getd2(s.map->getGridDim() / 2, s.map->getGridDim() / 2));
    }
}
BENCHMARK(BM_AfterOneEdit_FullPreprocess)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace
