// fxgen: makes the effect textures at build time and stages them where the game's search
// paths look (GfxData/Fx/oxTexture).
#include "fxtextures.h"

#include "stagemain.h"

#include <cstdio>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: fxgen --out STAGE\nWrites the effect textures into STAGE/%s:\n",
                 fxTextureFolder());
    for (const FxTexture& t : fxAllTextures())
        std::fprintf(out, "  %s (%d x %d)\n", t.name.c_str(), t.picture.width, t.picture.height);
}

} // namespace

int main(int argc, char** argv) {
    return runStageTool(argc, argv, "fxgen", usage, fxStageTextures);
}
