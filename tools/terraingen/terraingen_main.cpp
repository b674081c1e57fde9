// terraingen: makes the game's first terrain at build time: its map script, height and colour
// images, and the textures the map uses, staged where the game's search paths look.
#include "tgstage.h"

#include "stagemain.h"

#include <cstdio>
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
    return runStageTool(argc, argv, "terraingen", usage, tgStageTerrain);
}
