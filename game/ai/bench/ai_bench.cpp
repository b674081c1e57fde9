// The computer players' AI per frame at scale: 7 computer players, each with 10 bolt-on managers
// (upgrade and upgrade-to-level managers), its resource tables, request queue and action queue,
// 76 battalions of 12 units among them with their pools (996 units) on a 256 x 256 level; every
// frame a seeded stream of joins, deaths and moves between battalions and pools, and of wishes,
// then each player's AI pass as the game's update runs it (managers, battalions, tables,
// requests, actions). The figures are the mean frame (the benchmark's time) and the worst frame
// seen (the counter worst_us). aiBesideWorld runs the same AI on the battle benchmark's generated
// level of 1,000 tanks and times it beside the world's frame (the ratio). A third benchmark saves
// the 7 players with their AI and reads them back; a fourth builds the effectiveness matrix from
// the catalogue. A fifth runs the construction site search at its worst, through the real driver
// offscreen on the staged data: an enemy on every position of the spiral in the player's land,
// so the real site test refuses all and the search makes all its checks. The first of all builds
// the matrix on the shipped tuning script and checks its CRC-32 against the committed one. A last
// one times a territory defence run over 200 sightings, and one a recon run over 1,080 units on
// 256 territory entries. Run by hand from build/.
#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/bench/eightslotai.h"
#include "ai/defencemanager.h"
#include "ai/effectiveness.h"
#include "ai/recon.h"
#include "ai/requestmanager.h"
#include "ai/resourcetables.h"
#include "ai/tests/sitewalk.h"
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
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/landmap.h"
#include "tests/support/playertable.h"
#include "tests/support/reconsightings.h"
#include "tests/support/resets.h"
#include "tests/support/sentorders.h"
#include "tests/support/testsob.h"
#include "world/bench/battle/battleworld.h"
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
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using aibench::aiPlayers;
using aibench::kMembers;

constexpr int kPlayers = 7;
constexpr int kBattalions = 76;
constexpr int kCommandCentre = 36;

// 7 computer players, 76 battalions of 12 scouts and their pools on a bare 256 x 256 grid of
// 4 x 4 territories: the AI alone.
struct world {
    std::vector<std::unique_ptr<jxtest::testSob>> units;
    C3dEngine engine;
    C3dEngine* previousEngine = nullptr;
    aiPlayers ai{12345};
    std::vector<player*>& players = ai.players;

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
        for (int n = 1; n <= kPlayers; ++n)
            ai.equip(jxtest::playingPlayerAt(n, 2));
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
        // The territories' flags first: the players' stores still list them.
        resetTerritories();
        jxtest::deleteTablePlayers();
        delete theObjectMap;
        theObjectMap = nullptr;
        the3dEngine = previousEngine;
    }
    jxtest::testSob* unit(player* p, int type) {
        units.push_back(std::make_unique<jxtest::testSob>(p, type));
        units.back()->position = objpos(ai.upTo(256.0f), 0, ai.upTo(256.0f));
        p->storeObject(units.back().get());
        return units.back().get();
    }
    void frame() {
        gameClock.update(false);
        ai.pass();
    }
};

// The shipped tuning script applied to the catalogue (a world's reset leaves it bare).
bool applyShippedTuning() {
    setenv("JX_ROOT", JX_STAGE_DIR, 1);
    oxCFile::addPath("..\\Symbols");
    // The game's tuning object: it keeps the script whose values it applied.
    if (!theTuning)
        theTuning = new options();
    theTuning->loadAndApply();
    return theTuning->lastLoadReadScript();
}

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
    static const bool applied = applyShippedTuning();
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

// The AI beside the world: the battle benchmark's generated level (256 x 256, rolling hills) with
// its 1,000 tanks of eight players at war, the seven computer players' tanks in battalions of 12
// and their pools, the AI equipped and fed as above. Each frame runs the AI pass and then the
// world's frame (scene update, route orders, live-object pass, clock step), each timed on the
// game thread's processor clock: the means, the worst frames and the AI's share against the
// world's. The order messages the AI sends are carried out by nobody here, so the world is the
// battle's own. Argument 1 adds 4 x 4 territories, one for each computer player, and every
// territory manager (recon, defence spawner, attack, start-up, raid, object-type attack) with the
// transport and skirmish managers.
void aiBesideWorld(benchmark::State& state) {
    std::string why;
    const battleWorld::staged* stage = battleWorld::openStage(why);
    if (!stage) {
        state.SkipWithError(why.c_str());
        return;
    }
    constexpr int kTanks = 1000;
    battleWorld::battle level(*stage, kTanks);
    if (!level.ok) {
        state.SkipWithError("the level or its units could not be made");
        return;
    }
    const bool territoryManagers = state.range(0) != 0;
    aiPlayers ai(12345);
    const int battalions = aibench::equipEightSlotLevel(
        ai, level.tanks, float(battleWorld::levelSide(kTanks)), territoryManagers);
    for (int i = 0; i < battleWorld::kSettlingFrames; ++i) {
        ai.pass();
        level.frame();
        jxtest::takeSentOrders();
    }
    const auto threadSeconds = [] { return battleWorld::cpuOf(CLOCK_THREAD_CPUTIME_ID); };
    double aiTotal = 0, worldTotal = 0, aiWorst = 0, worldWorst = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        ai.pass();
        const double between = threadSeconds();
        level.frame();
        const double end = threadSeconds();
        aiTotal += between - start;
        worldTotal += end - between;
        aiWorst = std::max(aiWorst, between - start);
        worldWorst = std::max(worldWorst, end - between);
        ++frames;
        state.PauseTiming();
        jxtest::takeSentOrders();
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(frames, 1));
    state.counters["battalions"] = double(battalions);
    state.counters["ai mean us"] = aiTotal / n * 1e6;
    state.counters["ai worst us"] = aiWorst * 1e6;
    state.counters["world mean us"] = worldTotal / n * 1e6;
    state.counters["world worst us"] = worldWorst * 1e6;
    state.counters["ai/world"] = worldTotal > 0 ? aiTotal / worldTotal : 0.0;
    int32_t defenceManagers = 0;
    for (player* p : ai.players)
        for (aiBoltOnManager* m = p->getBoltOns()->first(); m; m = m->next)
            defenceManagers += m->typeId == aiBoltOnManager::kTerritoryDefence ? 1 : 0;
    state.counters["defence managers"] = double(defenceManagers);
    jxtest::clearJournal();
    if (territoryManagers)
        resetTerritories();
}
BENCHMARK(aiBesideWorld)->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);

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

// ---- one territory defence run -----------------------------------------------------------------

// One territory defence manager's run over 200 sightings: the first player owns the level's first
// territory, its recon manager holds 200 sightings of the second player's units standing there,
// and its defence battalion (made and filled from the pool by the first run) engages the
// strongest of them every run. After the opening minute, so that the sizing and the gun checks
// run too. Absolute figures.
void defenceRun(benchmark::State& state) {
    constexpr int kSightings = 200;
    world w;
    player* p = w.players[0];
    player* enemy = w.players[1];
    terrIterator::createAll();
    territory::buildJoinedLists();
    territory::linkNeighbours();
    territory::linkAdjacentGroups();
    territories[0]->setOwner(p, false);
    p->setCredits(10000);
    p->setTechLevel(objectInfo::getMaxTechLevel());
    aiReconManager* recon = jxtest::giveRecon(p);
    for (int32_t& priority : recon->territoryPriority)
        priority = 2;
    const float side = territories[0]->getMaxX() - territories[0]->getMinX();
    for (int i = 0; i < kSightings; ++i) {
        jxtest::testSob* u = w.unit(enemy, 1 + i % 12);
        u->position = objpos(1.0f + float((i * 7) % int(side - 2.0f)), 0,
                             1.0f + float((i * 13) % int(side - 2.0f)));
        theObjectMap->move(u);
        jxtest::plantSighting(recon, u->objType, u->handleRecord.handle, u->position,
                              enemy->getPlayerNumber());
    }
    auto* manager = static_cast<aiTerritoryDefenceManager*>(
        p->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryDefence, 0, 0));
    manager->setTerritory(territories[0]);
    while (gameClock.getTime() <= aiTerritoryDefenceManager::kOpeningMs)
        gameClock.update(false);
    manager->process(p);
    for (auto _ : state) {
        manager->process(p);
        state.PauseTiming();
        jxtest::takeSentOrders();
        state.ResumeTiming();
    }
    state.counters["sightings"] = double(recon->countSightings());
    jxtest::clearJournal();
}
BENCHMARK(defenceRun)->Unit(benchmark::kMicrosecond);

// ---- one recon run ------------------------------------------------------------------------------

// One recon manager's run (its radar planning off, so that every run scans) for the first
// player, with a command centre, over the world's 1,080 units of seven players on 16 x 16
// territories (256 territory entries): the scouting, the radar and unit scans and the territory
// priorities. Absolute figures.
void reconRun(benchmark::State& state) {
    if (!openBenchFrontEnd()) {
        state.SkipWithError("the front end did not open");
        return;
    }
    world w;
    // The units' sight comes from the shipped values.
    if (!applyShippedTuning()) {
        state.SkipWithError("the shipped tuning script was not read");
        return;
    }
    resetTerritories();
    territory::layoutGrid(oxCBox2d(0, 0, 256, 256), 16, 16);
    terrIterator::createAll();
    territory::buildJoinedLists();
    territory::linkNeighbours();
    territory::linkAdjacentGroups();
    player* p = w.players[0];
    p->setTechLevel(objectInfo::getMaxTechLevel());
    p->setCommandCentreHandle(w.unit(p, kCommandCentre)->handleRecord.handle);
    for (const std::unique_ptr<jxtest::testSob>& u : w.units)
        theObjectMap->move(u.get());
    // Each player on a team of its own: every other player's units are enemies to record.
    std::vector<std::unique_ptr<CTeam>> teams;
    for (player* member : w.players) {
        teams.push_back(std::make_unique<CTeam>());
        teams.back()->addPlayer(member);
        member->setTeam(teams.back().get());
    }
    aiReconManager* recon = jxtest::giveRecon(p);
    recon->buildRadars = false;
    recon->process(p);
    for (auto _ : state) {
        recon->process(p);
        state.PauseTiming();
        jxtest::takeSentOrders();
        gameClock.update(false);
        state.ResumeTiming();
    }
    state.counters["units"] = double(w.units.size());
    state.counters["territories"] = double(numTerritories);
    state.counters["sightings"] = double(recon->countSightings());
    for (player* member : w.players)
        member->setTeam(nullptr);
    jxtest::clearJournal();
}
BENCHMARK(reconRun)->Unit(benchmark::kMicrosecond);

// ---- the site search at its worst --------------------------------------------------------------

constexpr int kSiteSide = 256;
constexpr int kTower = 40;
constexpr int kConstructionRobot = 9;
constexpr int kTank = 12;
constexpr uint32_t kSiteSeed = 4242;
// A flat footprint of 4.4 x 2.4 units for the tower (the shipped models come with a level).
const char kSiteModel[] =
    "scene ( mesh ( name(\"sm\") size(3,1) vertex(-2.2,0,-1.2,0,0) vertex(2.2,0,-1.2,1,0) "
    "vertex(0,1,1.2,0,1) face(0,1,2) ) )\n"
    "object ( node ( name(\"site\") parent(\"scene\") ) part ( mesh(\"sm\") ) )\n";

// The engine of the opened front end with the tower's footprint as its model, once.
bool siteModelReady() {
    static const bool ready = [] {
        if (!openBenchFrontEnd() || !the3dEngine)
            return false;
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        if (!oxLoadKeywords())
            return false;
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "jx_ai_bench_site.oxs";
        std::ofstream(file) << kSiteModel;
        const uint32_t id = the3dEngine->database.addModel(oxCName(file.string().c_str()));
        if (id == uint32_t(-1))
            return false;
        the3dEngine->modelIds[kTower] = int32_t(id);
        return true;
    }();
    return ready;
}

// Every position of the spiral in the player's land, and an enemy tank on each, so that the
// real site test (the footprint's model made and its cells searched for objects) refuses all 20:
// the search makes every check it may. The generator is seeded alike before each search, so
// that the spiral's jitter puts the positions where the tanks stand.
void buildSiteWorstCase(benchmark::State& state) {
    if (!siteModelReady()) {
        state.SkipWithError("the front end or the site model did not open");
        return;
    }
    jxtest::resetAll();
    int savedGrid[3];
    for (int i = 0; i < 3; ++i) {
        savedGrid[i] = the3dEngine->gridSize[i];
        the3dEngine->gridSize[i] = kSiteSide;
    }
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    jxtest::playingPlayerAt(0, 0);
    player* red = jxtest::playingPlayerAt(1, 2);
    player* blue = jxtest::playingPlayerAt(2, 2);
    theObjectMap = new ObjectMap(16, float(kSiteSide));
    territory::layoutGrid(oxCBox2d(0, 0, kSiteSide, kSiteSide), 4, 4);
    for (int i = 0; i < 16; ++i)
        territories[i]->currentFlag->owner = red;
    jxtest::landMap ground(kSiteSide);
    oxCMap map;
    map.setGridDim(kSiteSide, false);
    the3dEngine->map = &map;
    red->setResourceManager(new aiResourceManager(red));
    aiActionEngine* engine = red->getActionEngine();
    std::vector<std::unique_ptr<jxtest::testSob>> standing;
    const auto stand = [&](player* owner, int type, const objpos& at) {
        standing.push_back(std::make_unique<jxtest::testSob>(owner, type));
        jxtest::testSob* u = standing.back().get();
        u->position = u->centre = at;
        owner->storeObject(u);
        theObjectMap->move(u);
        return u;
    };
    jxtest::testSob* robot = stand(red, kConstructionRobot, objpos(128, 0, 128));
    gameRandom.setSeed(kSiteSeed);
    const std::vector<objpos> walk = aitest::siteSearchWalk(objpos(128, 0, 128), red);
    for (const objpos& at : walk)
        stand(blue, kTank, at);
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gameRandom.setSeed(kSiteSeed);
        state.ResumeTiming();
        uint8_t out = 0;
        objpos start(128, 0, 128);
        found += engine->findBuildSite(robot, out, kTower, start, false, false) ? 1 : 0;
    }
    state.counters["positions"] = double(walk.size());
    if (walk.size() != size_t(aiActionEngine::kMaxMapChecks))
        state.SkipWithError("the spiral did not reach all its positions in the player's land");
    else if (found != 0)
        state.SkipWithError("a site was found: not the worst case");
    standing.clear();
    the3dEngine->map = nullptr;
    jxtest::deleteTablePlayers();
    resetTerritories();
    delete theObjectMap;
    theObjectMap = nullptr;
    for (int i = 0; i < 3; ++i)
        the3dEngine->gridSize[i] = savedGrid[i];
    jxtest::clearJournal();
}
BENCHMARK(buildSiteWorstCase)->Unit(benchmark::kMicrosecond);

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
