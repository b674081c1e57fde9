// modelgen: writes the generated models (child scene scripts) and their database list into the
// stage, where the game's search paths look.
#include "mgrecipes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: modelgen --out STAGE\nWrites under STAGE:\n");
    for (const MgRecipe& r : mgAllRecipes())
        std::fprintf(out, "  %s\n", r.file.c_str());
    std::fprintf(out, "  %s\n", mgDatabaseListFile());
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
            std::fprintf(stderr, "modelgen: unexpected argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (stage.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!mgStageModels(stage, stdout, error)) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
