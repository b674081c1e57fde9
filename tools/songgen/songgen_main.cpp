// songgen: synthesises the game's songs at build time and stages them where the music looks
// (sfx/menu, sfx/desert, sfx/win, sfx/lose).
#include "sngsongs.h"

#include "stagemain.h"

#include <cstdio>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: songgen --out STAGE\nWrites the game's %zu songs into STAGE.\n",
                 sngAllSongs().size());
}

} // namespace

int main(int argc, char** argv) {
    return runStageTool(argc, argv, "songgen", usage, sngStageSongs);
}
