// The territories per game update with a full table of 256 and eight players (the income with
// the percentages, and the census step on 3,072 command objects), and reading a level section
// of 256 territories with its owners, joins, flags, priorities and names, then linking them as
// the level load does. Run by hand from build/; figures are CPU time per call.
#include "oxfile.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "world/building.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "neterror.h"

namespace {

// Three benchmarks share one world built by Table: a 16 by 16 territory grid, nine player slots
// and 3,072 buildings at seeded random places. Each building files itself in theObjectMap as it is
// constructed, so the map must exist first. updateIncome and scanNext step the game clock and run
// against that world, while readSection writes a level section to a temporary file and reads it
// into the same global territories.
class benchObject : public building {
  public:
    benchObject(player* owner, int type, const objpos& at) : building(type, at, owner) {
        position = at;
        theObjectMap->move(this);
    }
    int executeOrder() override { return 0; }
};

struct Table {
    C3dEngine engine;
    std::vector<benchObject*> objects;

    Table() {
        jxtest::resetAll();
        for (int n = 0; n <= 8; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
        engine.gridSize[0] = 1024;
        the3dEngine = &engine;
        theObjectMap = new ObjectMap(16, 1024.0f);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.update(false);
        territory::layoutGrid(16, 16);
        // Slot 0 has a share as well: 256 = 28 x 9 + 4, so owners 0 to 3 hold 29 territories and
        // the others 28.
        for (int i = 0; i < MAX_TERRITORIES; ++i)
            territories[i]->setOwner(cJxGamePlayers::getPlayer(i % 9), false);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> coordinate(0.0f, 1024.0f);
        // Each of players 1 to 8 gets 384 objects. As 8 and 70 are both even, a player sees only
        // half of the types: player 1 gets 1, 9, 17 and so on, all odd.
        for (int i = 0; i < 3072; ++i)
            objects.push_back(new benchObject(cJxGamePlayers::getPlayer(1 + i % 8), 1 + i % 70,
                                              objpos(coordinate(random), 0, coordinate(random))));
        territory::buildJoinedLists();
        restartTerritoryScan();
    }
};

Table& table() {
    // Built on the first call and kept until exit, because the3dEngine points at the engine inside
    // it.
    static Table t;
    return t;
}

void updateIncome(benchmark::State& state) {
    table();
    for (auto _ : state) {
        gameClock.update(false);
        territory::updateIncome();
    }
}
BENCHMARK(updateIncome);

void scanNext(benchmark::State& state) {
    table();
    int64_t censuses = 0;
    for (auto _ : state) {
        gameClock.update(false);
        const int32_t before = territoryScanIndex;
        territory::scanNext();
        // Adds 1 only when the call moved the scan index, so the counter tells how many of the
        // timed calls got that far.
        censuses += territoryScanIndex != before;
    }
    state.counters["censuses"] = double(censuses);
}
BENCHMARK(scanNext);

// A section of 256 territories: the grid, every owner, 32 joined pairs, moved flags,
// priorities and names.
std::string sectionText() {
    std::string s = "( level ( title ( \"bench\" ) territories (\n territorygrid ( 16 16 )\n";
    char line[96];
    for (int i = 0; i < MAX_TERRITORIES; ++i) {
        // Owners run from -1 to 7: territory 0 gets -1, 8 gets 7 and 9 gets -1 again.
        std::snprintf(line, sizeof line, " territoryowner ( %d %d )\n", i, i % 9 - 1);
        s += line;
    }
    for (int i = 0; i < 32; ++i) {
        std::snprintf(line, sizeof line, " territoryjoin ( %d %d -1 %d )\n", i * 8, i * 8 + 1,
                      i % 8);
        s += line;
    }
    for (int i = 0; i < MAX_TERRITORIES; ++i) {
        // The longest of these lines, for a three-digit territory, is 92 characters and its end
        // mark, close to the 96 of the buffer; snprintf would cut a longer one without a word.
        std::snprintf(line, sizeof line,
                      " territoryflag ( %d 10.5 0 20.5 ) territorypriority ( %d %d )"
                      " territoryname ( %d \"T%d\" )\n",
                      i, i, i % 5, i, i);
        s += line;
    }
    return s + ") ) )\n";
}

void readSection(benchmark::State& state) {
    table();
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/territory_bench_%d.qlv", int(getpid()));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first read.
    std::ofstream(name) << sectionText();
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    for (auto _ : state) {
        oxCScript script;
        bool ok =
            script.openRead(name, true) && loadEditorSymbols() && territory::readSection(&script);
        territory::buildJoinedLists();
        territory::linkNeighbours();
        territory::linkAdjacentGroups();
        benchmark::DoNotOptimize(ok);
        // The 32 joins pair 64 different territories (0 with 1, 8 with 9, up to 248 with 249), and
        // each pair counts as one: 256 - 32 = 224.
        if (!ok || numTerritories != 224)
            state.SkipWithError("the section did not read");
    }
    std::remove(name);
}
// Keep this after the other two: it leaves the shared table with 224 territories instead of the
// full 256.
BENCHMARK(readSection)->Unit(benchmark::kMillisecond);

} // namespace
