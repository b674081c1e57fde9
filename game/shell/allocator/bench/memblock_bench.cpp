// A million allocate/release pairs through the tracking allocator against glibc's malloc and
// free, side by side in one run (compare the CPU times). Sizes cycle through 8..264 bytes.
#include "shell/allocator/memblock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kPairs = 1000000;

size_t sizeOf(int i) {
    return size_t(8 + (i * 37) % 257);
}

void BM_TrackingNewDelete(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            void* p = ::operator new(sizeOf(i));
            benchmark::DoNotOptimize(p);
            ::operator delete(p);
        }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_TrackingNewDelete)->Unit(benchmark::kMillisecond);

void BM_GlibcMallocFree(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            void* p = std::malloc(sizeOf(i));
            benchmark::DoNotOptimize(p);
            std::free(p);
        }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_GlibcMallocFree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
