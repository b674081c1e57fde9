// sndgen: synthesises the game's sound files at build time and stages them where the game's
// sound folders look (sfx/..., WorldData/demo/...).
#include "sgsounds.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: sndgen --out STAGE\nWrites the game's %zu sound files into STAGE.\n",
                 sgAllFiles().size());
}

} // namespace

int main(int argc, char** argv) {
    std::string stage;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            stage = argv[++i];
        } else {
            std::fprintf(stderr, "sndgen: unexpected argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (stage.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!sgStageSounds(stage, stdout, error)) {
        std::fprintf(stderr, "sndgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
