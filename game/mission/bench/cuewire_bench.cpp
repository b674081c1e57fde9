// The event system's share of a game update: eaCCuewire::update over a generated list of 255
// resettable events of one player (counter, flag, countdown and always conditions, variable
// actions that run every update), per update; and the largest shipped mission's event list read
// as a level start reads it (the grammar, the level's list, every condition and action made).
// Absolute figures. Then that mission played as the game starts it (scene, level script, its
// players and objects, the event host), frame by frame on the fixed 66 ms step: each frame's
// event update timed beside the world's update of the same frame (the scene's animation and the
// live-object pass), for their ratio.
#include "catalogue/options.h"
#include "eaCuewire.h"
#include "eaPlayer.h"
#include "gui/lobbysettings.h"
#include "ingame/levelfiles.h"
#include "mission/eventaction.h"
#include "mission/factories.h"
#include "mission/gamelists.h"
#include "neterror.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "players/teams.h"
#include "players/zones.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "tests/support/resets.h"
#include "world/apath.h"
#include "world/objecthandler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>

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

// The level list's name of the second mission ends so.
constexpr const char* kLargestMission = "\\Campain\\eng\\demo02.qlv";
// Frames of the mission played per iteration: its countdown decides it after some 215.
constexpr int kMissionFrames = 200;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The second mission started as the level start does, its event host made as the first running
// frame makes it; false (and why) when it cannot be.
bool startLargestMission(std::string& why) {
    if (!openBenchFrontEnd() || !oxLoadKeywords()) {
        why = "the front end did not open on the staged data";
        return false;
    }
    jxtest::resetAll();
    netCError::setNetERRORS_BEFORE_FLUSH(1); // 66 ms steps
    // What the program's start-up makes for every game: the zone and team lists, the live-object
    // list and the shipped tuning.
    if (!theZoneList)
        theZoneList = new CZoneList(the3dEngine->scene, 1);
    if (!theTeamList)
        theTeamList = new CTeamList();
    if (!theObjectHandler)
        theObjectHandler = new jxCObjectHandler();
    if (!theTuning)
        theTuning = new options();
    theTuning->loadAndApply();
    theJx.readLevelList();
    campaignLevelIndex = -1;
    for (int32_t i = 0; i < theJx.levels.count; ++i) {
        const levelData* level = theJx.levels[i];
        const char* name = level && level->valid ? level->fileName : nullptr;
        const size_t length = name ? std::strlen(name) : 0;
        const size_t tail = std::strlen(kLargestMission);
        if (length >= tail && strcasecmp(name + length - tail, kLargestMission) == 0)
            campaignLevelIndex = i;
    }
    if (campaignLevelIndex < 0) {
        why = "the second mission is not in the level list";
        return false;
    }
    gameType = 1;
    the3dEngine->setGameSearchPaths();
    const char* scene = getLevelFileName(0, -1);
    if (!scene || !the3dEngine->loadLevelScene(scene, true)) {
        why = "the mission's scene did not load";
        return false;
    }
    theJx.startGame();
    if (!levelLoader::load()) {
        why = "the mission's level script did not load";
        return false;
    }
    GAME_STATE = GAME_RUNNING;
    gameInProgress = true;
    gameClock.init();
    gameClock.update(false);
    oxCAnimator::setTime(0.0f, true);
    delete eventHost;
    eventHost = new eventaction();
    return true;
}

// One frame as the game runs it: the world's update (the scene's animation, the live-object pass),
// then the event update, then the clock's step. Adds each part's seconds.
void missionFrame(double& world, double& events) {
    const auto worldStart = std::chrono::steady_clock::now();
    apath::discard();
    oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
    the3dEngine->scene->update();
    theObjectHandler->update();
    world += secondsSince(worldStart);
    const auto eventsStart = std::chrono::steady_clock::now();
    eventHost->update();
    events += secondsSince(eventsStart);
    gameClock.update(false);
}

int liveObjects() {
    int count = 0;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        ++count;
    return count;
}

// Per iteration the mission from its start: its first frame (whose event update reads the
// grammar and the level's list and makes every condition and action) untimed, then kMissionFrames
// frames with the event update and the world's update of each timed apart; the iteration's time
// is their sum.
void BM_LargestMissionsEventsBesideTheWorld(benchmark::State& state) {
    double events = 0, world = 0;
    int64_t frames = 0;
    int objects = 0, missionEvents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string why;
        const bool started = startLargestMission(why);
        double untimed = 0;
        if (started)
            missionFrame(untimed, untimed);
        const eaCCuewire* system = started ? eventHost->getSystem() : nullptr;
        if (started && (!system || !system->isRead()))
            why = "the mission's event list was not read";
        state.ResumeTiming();
        if (!system || !system->isRead()) {
            state.SkipWithError(why.c_str());
            break;
        }
        double iterationEvents = 0, iterationWorld = 0;
        for (int f = 0; f < kMissionFrames; ++f)
            missionFrame(iterationWorld, iterationEvents);
        state.SetIterationTime(iterationEvents + iterationWorld);
        events += iterationEvents;
        world += iterationWorld;
        frames += kMissionFrames;
        state.PauseTiming();
        objects = liveObjects();
        missionEvents = system->getNumEvents();
        delete eventHost;
        eventHost = nullptr;
        theJx.endGame();
        deleteAllGameActions();
        deleteAllGameConditions();
        state.ResumeTiming();
    }
    if (frames == 0)
        return;
    state.counters["events"] = missionEvents;
    state.counters["live objects"] = objects;
    state.counters["frames"] = double(frames);
    state.counters["events us/frame"] = events / double(frames) * 1e6;
    state.counters["world us/frame"] = world / double(frames) * 1e6;
    state.counters["events/world"] = world > 0 ? events / world : 0;
}
BENCHMARK(BM_LargestMissionsEventsBesideTheWorld)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
