// Archive throughput: 100,000 small objects, each referring to an earlier one (shared
// references), written to memory and read back.
#include "poArchive.h"
#include "poDynCreate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures how fast the archive writes and reads a graph of small linked objects held in memory.
// makeGraph builds the input ahead of the timed loops; the write benchmark saves that one graph in
// each iteration, while the read benchmark saves it once and then makes fresh objects from the
// same bytes each time. Small can be read back only because a factory is registered under its
// name.
class Small : public poCPersistence {
  public:
    void serialize(poCArchive& ar, bool loading) override {
        // The first Small of an archive carries the class-wide value. The reader gets the same
        // answer at the same object, so both sides meet the value in the same place.
        if (ar._isFirstSerialize("Small"))
            ar.serialize(classWide, loading);
        ar.serialize(id, loading);
        ar.serialize(weight, loading);
        ar.serialize(alive, loading);
        // The graph gives an object only a target of lower index, which is already in the
        // archive's object table, so this stores a tag and a four-byte word and does not nest.
        ar.serialize(earlier, loading);
    }
    static int32_t classWide;
    int32_t id = 0;
    float weight = 0;
    bool alive = false;
    Small* earlier = nullptr;
};
int32_t Small::classWide = 0;

poNDynCreate::factory<Small> g_smallFactory("Small");

constexpr uint32_t kObjects = 100000;

std::vector<Small*> makeGraph() {
    std::vector<Small*> objects(kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
        objects[i] = new Small;
        objects[i]->id = int32_t(i);
        objects[i]->weight = float(i) * 0.5f;
        objects[i]->alive = i % 3 != 0;
        // Many objects share a few targets; all were written before.
        objects[i]->earlier = i == 0 ? nullptr : objects[(i * 7919u) % i];
    }
    return objects;
}

std::vector<unsigned char> writeGraph(std::vector<Small*>& objects) {
    poCArchive ar;
    ar.openMemory();
    ar.serialize(objects.data(), kObjects, false);
    ar.close();
    return ar.getBytes();
}

void deleteGraph(std::vector<Small*>& objects) {
    for (Small* s : objects)
        delete s;
}

void BM_WriteSmallObjects(benchmark::State& state) {
    std::vector<Small*> objects = makeGraph();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = writeGraph(objects);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["archive_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    deleteGraph(objects);
}
BENCHMARK(BM_WriteSmallObjects)->Unit(benchmark::kMillisecond);

void BM_ReadSmallObjects(benchmark::State& state) {
    std::vector<Small*> objects = makeGraph();
    const auto bytes = writeGraph(objects);
    deleteGraph(objects);
    for (auto _ : state) {
        std::vector<Small*> back(kObjects);
        poCArchive ar;
        ar.openMemory(bytes.data(), bytes.size());
        ar.serialize(back.data(), kObjects, true);
        if (!ar.close())
            state.SkipWithError(ar.getError());
        // Deleting the objects is kept out of the measured time; making them is part of it.
        state.PauseTiming();
        deleteGraph(back);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ReadSmallObjects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
