// Gathers the model families' recipes and writes the models into the stage.
#include "mgrecipes.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace {

void append(std::vector<MgRecipe>& all, const std::vector<MgRecipe>& family) {
    all.insert(all.end(), family.begin(), family.end());
}

// Only '/' counts as a separator, as recipe paths use it: "GfxData/Common/oxModels/tree.oxs" gives
// "tree.oxs", and a path without a slash comes back whole.
std::string baseName(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Makes the missing parent folders and replaces a file already there; error is set only when the
// result is false.
bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The test is on ec because create_directories also returns false when the folder already
    // exists.
    if (ec) {
        error = "cannot make " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Binary mode keeps each "\n" as it is on Windows too, so the output has the same bytes on
    // every platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested next.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

// The order of the appends sets both the order of writing and the order of entries in the full
// database list.
std::vector<MgRecipe> mgAllRecipes() {
    std::vector<MgRecipe> all;
    // Each family appends its own list here, one line a family.
    append(all, mgBuildingRecipes());
    append(all, mgVehicleRecipes());
    append(all, mgBridgeRecipes());
    append(all, mgMotionRecipes());
    append(all, mgAnimatedRecipes());
    append(all, mgParticleRecipes());
    append(all, mgPreloadRecipes());
    append(all, mgSceneryRecipes());
    return all;
}

const char* mgDatabaseListFile() {
    return "WorldData/User/current/level01.qlv.dbs";
}

const char* mgSkirmishDatabaseListFile() {
    return "WorldData/User/demo02.qlv.dbs";
}

std::string mgDatabaseList(const std::vector<MgRecipe>& recipes) {
    std::string out = "database (\n";
    for (const MgRecipe& r : recipes)
        out += "\tmodel(\"" + baseName(r.file) + "\",1)\n";
    return out + "\t)\n";
}

// Stops at the first failure and leaves the models written so far in the stage; the lists come
// last, once every model is written.
bool mgStageModels(const std::string& stage, FILE* progress, std::string& error) {
    const std::vector<MgRecipe> recipes = mgAllRecipes();
    std::set<std::string> names;
    for (const MgRecipe& r : recipes) {
        // The database finds models by file name alone, whatever their folder.
        if (!names.insert(baseName(r.file)).second) {
            error = "two models are named " + baseName(r.file);
            return false;
        }
        const MgModel model = r.build();
        if (!mgCheckModel(model, error)) {
            error = r.file + ": " + error;
            return false;
        }
        const std::filesystem::path path = std::filesystem::path(stage) / r.file;
        if (!writeText(path, mgModelScript(model), error))
            return false;
        if (progress)
            std::fprintf(progress, "modelgen: %s\n", path.string().c_str());
    }
    // The scenery models in the second list were already written by the loop, since mgAllRecipes
    // includes that family.
    return writeText(std::filesystem::path(stage) / mgDatabaseListFile(), mgDatabaseList(recipes),
                     error) &&
           writeText(std::filesystem::path(stage) / mgSkirmishDatabaseListFile(),
                     mgDatabaseList(mgSceneryRecipes()), error);
}
