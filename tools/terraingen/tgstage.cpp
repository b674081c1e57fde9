// Makes the terrain and its textures and writes them into the stage.
#include "tgstage.h"

#include "fgtga.h"
#include "mglevel.h"
#include "tgmission.h"
#include "tgpicture.h"
#include "tgscript.h"
#include "tgterrain.h"

#include <filesystem>
#include <system_error>

namespace {

// Folders are relative to the stage and serve both the writing and the list of staged files, so a
// change here reaches both.
const char* const kLevelFolder = "WorldData/User/current";
const char* const kTextureFolder = "GfxData/Common/oxTexture";
const char* const kLevel = "level01";
// The skirmish level, beside the level list's other levels.
const char* const kSkirmishFolder = "WorldData/User";
// The missions in tgmission.cpp use the same name; only the folders keep their files apart.
const char* const kSkirmish = "demo02";
// The set-up program's test scene reads its map images under its own name, beside it.
const char* const kProfileFolder = "GfxData/Common/oxModels";
const char* const kProfile = "profiler";
// Cells along a side. Heights sit on the corners, so the images come out at 129 x 129.
constexpr int kGridDim = 128;
constexpr int kTextureSide = 64;
// The level selection's and the lobby's preview of a level ("<level file>.tga").
constexpr int kPreviewSide = 128;

// The maker takes only a side, which is why the water, with its extra opaque argument, needs the
// two wrappers below.
struct Texture {
    const char* name;
    TgPicture (*make)(int side);
};

TgPicture opaqueWater(int side) {
    return tgWaterTexture(side, true);
}
TgPicture clearWater(int side) {
    return tgWaterTexture(side, false);
}

// The layer textures first (land, second land, water), then the others; the water's companion
// has "nr" before the extension, as the map looks for it.
const Texture kTextures[] = {
    {"grassland", tgGrassTexture}, {"rockland", tgRockTexture}, {"water", clearWater},
    {"crater", tgCraterTexture},   {"waternr", opaqueWater},
};

// The error_code form reports failure without throwing, and a folder that already exists is no
// error, so a stage can be written again.
bool makeFolder(const std::filesystem::path& p, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec)
        error = "cannot create " + p.string() + ": " + ec.message();
    return !ec;
}

} // namespace

// The level names and endings here are spelled out apart from the writing in tgStageTerrain, so a
// file added there must be added here as well. The list comes to 23 files: 9 for the levels and
// the profiler, 5 textures, the cursor atlas and 8 for the missions.
std::vector<std::string> tgStagedFiles() {
    std::vector<std::string> files;
    const std::string level = std::string(kLevelFolder) + "/" + kLevel;
    files.push_back(level + ".qlv.map");
    files.push_back(level + ".oxh");
    files.push_back(level + ".oxc");
    const std::string skirmish = std::string(kSkirmishFolder) + "/" + kSkirmish;
    files.push_back(skirmish + ".qlv.map");
    files.push_back(skirmish + ".oxh");
    files.push_back(skirmish + ".oxc");
    files.push_back(skirmish + ".qlv.tga");
    const std::string profile = std::string(kProfileFolder) + "/" + kProfile;
    files.push_back(profile + ".oxh");
    files.push_back(profile + ".oxc");
    for (const Texture& t : kTextures)
        files.push_back(std::string(kTextureFolder) + "/" + t.name + ".tga");
    files.push_back(std::string(kTextureFolder) + "/fennelcursors.tga");
    for (const std::string& f : tgMissionFiles())
        files.push_back(f);
    return files;
}

// Stops at the first failure with that step's message in error; files already written stay in the
// stage.
bool tgStageTerrain(const std::string& stage, FILE* progress, std::string& error) {
    const std::filesystem::path root(stage);
    // The skirmish folder is not made by itself: it is the parent of the level folder, so creating
    // that one creates both.
    if (!makeFolder(root / kLevelFolder, error) || !makeFolder(root / kTextureFolder, error) ||
        !makeFolder(root / kProfileFolder, error))
        return false;
    const auto say = [&](const std::string& what) {
        if (progress)
            std::fprintf(progress, "terraingen: %s\n", what.c_str());
    };

    say("terrain of " + std::to_string(kGridDim) + " x " + std::to_string(kGridDim) + " cells");
    const TgTerrain terrain = tgMakeTerrain(kGridDim);
    // A path without an ending; each file adds its own to the string.
    const std::filesystem::path level = root / kLevelFolder / kLevel;
    if (!terrain.heightImage().save(level.string() + ".oxh", error) ||
        !terrain.colourImage().save(level.string() + ".oxc", error))
        return false;
    // The skirmish level's own: the same land with its river.
    say("skirmish terrain with its river");
    const TgTerrain skirmishTerrain = tgMakeTerrain(kGridDim, true);
    const std::filesystem::path skirmish = root / kSkirmishFolder / kSkirmish;
    if (!skirmishTerrain.heightImage().save(skirmish.string() + ".oxh", error) ||
        !skirmishTerrain.colourImage().save(skirmish.string() + ".oxc", error) ||
        !tgPreview(skirmishTerrain, kPreviewSide).save(skirmish.string() + ".qlv.tga", error))
        return false;
    // The profiler gets the first terrain's two images again, with no script or preview of its
    // own.
    const std::filesystem::path profile = root / kProfileFolder / kProfile;
    if (!terrain.heightImage().save(profile.string() + ".oxh", error) ||
        !terrain.colourImage().save(profile.string() + ".oxc", error))
        return false;

    std::vector<TgTextureName> names;
    // The table's order carries through names into the script, where position decides the layer
    // number, so land, second land and water must stay first.
    for (const Texture& t : kTextures) {
        say(std::string("texture ") + t.name);
        if (!t.make(kTextureSide).save((root / kTextureFolder / t.name).string() + ".tga", error))
            return false;
        // The companion's file is written but gets no texture entry in the scripts. That leaves
        // grassland, rockland, water and crater in names.
        if (std::string(t.name) != "waternr")
            names.push_back({t.name, std::string(t.name) + ".tga"});
    }
    say("cursor atlas");
    if (!tgCursorAtlas(128).save((root / kTextureFolder / "fennelcursors.tga").string(), error))
        return false;

    // The texture must be one of the names collected above. Both levels share this decal: it
    // covers z 56 to 64, and the river's banks begin only at 65.5, so it lies on dry land in each.
    const std::vector<TgDecal> decals = {{"crater", 70.0, 60.0, 4.0, 0.9}};
    // The level: the map block with the level's own header entries and nodes around it.
    const std::string script = mgLevelScript(tgMapScript(terrain, names, decals));
    // mgLevelScript signals failure by an empty text and has no error argument, so the message is
    // set here.
    if (script.empty()) {
        error = "the map script has no header for the level's entries";
        return false;
    }
    say(std::string("map script ") + kLevel + ".qlv.map");
    if (!fgWriteWholeFile(level.string() + ".qlv.map", script.data(), script.size(), error))
        return false;
    // Built from the river terrain, so the script belongs to the skirmish images, while names and
    // decals are the first level's.
    const std::string skirmishScript =
        mgSkirmishScript(tgMapScript(skirmishTerrain, names, decals));
    say(std::string("map script ") + kSkirmish + ".qlv.map");
    if (!fgWriteWholeFile(skirmish.string() + ".qlv.map", skirmishScript.data(),
                          skirmishScript.size(), error))
        return false;
    // The missions come last and write no textures themselves; their scripts name the ones staged
    // above.
    return tgStageMission(stage, progress, error);
}
