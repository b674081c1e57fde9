// The mission's scene, made by the terrain recipe at a smaller size: the level's map script and
// its two images, named as the level list names a level's files (script name + ".map", the
// script's extension replaced by "oxc" and "oxh").
#include "tgmission.h"

#include "fgtga.h"
#include "mglevel.h"
#include "tgscript.h"
#include "tgterrain.h"

#include <filesystem>
#include <system_error>

namespace {

// Lower case: the engine lower-cases the names it opens, and the stage already holds
// WorldData/demo (speech and scapes). The level list finds one level file per search folder:
// the campaign's folder and its language folders hold one mission each.
const char* const kMissionFolders[] = {"WorldData/demo/Campain", "WorldData/demo/Campain/eng"};
const char* const kMission = "demo02";
constexpr int kMissionDim = 64;
constexpr int kPreviewSide = 64;

} // namespace

std::vector<std::string> tgMissionFiles() {
    std::vector<std::string> files;
    for (const char* folder : kMissionFolders) {
        const std::string base = std::string(folder) + "/" + kMission;
        for (const char* ending : {".qlv.map", ".oxh", ".oxc", ".qlv.tga"})
            files.push_back(base + ending);
    }
    return files;
}

bool tgStageMission(const std::string& stage, FILE* progress, std::string& error) {
    for (const char* folder : kMissionFolders)
        if (!tgStageMissionIn(stage, folder, progress, error))
            return false;
    return true;
}

bool tgStageMissionIn(const std::string& stage, const char* missionFolder, FILE* progress,
                      std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(stage) / missionFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    if (progress)
        std::fprintf(progress, "terraingen: mission terrain of %d x %d cells\n", kMissionDim,
                     kMissionDim);
    const TgTerrain terrain = tgMakeTerrain(kMissionDim);
    const std::string base = (folder / kMission).string();
    // The level's preview for the level selection.
    if (!terrain.heightImage().save(base + ".oxh", error) ||
        !terrain.colourImage().save(base + ".oxc", error) ||
        !tgPreview(terrain, kPreviewSide).save(base + ".qlv.tga", error))
        return false;
    // The layer textures the first terrain stages into GfxData/Common/oxTexture.
    const std::vector<TgTextureName> names = {{"grassland", "grassland.tga"},
                                              {"rockland", "rockland.tga"},
                                              {"water", "water.tga"},
                                              {"crater", "crater.tga"}};
    const std::vector<TgDecal> decals = {{"crater", 48.0, 50.0, 3.0, 0.8}};
    const std::string script = mgLevelScript(tgMapScript(terrain, names, decals));
    if (script.empty()) {
        error = "the mission's map script has no header for the level's entries";
        return false;
    }
    return fgWriteWholeFile(base + ".qlv.map", script.data(), script.size(), error);
}
