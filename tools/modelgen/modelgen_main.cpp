// modelgen: writes the generated models (child scene scripts) and their database list into the
// stage, where the game's search paths look.
#include "mgrecipes.h"

#include "stagemain.h"

#include <cstdio>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: modelgen --out STAGE\nWrites under STAGE:\n");
    for (const MgRecipe& r : mgAllRecipes())
        std::fprintf(out, "  %s\n", r.file.c_str());
    std::fprintf(out, "  %s\n", mgDatabaseListFile());
}

} // namespace

int main(int argc, char** argv) {
    return runStageTool(argc, argv, "modelgen", usage, mgStageModels);
}
