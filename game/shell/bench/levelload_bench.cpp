// Loading the shipped skirmish level as the level start does, through the real driver,
// offscreen, on the staged data (absolute): the whole load, then its two halves alone: the
// scene (terrain, scene script, models) and, on a loaded scene, the game start with the level
// script (its blocks, the attribute map from the terrain with its zones, the placement of every
// player's objects). Run by hand from build/.
#include "gui/lobbysettings.h"
#include "ingame/levelfiles.h"
#include "oxkeywords.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "tests/support/resets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

namespace {

// The level list read as the menus read it, the skirmish level chosen with one human and three
// computer players; false when there is none.
bool chooseSkirmish() {
    static const bool chosen = [] {
        if (!openBenchFrontEnd() || !oxLoadKeywords())
            return false;
        jxtest::resetAll();
        theJx.readLevelList();
        for (int32_t i = 0; i < theJx.levels.count; ++i) {
            const levelData* level = theJx.levels[i];
            if (!level || !level->valid || level->maxPlayers < 2)
                continue;
            campaignLevelIndex = i;
            gameType = 0;
            const int32_t kinds[kSkirmishSlots] = {1, 2, 2, 2};
            std::copy(std::begin(kinds), std::end(kinds), skirmishSlotKinds);
            return true;
        }
        return false;
    }();
    return chosen;
}

bool loadScene() {
    the3dEngine->setGameSearchPaths();
    const char* scene = getLevelFileName(0, -1);
    return scene && the3dEngine->loadLevelScene(scene, true);
}

bool loadScript() {
    theJx.startGame();
    return levelLoader::load();
}

void BM_LoadSkirmishLevel(benchmark::State& state) {
    if (!chooseSkirmish()) {
        state.SkipWithError("no skirmish level in the staged data");
        return;
    }
    for (auto _ : state) {
        if (!loadScene() || !loadScript()) {
            state.SkipWithError("the skirmish level did not load");
            return;
        }
        state.PauseTiming();
        theJx.endGame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSkirmishLevel)->Unit(benchmark::kMillisecond);

void BM_SkirmishScene(benchmark::State& state) {
    if (!chooseSkirmish()) {
        state.SkipWithError("no skirmish level in the staged data");
        return;
    }
    for (auto _ : state)
        if (!loadScene()) {
            state.SkipWithError("the skirmish scene did not load");
            return;
        }
}
BENCHMARK(BM_SkirmishScene)->Unit(benchmark::kMillisecond);

void BM_SkirmishScriptMapAndPlacement(benchmark::State& state) {
    if (!chooseSkirmish() || !loadScene()) {
        state.SkipWithError("the skirmish scene did not load");
        return;
    }
    for (auto _ : state) {
        if (!loadScript()) {
            state.SkipWithError("the skirmish level script did not load");
            return;
        }
        state.PauseTiming();
        theJx.endGame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SkirmishScriptMapAndPlacement)->Unit(benchmark::kMillisecond);

} // namespace
