// guigen: makes the GUI bitmap archives ("images.jx", "fimages.jx", "limages.jx") at build time
// and stages them where the game's search paths look (GfxData/Gui/Images).
#include "ggbitmaps.h"

#include "stagemain.h"

#include <cstdio>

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
    return runStageTool(argc, argv, "guigen", usage, ggStageArchives);
}
