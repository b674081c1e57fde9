// sndgen: synthesises the game's sound files at build time and stages them where the game's
// sound folders look (sfx/..., WorldData/demo/...).
#include "sgsounds.h"

#include "stagemain.h"

#include <cstdio>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: sndgen --out STAGE\nWrites the game's %zu sound files into STAGE.\n",
                 sgAllFiles().size());
}

} // namespace

int main(int argc, char** argv) {
    return runStageTool(argc, argv, "sndgen", usage, sgStageSounds);
}
