// The performance counter and tick count on the monotonic clock.
#include "syscounter.h"

#include <ctime>

namespace sys {

namespace {

// One monotonic reading in nanoseconds feeds both clocks: the performance counter returns it
// whole, and the tick count divides it down to milliseconds.
constexpr int64_t kNanosecondsPerSecond = 1000000000;

bool monotonicNanoseconds(int64_t& ns) {
    timespec t{};
    if (::clock_gettime(CLOCK_MONOTONIC, &t) != 0)
        return false;
    ns = int64_t(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
    return true;
}

} // namespace

bool queryPerformanceFrequency(int64_t& countsPerSecond) {
    int64_t probe = 0;
    if (!monotonicNanoseconds(probe))
        return false;
    countsPerSecond = kNanosecondsPerSecond;
    return true;
}

bool queryPerformanceCounter(int64_t& count) {
    return monotonicNanoseconds(count);
}

uint32_t getTickCount() {
    int64_t ns = 0;
    monotonicNanoseconds(ns);
    // Keeps the low 32 bits: 4294967296 ms, about 49.7 days, reads as 0 again, and unsigned
    // differences stay right across that wrap.
    return uint32_t(uint64_t(ns / 1000000));
}

} // namespace sys
