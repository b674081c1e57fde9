// terraingen: makes the game's first terrain at build time: its map script, height and colour
// images, and the textures the map uses, staged where the game's search paths look.
#include "tgstage.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: terraingen --out STAGE\n"
                 "Writes a 128 x 128 terrain (hills, a flooded basin, a plateau, every terrain\n"
                 "type, second-layer blends) into STAGE:\n");
    for (const std::string& f : tgStagedFiles())
        std::fprintf(out, "  %s\n", f.c_str());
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
            std::fprintf(stderr, "terraingen: unexpected argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (stage.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!tgStageTerrain(stage, stdout, error)) {
        std::fprintf(stderr, "terraingen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
