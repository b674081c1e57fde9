// libFuzzer's entry points of a program of several fuzz targets: the target is the one named by
// the last component of the path the program was started as.
#include "fuzzprogram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const jxFuzzTarget* chosen = nullptr;

const jxFuzzTarget* targetNamed(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    for (size_t i = 0; i < jxFuzzTargetCount; ++i) {
        if (std::strcmp(jxFuzzTargets[i].name, name) == 0)
            return &jxFuzzTargets[i];
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    chosen = *argc > 0 ? targetNamed((*argv)[0]) : nullptr;
    if (!chosen) {
        std::fprintf(stderr, "%s: start this program as one of its fuzz targets (a link to it):\n",
                     *argc > 0 ? (*argv)[0] : "fuzz program");
        for (size_t i = 0; i < jxFuzzTargetCount; ++i)
            std::fprintf(stderr, "  %s\n", jxFuzzTargets[i].name);
        std::exit(2);
    }
    return chosen->start ? chosen->start(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    return chosen->run(input, size);
}
