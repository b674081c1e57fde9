// Fuzz target of the saved game's reader: any bytes, read as loadGame reads a "<name>.sjx" once
// its level is started (the header checked against the level list, then the started level
// emptied and the saved state read over it), end with an answer, a refusal with its reason; the
// next input's read empties what the last one left. The level is the shipped skirmish, loaded once
// per process by the game's level loader; its own save, written by saveGame, is put in the corpus
// folder as the first seed.
#include "poArchive.h"
#include "shell/savegame.h"
#include "tests/support/loadedlevel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "oxlockstep.h"

namespace {

// The temporary folder of the game's root and user folder, removed at exit.
char rootFolder[256];

void removeRootFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(rootFolder, ignored);
}

// The game's root beside the staged data, its user folder and working folder, as the game
// program finds them.
void enterGameRoot() {
    const std::string pattern =
        std::filesystem::temp_directory_path().string() + "/sjx_fuzz.XXXXXX";
    if (pattern.size() >= sizeof rootFolder)
        std::abort();
    std::snprintf(rootFolder, sizeof rootFolder, "%s", pattern.c_str());
    if (!mkdtemp(rootFolder))
        std::abort();
    std::atexit(removeRootFolder);
    const std::filesystem::path base = rootFolder;
    std::filesystem::create_directories(base / "root" / "bin");
    std::filesystem::create_directories(base / "home");
    for (const char* folder : {"Symbols", "GfxData", "WorldData", "sfx", "Movies", "grammar"}) {
        const std::filesystem::path staged = std::filesystem::path(JX_STAGE_DIR) / folder;
        if (std::filesystem::exists(staged))
            std::filesystem::create_directory_symlink(staged, base / "root" / folder);
    }
    setenv("JX_ROOT", (base / "root").c_str(), 1);
    setenv("JX_HOME", (base / "home").c_str(), 1);
    std::filesystem::current_path(base / "root" / "bin");
}

jxtest::loadedSkirmish* level = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    enterGameRoot();
    level = new jxtest::loadedSkirmish();
    std::string why;
    if (!level->load(why)) {
        std::fprintf(stderr, "sjx_fuzz: %s\n", why.c_str());
        std::abort();
    }
    const std::vector<unsigned char> seed = level->save("seed", why);
    if (seed.empty()) {
        std::fprintf(stderr, "sjx_fuzz: the level's save: %s\n", why.c_str());
        std::abort();
    }
    // The first folder named on the command line is the corpus that grows.
    for (int i = 1; i < *argc; ++i) {
        const std::filesystem::path folder = (*argv)[i];
        if ((*argv)[i][0] == '-' || !std::filesystem::is_directory(folder))
            continue;
        std::ofstream out(folder / "skirmish.sjx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > (1u << 20))
        return 0;
    poCArchive archive;
    bool sound = archive.openMemory(input, size);
    savedGameHeader header;
    if (sound)
        sound = readSavedGameHeader(archive, header);
    // The level started is the skirmish's: a save of another level would start that one.
    if (sound && header.levelIndex != level->levelIndex()) {
        archive.close();
        return 0;
    }
    if (sound)
        sound = readSavedGame(archive);
    sound = archive.close() && sound;
    if (!sound && std::string(archive.getError()).empty()) {
        std::fprintf(stderr, "sjx_fuzz: a refused save without a reason\n");
        std::abort();
    }
    return 0;
}
