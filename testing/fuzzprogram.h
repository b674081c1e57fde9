// One fuzzing program for several fuzz targets: each target's entry points are compiled under
// names of their own (see jx_add_fuzz's PROGRAM), and the program runs the target named by the
// file it was started as (fuzz/<target>, a link to the program).
#pragma once

#include <cstddef>
#include <cstdint>

struct jxFuzzTarget {
    const char* name;
    int (*run)(const uint8_t* input, size_t size);
    // Null for a target without its own start.
    int (*start)(int* argc, char*** argv);
};

// Generated with the program: its targets.
extern const jxFuzzTarget jxFuzzTargets[];
extern const size_t jxFuzzTargetCount;
