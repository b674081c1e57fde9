// Radius queries of the object grid against a linear scan of the same objects: 2,000 objects
// filed over a 256-unit level, 10,000 queries of radius 20 a run, both answering the same set.
#include "world/gameobject.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

class benchObject : public game_object {
  public:
    // The position and the grid entry are filled in here because the fixture hands the object
    // straight to map.add.
    benchObject(float x, float z) {
        objType = 80;
        position = objpos(x, 0.0f, z);
        mapEntry.object = this;
        mapEntry.category = OBJMAP_GAME_OBJECT;
    }
    int executeOrder() override { return 0; }
};

constexpr int kObjects = 2000;
constexpr int kQueries = 10000;
constexpr float kRadius = 20.0f;

// Members are destroyed in reverse order, so the objects go while the map they are filed in still
// stands.
struct fixture {
    fixture() : map(16, 256.0f) {
        std::mt19937 draw(7);
        std::uniform_real_distribution<float> at(0.0f, 256.0f);
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(std::make_unique<benchObject>(at(draw), at(draw)));
            map.add(objects.back().get());
        }
        for (int i = 0; i < kQueries; ++i)
            centres.emplace_back(at(draw), 0.0f, at(draw));
    }
    ObjectMap map;
    std::vector<std::unique_ptr<benchObject>> objects;
    std::vector<objpos> centres;
};

// Built once, on the first call and before the timed loop, then kept until the program exits; both
// benchmarks thus read the same objects and centres.
fixture& shared() {
    static fixture f;
    return f;
}

void BM_GridRadiusQueries(benchmark::State& state) {
    fixture& f = shared();
    long found = 0;
    for (auto _ : state) {
        for (const objpos& c : f.centres) {
            // The map itself holds the running query: begin sets it up, and each nextInRadius call
            // steps it until it returns false, so queries run one after another.
            f.map.beginRadiusQuery(c, kRadius, OBJMAP_ALL);
            float d;
            while (f.map.nextInRadius(&d))
                ++found;
        }
    }
    benchmark::DoNotOptimize(found);
    // The count adds up over all iterations, so dividing gives the hits of one run, comparable
    // with the other benchmark's counter.
    state.counters["found/run"] = double(found) / double(state.iterations());
}

void BM_LinearRadiusScan(benchmark::State& state) {
    fixture& f = shared();
    long found = 0;
    // Comparing squares spares a root per pair: 20 gives 400, and an object exactly 20 away
    // counts. One run makes 10,000 x 2,000 = 20 million tests.
    const float r2 = kRadius * kRadius;
    for (auto _ : state) {
        for (const objpos& c : f.centres)
            for (const auto& o : f.objects)
                if (c.distanceSquaredXZ(o->updatePosition()) <= r2)
                    ++found;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found/run"] = double(found) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_GridRadiusQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearRadiusScan)->Unit(benchmark::kMillisecond);
