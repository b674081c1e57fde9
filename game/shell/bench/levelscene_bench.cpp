// The model cache and the terrain lines on the shipped skirmish level, through the real driver,
// offscreen, on the staged data: the level's preload of every model (absolute), 10,000 instances
// of a model made and freed by the cache against the database's own get and free (side by side,
// for their ratio), and a frame's 50 terrain-following lines (absolute). Run by hand from build/.
#include "oxdatabase.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "players/player.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/levelscene.h"
#include "shell/modelcache.h"
#include "shell/sceneaids.h"
#include "tests/support/playertable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kCycles = 10000;
// The heavy tank: a group of three objects among the generated models.
constexpr int kSlot = 10;

// The shipped level loaded once, every model of its table loaded.
C3dEngine* shippedLevel() {
    static C3dEngine* engine = []() -> C3dEngine* {
        if (!openBenchFrontEnd() || !oxLoadKeywords())
            return nullptr;
        gameType = 1;
        jxtest::localPlayerAt(1)->setTechLevel(99);
        the3dEngine->setGameSearchPaths();
        if (!the3dEngine->loadLevelScene("demo02.qlv.map", true))
            return nullptr;
        return the3dEngine;
    }();
    return engine;
}

void BM_PreloadModels(benchmark::State& state) {
    C3dEngine* engine = shippedLevel();
    if (!engine) {
        state.SkipWithError("the shipped level could not be loaded");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        engine->database.clear();
        for (int i = 0; i < C3dEngine::kModelSlots; ++i) {
            engine->modelIds[i] = 0;
            engine->parkingNodes[i] = nullptr;
        }
        state.ResumeTiming();
        engine->preloadModels();
    }
    state.counters["records"] = preloadRecordCount;
}
BENCHMARK(BM_PreloadModels)->Unit(benchmark::kMillisecond);

void BM_CreateAndFreeModel(benchmark::State& state) {
    C3dEngine* engine = shippedLevel();
    oxCNode* first =
        engine ? engine->createModel(0, 0, 0, kSlot, oxCColour(0, 0, 0, 255)) : nullptr;
    if (!first) {
        state.SkipWithError("the model cannot be made");
        return;
    }
    engine->freeModel(first, 0);
    for (auto _ : state)
        for (int i = 0; i < kCycles; ++i) {
            oxCNode* node =
                engine->createModel(float(i % 100), 0, 5, kSlot, oxCColour(0, 0, 0, 255));
            benchmark::DoNotOptimize(node);
            engine->freeModel(node, 0);
        }
    state.counters["cycles"] = kCycles;
}
BENCHMARK(BM_CreateAndFreeModel)->Unit(benchmark::kMillisecond);

void BM_DatabaseGetAndFree(benchmark::State& state) {
    C3dEngine* engine = shippedLevel();
    const int id = engine ? engine->modelIds[kSlot] : 0;
    if (!engine || id <= 0) {
        state.SkipWithError("the model is not in the database");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kCycles; ++i) {
            oxCNode* node = engine->database.getModel(id);
            benchmark::DoNotOptimize(node);
            engine->database.freeModel(node);
        }
    state.counters["cycles"] = kCycles;
}
BENCHMARK(BM_DatabaseGetAndFree)->Unit(benchmark::kMillisecond);

void BM_FiftyGroundLines(benchmark::State& state) {
    C3dEngine* engine = shippedLevel();
    if (!engine || !engine->map) {
        state.SkipWithError("the shipped level has no map");
        return;
    }
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> across(0.0f, engine->mapSide());
    float ends[50][4];
    for (auto& e : ends)
        for (float& v : e)
            v = across(random);
    size_t points = 0;
    for (auto _ : state)
        for (const auto& e : ends) {
            groundLine line;
            engine->buildGroundLine(line, e[0], 0, e[1], e[2], 0, e[3]);
            points += size_t(line.count);
            delete[] line.points;
        }
    state.counters["points/line"] =
        benchmark::Counter(double(points) / 50.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FiftyGroundLines)->Unit(benchmark::kMicrosecond);

} // namespace
