// The CRC-32 of a buffer: the engine's oxCRC32 beside zlib's crc32 on the same bytes, for a few
// buffer sizes. Compare the pairs' bytes_per_second in one run; both give the same value.
#include "oxfile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const std::vector<unsigned char>& bytes() {
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> v(size_t(1) << 20);
        uint32_t x = 12345;
        for (unsigned char& b : v) {
            x = x * 1103515245u + 12345u;
            b = static_cast<unsigned char>(x >> 16);
        }
        return v;
    }();
    return data;
}

void BM_BufferCrcEngine(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const unsigned char* p = bytes().data();
    if (oxCRC32(0, p, n) != uint32_t(crc32(0, p, uInt(n))))
        state.SkipWithError("the values differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(oxCRC32(0, p, n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_BufferCrcZlib(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const unsigned char* p = bytes().data();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, p, uInt(n)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

} // namespace

BENCHMARK(BM_BufferCrcEngine)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536)->Arg(1 << 20);
BENCHMARK(BM_BufferCrcZlib)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536)->Arg(1 << 20);
