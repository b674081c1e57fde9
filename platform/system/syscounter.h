// The performance counter and the millisecond tick count: the clocks that stopwatches read.
// Both are monotonic: they never step back when the wall clock is set.
#pragma once

#include <cstdint>

namespace sys {

// Counts per second of the performance counter; false when there is none.
bool queryPerformanceFrequency(int64_t& countsPerSecond);
// The counter's current count; false when there is none.
bool queryPerformanceCounter(int64_t& count);
// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t getTickCount();

} // namespace sys
