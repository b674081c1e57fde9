// fxgen: makes the effect textures at build time and stages them where the game's search
// paths look (GfxData/Fx/oxTexture).
#include "fxtextures.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: fxgen --out STAGE\nWrites the effect textures into STAGE/%s:\n",
                 fxTextureFolder());
    for (const FxTexture& t : fxAllTextures())
        std::fprintf(out, "  %s (%d x %d)\n", t.name.c_str(), t.picture.width, t.picture.height);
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
            std::fprintf(stderr, "fxgen: unexpected argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (stage.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!fxStageTextures(stage, stdout, error)) {
        std::fprintf(stderr, "fxgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
