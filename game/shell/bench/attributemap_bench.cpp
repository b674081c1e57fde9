// The level attribute map built as a level load builds it: buildFromTerrain then buildZones on a
// 256 x 256 terrain of hills, steep ridges and lakes (no staged data needed). Each half is also
// measured alone. Absolute figures; run by hand from build/ (jxg_shell_bench, whose main is the
// overlay benchmark's).
#include "oxmap.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kSide = 256;
constexpr float kWaterLevel = 14.0f;

// The terrain, made once.
C3dEngine& terrain() {
    // Both objects are static because the3dEngine and engine.map keep plain pointers to them
    // between benchmarks.
    static C3dEngine engine;
    static std::unique_ptr<oxCMap> map;
    if (!map) {
        map = std::make_unique<oxCMap>();
        map->setGridDim(kSide, false);
        map->setHeightScale(0.25f);
        // Heights belong to the corners of cells, so a side of 256 cells needs 257 points, hence
        // the <=.
        for (int z = 0; z <= kSide; ++z) {
            for (int x = 0; x <= kSide; ++x) {
                const float fx = float(x), fz = float(z);
                // The waves keep the height between 2 and 38 around a mean of 20, so the dips
                // below 14 become lakes.
                const float h = 20.0f + 12.0f * std::sin(fx * 0.05f) * std::cos(fz * 0.04f) +
                                6.0f * std::sin((fx + fz) * 0.13f);
                map->setHeight(x, z, h);
                map->setPointWater(x, z, h < kWaterLevel);
            }
        }
        engine.map = map.get();
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        engine.mapScale = oxCVector3d(1.0f, 1.0f, 1.0f);
        engine.waterHeight = kWaterLevel;
    }
    // Set on each call, because the builds read the engine and the play area from these globals.
    the3dEngine = &engine;
    attributeMap::playArea = oxCBox2d(4, 4, 252, 252);
    return engine;
}

// Runs after the timed loop and reads the map the last build left. Equal counters show that two
// runs worked on the same terrain.
void report(benchmark::State& state) {
    int blocked = 0, water = 0;
    for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x) {
            const uint32_t word = attributeMap::getCell(x, z);
            blocked += (word & attributeMap::kBlocked) ? 1 : 0;
            water += (word & attributeMap::kWater) ? 1 : 0;
        }
    }
    state.counters["zones"] = attributeMap::zoneCount;
    state.counters["blocked"] = blocked;
    state.counters["water"] = water;
}

void BM_BuildFromTerrainAndZones(benchmark::State& state) {
    terrain();
    for (auto _ : state) {
        if (!attributeMap::buildFromTerrain()) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("the map was refused");
            break;
        }
        attributeMap::buildZones();
        benchmark::DoNotOptimize(attributeMap::zoneCount);
    }
    report(state);
}
BENCHMARK(BM_BuildFromTerrainAndZones)->Unit(benchmark::kMillisecond);

void BM_BuildFromTerrain(benchmark::State& state) {
    terrain();
    for (auto _ : state)
        benchmark::DoNotOptimize(attributeMap::buildFromTerrain());
    // Outside the timed loop; it only gives report a zone count that belongs to this map.
    attributeMap::buildZones();
    report(state);
}
BENCHMARK(BM_BuildFromTerrain)->Unit(benchmark::kMillisecond);

void BM_BuildZones(benchmark::State& state) {
    terrain();
    // Untimed. One build is enough, since buildZones reads the cells without changing them and
    // each pass repeats the same work.
    attributeMap::buildFromTerrain();
    for (auto _ : state) {
        attributeMap::buildZones();
        benchmark::DoNotOptimize(attributeMap::zoneCount);
    }
    report(state);
}
BENCHMARK(BM_BuildZones)->Unit(benchmark::kMillisecond);

} // namespace
