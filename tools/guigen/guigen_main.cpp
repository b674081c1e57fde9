// guigen: makes the GUI bitmap archives ("images.jx", "fimages.jx", "limages.jx"), the loading and
// splash pictures and the shared GUI textures ("panel.tga" and the others) at build time and
// stages them where the game's search paths look (GfxData/Gui/Images,
// GfxData/Gui/newpanel/textures).
#include "ggbitmaps.h"
#include "ggpictures.h"
#include "ggtextures.h"

#include "stagemain.h"

#include <cstdio>

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: guigen --out STAGE\n"
                 "Writes the GUI bitmap archives images.jx, fimages.jx and limages.jx and the "
                 "loading and splash pictures into STAGE/%s and the shared GUI textures into "
                 "STAGE/%s.\n",
                 ggArchiveFolder(), ggTextureFolder());
}

bool stageAll(const std::string& stage, FILE* progress, std::string& error) {
    return ggStageArchives(stage, progress, error) && ggStagePictures(stage, progress, error) &&
           ggStageTextures(stage, progress, error);
}

} // namespace

int main(int argc, char** argv) {
    return runStageTool(argc, argv, "guigen", usage, stageAll);
}
