// CPU clocks of the audio benchmarks: the calling thread's, and the children's (a tool run with
// std::system), so that a busy machine disturbs the figures less.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <string>

inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double childSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The tool's own CPU time for one command, as the iteration's time.
inline bool timeChild(benchmark::State& state, const std::string& command) {
    const double before = childSeconds();
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError(("failed: " + command).c_str());
        return false;
    }
    state.SetIterationTime(childSeconds() - before);
    return true;
}
