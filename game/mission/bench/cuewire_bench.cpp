// The event system's share of a game update: eaCCuewire::update over a generated list of 255
// resettable events of one player (counter, flag, countdown and always conditions, variable
// actions that run every update), per update; and the largest shipped mission's event list read
// as a level start reads it (the grammar, the level's list, every condition and action made).
// Absolute figures.
#include "eaCuewire.h"
#include "eaPlayer.h"
#include "mission/factories.h"
#include "mission/gamelists.h"
#include "oxfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kEvents = 255;

// The staged grammar and the editor symbols through the engine's search paths.
void addStagedPaths() {
    static bool added = false;
    if (added)
        return;
    added = true;
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/grammar").c_str());
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
}

std::string item(const char* kind, const char* ident, std::initializer_list<const char*> values) {
    std::string text = std::string(kind) + " ( " + kind + "type ( \"" + ident + "\" ) ";
    for (const char* v : values)
        text += std::string(kind) + "parameter ( \"" + v + "\" ) ";
    return text + ") ";
}

// 255 events of player 1, never one-shot, each with two conditions and two actions in turn from
// the families that need no world; every condition holds in turn as the counters rise.
std::string generatedLevel() {
    const std::string conditions[][2] = {
        {item("condition", "ALWY", {"current player"}),
         item("condition", "TCTR", {"hits", "more than", "0"})},
        {item("condition", "TFLG", {"armed", "true"}),
         item("condition", "ALWY", {"current player"})},
        {item("condition", "CNDN", {"raid", "fewer than", "100"}),
         item("condition", "TCTR", {"misses", "fewer than", "1000000"})},
    };
    const std::string actions[][2] = {
        {item("action", "ICTR", {"hits"}), item("action", "XFLG", {"armed"})},
        {item("action", "INCT", {"misses", "2"}), item("action", "DCTR", {"hits"})},
        {item("action", "SFLG", {"armed"}), item("action", "SCTR", {"level", "5"})},
    };
    std::string text = "( level ( title ( \"Generated\" ) eventlist ( ";
    for (int i = 0; i < kEvents; ++i) {
        const int c = i % 3, a = (i / 3) % 3;
        char name[16];
        std::snprintf(name, sizeof name, "e%03d", i);
        text += std::string("event ( eventtype ( \"EVNT\" ) eventname ( \"") + name +
                "\" ) oneshot ( 0 ) ownerlist ( owner ( ownertype ( \"OWNR\" ) "
                "ownerparameter ( \"player 1\" ) ) ) conditionlist ( " +
                conditions[c][0] + conditions[c][1] + ") actionlist ( " + actions[a][0] +
                actions[a][1] + ") ) ";
    }
    return text + ") ) )\n";
}

const std::string& generatedFile() {
    static const std::string file = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "jx_cuewire_bench_255.qlv";
        std::ofstream(path) << generatedLevel();
        return path.string();
    }();
    return file;
}

void BM_CuewireUpdateOf255Events(benchmark::State& state) {
    addStagedPaths();
    eaCPlayer players[eaCCuewire::kMaxPlayers];
    players[0].kind = 1;
    players[0].teamMask = 1;
    players[0].active = 1;
    {
        eaCCuewire system(createGameCondition, createGameAction, generatedFile().c_str(), players,
                          eaCCuewire::kMaxPlayers);
        system.update();
        if (!system.isRead() || system.getNumEvents() != kEvents) {
            state.SkipWithError("the generated list was not read whole");
        } else {
            for (auto _ : state)
                system.update();
            state.counters["events"] = system.getNumEvents();
        }
    }
    // The made conditions and actions are the game lists', not the system's.
    deleteAllGameActions();
    deleteAllGameConditions();
}
BENCHMARK(BM_CuewireUpdateOf255Events)->Unit(benchmark::kMicrosecond);

// The second mission, the campaign's largest event list, read with no player taking part.
void BM_ReadTheLargestMissionsEventList(benchmark::State& state) {
    addStagedPaths();
    const std::string level = std::string(JX_STAGE_DIR) + "/WorldData/demo/Campain/eng/demo02.qlv";
    eaCPlayer players[eaCCuewire::kMaxPlayers];
    int events = 0;
    for (auto _ : state) {
        {
            eaCCuewire system(createGameCondition, createGameAction, level.c_str(), players,
                              eaCCuewire::kMaxPlayers);
            system.update();
            events = system.getNumEvents();
        }
        state.PauseTiming();
        deleteAllGameActions();
        deleteAllGameConditions();
        state.ResumeTiming();
    }
    if (events == 0)
        state.SkipWithError("the mission's list was not read");
    state.counters["events"] = events;
}
BENCHMARK(BM_ReadTheLargestMissionsEventList)->Unit(benchmark::kMillisecond);

} // namespace
