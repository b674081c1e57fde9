// guigen: makes the GUI bitmap archives ("images.jx", "fimages.jx", "limages.jx") at build time
// and stages them where the game's search paths look (GfxData/Gui/Images).
#include "ggbitmaps.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: guigen --out STAGE\n"
                 "Writes the GUI bitmap archives images.jx, fimages.jx and limages.jx into "
                 "STAGE/%s.\n",
                 ggArchiveFolder());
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
            std::fprintf(stderr, "guigen: unexpected argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (stage.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!ggStageArchives(stage, stdout, error)) {
        std::fprintf(stderr, "guigen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
