// Benchmark of the name table as a scene's nodes come and go: n names added, then each found
// and removed in turn, for distinct names and for one name shared by all (each removal once
// moved every later entry, which made the whole pass quadratic).
#include "oxnametable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void removeInTurn(benchmark::State& state, bool same) {
    const int n = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(same ? "unnamed" : "node" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming(); // filling and destroying the table are not timed
        auto t = std::make_unique<oxCNameTable>();
        for (const std::string& name : names)
            t->add(name.c_str());
        state.ResumeTiming();
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(t->find(name.c_str()));
            t->remove(name.c_str());
        }
        state.PauseTiming();
        if (t->getCount() != 0)
            state.SkipWithError("names left in the table");
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RemoveDistinctNames(benchmark::State& state) {
    removeInTurn(state, false);
}
void BM_RemoveOneSharedName(benchmark::State& state) {
    removeInTurn(state, true);
}

BENCHMARK(BM_RemoveDistinctNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveOneSharedName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
