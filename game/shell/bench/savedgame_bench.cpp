// The whole saved game of a skirmish at scale, on one core: the AI benchmarks' eight-slot level
// (the battle benchmark's generated level, eight players at war, the first human, the seven others
// computer players) with 1,000 tanks of the game's heavy tank class, all fighting, and the
// computer players' AI as the AI benchmarks' aiBesideWorld equips it with the territory
// managers: 4 x 4 territories, each computer player's upgrade and territory managers, transport
// and skirmish managers, its tanks in battalions of 12 and its pool. First the simulation tick
// (the AI pass, the world's frame, the order messages due carried out), as ticks a second beside
// the real-time rate of the 66 ms step (15.2 ticks a second) and their ratio; then the whole game
// written into an archive in memory (its size in bytes) and read back into the emptied game, as
// a save and a load do (absolute), with the game's minimap, whose part of the saved game holds
// the players' table and their object stores. The process is pinned to the core it starts on.
// Run by hand from build/.
#include "ai/bench/eightslotai.h"
#include "ingame/minimap.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "tests/support/levelrecords.h"
#include "world/bench/battle/battleworld.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUnits = 1000;

// The process on one core, the one it runs on now; false when it cannot be pinned.
bool pinToOneCore() {
    static const bool pinned = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cpu = sched_getcpu();
        CPU_SET(cpu < 0 ? 0 : cpu, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }();
    return pinned;
}

// The skirmish: the level with its units and the computer players' AI. A tick runs as the game
// runs one: the computer players, the world's frame, the order messages due.
struct skirmish {
    std::unique_ptr<battleWorld::battle> level;
    aibench::aiPlayers ai{12345};
    int battalions = 0;

    ~skirmish() {
        // The territories' flags first: the players' stores still list them.
        resetTerritories();
        level.reset();
    }
    void tick() {
        ai.pass();
        level->frame();
        theJx.orders.processFrame();
    }
};

// The skirmish, settled; null (and why, as the benchmark's error) when it cannot be made.
std::unique_ptr<skirmish> makeSkirmish(benchmark::State& state) {
    if (!pinToOneCore()) {
        state.SkipWithError("the process could not be pinned to one core");
        return nullptr;
    }
    std::string why;
    const battleWorld::staged* stage = battleWorld::openStage(why);
    if (!stage) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    auto game = std::make_unique<skirmish>();
    game->level = std::make_unique<battleWorld::battle>(*stage, kUnits,
                                                        battleWorld::fighters::heavyTankClass);
    if (!game->level->ok) {
        state.SkipWithError("the level or its units could not be made");
        return nullptr;
    }
    game->battalions = aibench::equipEightSlotLevel(game->ai, game->level->classTanks,
                                                    float(battleWorld::levelSide(kUnits)), true);
    for (int i = 0; i < battleWorld::kSettlingFrames; ++i)
        game->tick();
    // The game's record names its level in the level list.
    if (theJx.levels.count == 0)
        jxtest::addLevel("battle.qlv");
    campaignLevelIndex = 0;
    return game;
}

// The game's minimap while it lives, made as a game's start makes it after its players: without
// it the saved game holds no players' table and no object stores, and the loaded objects would
// stand in no store of their owners.
struct gameMinimap {
    gameMinimap() {
        delete theMinimap;
        theMinimap = new minimap();
    }
    ~gameMinimap() {
        delete theMinimap;
        theMinimap = nullptr;
    }
    gameMinimap(const gameMinimap&) = delete;
    gameMinimap& operator=(const gameMinimap&) = delete;
};

// The objects that the game's players hold in their stores.
int64_t storedObjects() {
    int64_t n = 0;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i)
        if (const player* p = cJxGamePlayers::getPlayer(i))
            for (int32_t type = 0; type < player::kStoreBlocks; ++type)
                p->forEachObjectOfType(
                    type, [](commandObj*, void* count) { ++*static_cast<int64_t*>(count); }, &n);
    return n;
}

// The computer players' battalions and bolt-on managers, counted together.
int64_t computerPlayersAi() {
    int64_t n = 0;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i)
        if (const player* p = cJxGamePlayers::getPlayer(i); p && p->isComputer()) {
            for (battalion* b = p->getFirstBattalion(); b; b = b->next)
                ++n;
            if (aiBoltOnManagerManager* managers = p->getBoltOns())
                for (aiBoltOnManager* m = managers->first(); m; m = m->next)
                    ++n;
        }
    return n;
}

std::vector<unsigned char> writeGame(bool& sound) {
    poCArchive out;
    out.openMemory();
    theJx.serializeGame(out, false);
    sound = out.close();
    return out.getBytes();
}

// The tick's mean on the game thread's processor clock, as ticks a second against the real-time
// rate.
void skirmishTicks(benchmark::State& state) {
    const std::unique_ptr<skirmish> game = makeSkirmish(state);
    if (!game)
        return;
    double total = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        const double start = battleWorld::cpuOf(CLOCK_THREAD_CPUTIME_ID);
        game->tick();
        total += battleWorld::cpuOf(CLOCK_THREAD_CPUTIME_ID) - start;
        ++ticks;
    }
    const double perSecond = total > 0 ? double(ticks) / total : 0.0;
    state.counters["objects"] = double(obj_index_list::liveCount);
    state.counters["battalions"] = double(game->battalions);
    state.counters["ticks/s"] = perSecond;
    state.counters["real-time ticks/s"] = battleWorld::kRealTimeRate;
    state.counters["ratio"] = perSecond / battleWorld::kRealTimeRate;
}
BENCHMARK(skirmishTicks)->Iterations(200)->Unit(benchmark::kMillisecond);

void saveSkirmish(benchmark::State& state) {
    const std::unique_ptr<skirmish> game = makeSkirmish(state);
    if (!game)
        return;
    const gameMinimap map;
    size_t bytes = 0;
    for (auto _ : state) {
        bool sound = false;
        bytes = writeGame(sound).size();
        if (!sound) {
            state.SkipWithError("the game could not be written");
            break;
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(saveSkirmish)->Unit(benchmark::kMillisecond);

// Each load empties the game as loading a save does, then reads the save over it; the loaded game
// is the next load's to empty.
void loadSkirmish(benchmark::State& state) {
    const std::unique_ptr<skirmish> game = makeSkirmish(state);
    if (!game)
        return;
    const gameMinimap map;
    bool sound = false;
    const std::vector<unsigned char> bytes = writeGame(sound);
    if (!sound) {
        state.SkipWithError("the game could not be written");
        return;
    }
    const auto objects = obj_index_list::liveCount;
    const int64_t stored = storedObjects();
    const int64_t ai = computerPlayersAi();
    for (auto _ : state) {
        clearBeforeLoad();
        poCArchive in;
        in.openMemory(bytes.data(), bytes.size());
        theJx.serializeGame(in, true);
        if (!in.close()) {
            state.SkipWithError(in.getError());
            break;
        }
    }
    if (obj_index_list::liveCount != objects)
        state.SkipWithError("the loaded game has another number of objects");
    else if (storedObjects() != stored)
        state.SkipWithError("the loaded game's players store another number of objects");
    else if (computerPlayersAi() != ai)
        state.SkipWithError("the loaded computer players have other battalions or managers");
    state.counters["bytes"] = double(bytes.size());
    state.counters["objects"] = double(obj_index_list::liveCount);
    state.counters["battalions and managers"] = double(ai);
}
BENCHMARK(loadSkirmish)->Unit(benchmark::kMillisecond);

} // namespace
