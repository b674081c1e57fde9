// The front end's file work: the map table built over 100 level files, 32 campaign profiles
// listed (each file read into a profile), and the settings file loaded and saved, in a game root
// of the benchmark's own on the staged symbols. Absolute figures; run by hand from build/
// (jxg_gui_bench).
#include "gui/camplayer.h"
#include "gui/gameoptions.h"
#include "gui/multmenu.h"
#include "gui/settings/qopnsymbols.h"
#include "oxfile.h"
#include "oxscript.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "syspath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "oxlockstep.h"

namespace {

namespace fs = std::filesystem;

// A game root below /tmp with the staged symbols, its working folder bin/, a user folder, and
// the files the game writes registered; removed when the benchmark ends.
class benchRoot {
  public:
    benchRoot() {
        char pattern[] = "/tmp/jxfrontbench.XXXXXX";
        if (!mkdtemp(pattern))
            return;
        base = pattern;
        fs::create_directories(base / "root" / "bin");
        fs::create_directories(base / "home");
        fs::create_directory_symlink(fs::path(JX_STAGE_DIR) / "Symbols", base / "root" / "Symbols");
        setenv("JX_ROOT", (base / "root").c_str(), 1);
        setenv("JX_HOME", (base / "home").c_str(), 1);
        oldCwd = fs::current_path();
        fs::current_path(base / "root" / "bin");
        sys::clearWritable();
        ready = sys::registerWritable("*.qcm") && sys::registerWritable(QOPN_OPTIONS_FILE) &&
                sys::registerWritable("..\\savegames\\");
        oxCFile::resetPaths();
        oxCFile::addPath("..\\Symbols");
    }
    ~benchRoot() {
        theJx.clearLevelList();
        camPlayer::clearListedProfiles();
        fs::current_path(oldCwd);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    bool ready = false;
    fs::path base;
    fs::path oldCwd;
};

void BM_MapTableOf100LevelFiles(benchmark::State& state) {
    benchRoot root;
    for (int i = 0; i < 100; ++i) {
        const std::string file = "level" + std::to_string(i) + ".qlv";
        std::ofstream(root.base / "root" / "bin" / file) << std::string(16384, char('a' + i % 26));
        auto* level = new levelData();
        level->prepare(file.c_str());
        level->maxPlayers = 2;
        level->valid = true;
        theJx.levels.add(level);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(multmenu::buildMapTable(2));
    if (mapTableCount() != 100)
        state.SkipWithError("the table did not hold the hundred levels");
    multmenu::freeMapTable();
}
BENCHMARK(BM_MapTableOf100LevelFiles)->Unit(benchmark::kMillisecond);

void BM_ListingOf32Profiles(benchmark::State& state) {
    benchRoot root;
    if (!root.ready) {
        state.SkipWithError("no game root");
        return;
    }
    for (int i = 0; i < 32; ++i) {
        camPlayer p;
        char name[16];
        std::snprintf(name, sizeof name, "Player%02d", i);
        p.setName(name);
        p.setLevelReached(i % 30 + 1);
        for (int level = 0; level < 30; ++level)
            p.recordResult(level, true, nullptr);
        if (!p.save()) {
            state.SkipWithError("a profile was not written");
            return;
        }
    }
    std::vector<listedProfile> list;
    for (auto _ : state)
        benchmark::DoNotOptimize(camPlayer::listProfiles(list));
    if (list.size() != 32)
        state.SkipWithError("the list did not hold the 32 profiles");
}
BENCHMARK(BM_ListingOf32Profiles)->Unit(benchmark::kMillisecond);

void BM_SettingsLoadAndSave(benchmark::State& state) {
    benchRoot root;
    gameOptions options;
    if (!root.ready || !options.save()) {
        state.SkipWithError("the settings were not written");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(options.load());
        benchmark::DoNotOptimize(options.save());
    }
}
BENCHMARK(BM_SettingsLoadAndSave)->Unit(benchmark::kMicrosecond);

} // namespace
