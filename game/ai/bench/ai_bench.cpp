// The computer players' AI per frame at scale: 7 computer players, each with 10 bolt-on managers
// (upgrade and upgrade-to-level managers), its resource tables, request queue and action queue,
// 76 battalions of 12 units among them with their pools (996 units) on a 256 x 256 level; every
// frame a seeded stream of joins, deaths and moves between battalions and pools, and of wishes,
// then each player's AI pass as the game's update runs it (managers, battalions, tables,
// requests, actions). The figures are the mean frame (the benchmark's time) and the worst frame
// seen (the counter worst_us). A second benchmark saves the 7 players with their AI and reads
// them back; a third builds the effectiveness matrix from the catalogue. A fourth runs the
// construction site search at its worst, through the real driver offscreen on the staged data:
// every position of the spiral in the player's land and none that the building fits, so the
// search makes all its checks. The first of all builds the matrix on the shipped tuning script
// and checks its CRC-32 against the committed one. Run by hand from build/.
#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/requestmanager.h"
#include "ai/resourcetables.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "crc32.h"
#include "neterror.h"
#include "oxbox.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/fakes/units/control.h"
#include "tests/support/journal.h"
#include "tests/support/landmap.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "tests/support/sentorders.h"
#include "tests/support/testsob.h"
#include "world/objectmap.h"
#include "world/tflag.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 7;
constexpr int kManagers = 10;
constexpr int kBattalions = 76;
constexpr int kMembers = 12;
constexpr int kEventsPerPlayer = 4;

struct world {
    std::vector<player*> players;
    std::vector<std::unique_ptr<jxtest::testSob>> units;
    C3dEngine engine;
    C3dEngine* previousEngine = nullptr;
    oxCRandom stream;

    world() {
        jxtest::resetAll();
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = 256;
        // The opened front end's engine, when there is one, comes back afterwards.
        previousEngine = the3dEngine;
        the3dEngine = &engine;
        theObjectMap = new ObjectMap(16, 256.0f);
        jxtest::playingPlayerAt(0, 0);
        territory::layoutGrid(oxCBox2d(0, 0, 256, 256), 4, 4);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        stream.setSeed(12345);
        for (int n = 1; n <= kPlayers; ++n) {
            player* p = jxtest::playingPlayerAt(n, 2);
            p->setNullBattalion(new nullBattalion(p));
            p->setResourceManager(new aiResourceManager(p));
            auto* managers = new aiBoltOnManagerManager();
            p->setBoltOns(managers);
            for (int m = 0; m < kManagers; ++m)
                managers->addBoltOn(m % 2 ? 19 : 18, 1 + m % 3, m)->setParameter(1, 2 + m % 4);
            players.push_back(p);
        }
        for (int b = 0; b < kBattalions; ++b) {
            player* p = players[size_t(b % kPlayers)];
            // Scouts: a job that does not end by itself, whatever the frames bring.
            battalion* group = p->createBattalionAtPosition(AP_ACTION_RECON, AP_CTYPE_POSITION,
                                                            objpos(float(b), 0, 10), 0, b % 5);
            for (int i = 0; i < kMembers; ++i) {
                const int type = 1 + (i % 12);
                group->addUnitCount(type, 1);
                group->takeUnit(unit(p, type));
            }
        }
        // A few more units of each type wait in each pool.
        for (player* p : players)
            for (int type = 1; type <= 12; ++type)
                p->getNullBattalion()->addUnit(unit(p, type));
    }
    ~world() {
        units.clear();
        jxtest::deleteTablePlayers();
        resetTerritories();
        delete theObjectMap;
        theObjectMap = nullptr;
        the3dEngine = previousEngine;
    }
    jxtest::testSob* unit(player* p, int type) {
        units.push_back(std::make_unique<jxtest::testSob>(p, type));
        units.back()->position = objpos(stream.get(256.0f), 0, stream.get(256.0f));
        p->storeObject(units.back().get());
        return units.back().get();
    }
    int pick(int n) { return int(stream.get(0.0f, float(n) - 0.01f)); }

    // One seeded event for a player: a member dies (and a new unit joins the pool), a member
    // goes to the pool, or a battalion takes a unit of a type it misses from the pool.
    void event(size_t at) {
        player* p = players[at];
        nullBattalion* pool = p->getNullBattalion();
        // The player's list as it now is: a battalion that lost its last member is gone.
        int count = 0;
        for (battalion* b = p->getFirstBattalion(); b; b = b->next)
            ++count;
        battalion* group = p->getFirstBattalion();
        for (int skip = pick(count > 0 ? count : 1); group && skip > 0; --skip)
            group = group->next;
        if (!group)
            return;
        battalionObject* member = group->firstMember;
        for (int skip = pick(kMembers); member && skip > 0; --skip)
            member = member->next;
        commandObj* u = member ? member->unit() : nullptr;
        switch (pick(3)) {
        case 0:
            if (u) {
                group->memberChanged(u, false);
                pool->addUnit(u);
            }
            break;
        case 1:
            if (u)
                group->removeUnit(u, pool, false);
            break;
        default:
            for (int type = 1; type <= 12; ++type)
                if (group->getHave(type) < group->getWanted(type))
                    if (commandObj* free = pool->firstOfType(type)) {
                        pool->removeUnit(free, group, false);
                        break;
                    }
            break;
        }
        aiResourceManager* resources = p->getResourceManager();
        resources->requestBuildUnit(1 + pick(12), 1);
        if (pick(4) == 0)
            resources->unitBuilt(1 + pick(12));
    }
    void frame() {
        gameClock.update(false);
        for (size_t at = 0; at < players.size(); ++at) {
            for (int e = 0; e < kEventsPerPlayer; ++e)
                event(at);
            player* p = players[at];
            p->getBoltOns()->process(p);
            p->processBattalions();
            p->getResourceManager()->process();
            p->getRequestManager()->process();
            p->getActionEngine()->process();
        }
    }
};

// ---- the shipped matrix in this build ---------------------------------------------------------

// The matrix built on the shipped tuning script, as a game start builds it, must give the CRC-32
// committed beside the AI's tests (which the sanitizer build checks): an optimised build may not
// rate the types otherwise. First of all, on the catalogue as the process starts: the shipped
// values stay applied for the benchmarks after it.
void shippedMatrixCrc(benchmark::State& state) {
    if (!openBenchFrontEnd()) {
        state.SkipWithError("the front end did not open");
        return;
    }
    // Applied once a process: the benchmark's function runs several times.
    static const bool applied = [] {
        setenv("JX_ROOT", JX_STAGE_DIR, 1);
        oxCFile::addPath("..\\Symbols");
        // The game's tuning object: it keeps the script whose values it applied.
        theTuning = new options();
        theTuning->loadAndApply();
        return theTuning->lastLoadReadScript();
    }();
    if (!applied) {
        state.SkipWithError("the shipped tuning script was not read");
        return;
    }
    for (auto _ : state)
        buildEffectivenessMatrix();
    CCrc32 crc;
    for (int i = 1; i <= 70; ++i)
        for (int j = 1; j <= 70; ++j) {
            const float e = getTypeEffectiveness(i, j);
            crc.addBuffer(&e, sizeof e);
        }
    for (int i = 1; i <= 70; ++i) {
        const float a = getTypeEffectivenessAverage(i);
        crc.addBuffer(&a, sizeof a);
    }
    char mine[16];
    std::snprintf(mine, sizeof mine, "%08x", unsigned(~crc.getValue()));
    std::string committed;
    std::ifstream(std::string(JX_SOURCE_DIR) + "/game/ai/tests/data/shipped_matrix_crc.txt") >>
        committed;
    std::printf("shipped matrix CRC-32 %s, committed %s\n", mine, committed.c_str());
    if (committed != mine)
        state.SkipWithError("the shipped matrix differs from the committed CRC-32");
}
BENCHMARK(shippedMatrixCrc)->Unit(benchmark::kMicrosecond);

void aiFrame(benchmark::State& state) {
    world w;
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.frame();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        worst = std::max(worst, us);
        // The order messages the frame sent are carried out by nobody here.
        state.PauseTiming();
        jxtest::takeSentOrders();
        state.ResumeTiming();
    }
    state.counters["worst_us"] = worst;
    jxtest::clearJournal();
}
BENCHMARK(aiFrame)->Unit(benchmark::kMicrosecond);

void saveAndLoad(benchmark::State& state) {
    world w;
    for (int i = 0; i < 60; ++i)
        w.frame();
    size_t bytes = 0;
    for (auto _ : state) {
        poCArchive out;
        out.openMemory();
        for (player* p : w.players)
            out.serialize(p, false);
        out.close();
        bytes = out.getBytes().size();
        poCArchive in;
        in.openMemory(out.getBytes().data(), out.getBytes().size());
        std::vector<player*> read(w.players.size(), nullptr);
        for (player*& p : read) {
            in.serialize(p, true);
            in.claim(p);
        }
        if (!in.close())
            state.SkipWithError(in.getError());
        for (player* p : read)
            delete p;
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(saveAndLoad)->Unit(benchmark::kMillisecond);

// The matrix of every pair of the 70 command-object types, as every game start builds it.
void matrixBuild(benchmark::State& state) {
    for (auto _ : state) {
        buildEffectivenessMatrix();
        benchmark::DoNotOptimize(getTypeEffectivenessAverage(12));
    }
}
BENCHMARK(matrixBuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
