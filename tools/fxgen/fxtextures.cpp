// Gathers the effect families' textures and writes them into the stage.
#include "fxtextures.h"

#include "fxparticles.h"
#include "fxsky.h"
#include "fxsprites.h"
#include "fxteam.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

std::vector<FxTexture> fxAllTextures() {
    std::vector<FxTexture> all;
    // Each family appends its own list here, one line a family.
    std::ranges::move(fxSkyTextures(), std::back_inserter(all));
    std::ranges::move(fxSpriteTextures(), std::back_inserter(all));
    std::ranges::move(fxParticleTextures(), std::back_inserter(all));
    std::ranges::move(fxTeamTextures(), std::back_inserter(all));
    return all;
}

const char* fxTextureFolder() {
    return "GfxData/Fx/oxTexture";
}

bool fxStageTextures(const std::string& stage, FILE* progress, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(stage) / fxTextureFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    std::set<std::string> names;
    for (const FxTexture& t : fxAllTextures()) {
        // Two families naming one file would overwrite each other unnoticed.
        if (!names.insert(t.name).second) {
            error = "two textures are named " + t.name;
            return false;
        }
        const std::string path = (folder / t.name).string();
        if (!t.picture.save(path, error))
            return false;
        if (progress)
            std::fprintf(progress, "fxgen: %s\n", path.c_str());
    }
    return true;
}
