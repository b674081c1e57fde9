// Free spots among 200 units: the units stand on a 256-unit map of land in a 40 x 40 patch
// around its centre, one to four units apart, all filed in the object grid; each of them in turn
// asks for a free spot keeping 1.0 from every other unit around where it stands (as a crowded
// unit steps aside), and once more with a target (as an attacker goes next to a building). The
// figure is one search: its candidates' region, ground, object-grid and exclusion tests.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/landmap.h"
#include "tests/support/testsob.h"
#include "world/freespace.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kTank = 12;
constexpr int kSide = 256;
constexpr int kUnits = 200;

struct crowd {
    crowd() {
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, float(kSide));
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        savedEngine = the3dEngine;
        the3dEngine = &engine;
        owner = cJxGamePlayers::addPlayer(1, 0, 2);
        std::mt19937 random(200);
        std::uniform_real_distribution<float> across(108.0f, 148.0f);
        for (int i = 0; i < kUnits; ++i) {
            units.push_back(std::make_unique<jxtest::testSob>(owner, kTank));
            jxtest::testSob* u = units.back().get();
            owner->storeObject(u);
            u->position = objpos(across(random), 0.0f, across(random));
            if (u->mapEntry.cell)
                theObjectMap->move(u);
            else
                theObjectMap->add(u);
        }
    }
    ~crowd() {
        units.clear();
        cJxGamePlayers::removePlayer(owner);
        delete owner;
        the3dEngine = savedEngine;
        delete theObjectMap;
        theObjectMap = nullptr;
    }

    // Every unit asks once; the number of spots found.
    int searchAll(bool withTarget) {
        int found = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            jxtest::testSob* u = units[i].get();
            game_object* target = withTarget ? units[(i + 1) % units.size()].get() : nullptr;
            objpos spot = target ? target->position : u->position;
            if (findFreeSpaceAround(u, spot, target, 0.0f, true, 1.0f, true, nullptr))
                ++found;
        }
        return found;
    }

    jxtest::landMap ground{kSide};
    C3dEngine engine;
    C3dEngine* savedEngine = nullptr;
    player* owner = nullptr;
    std::vector<std::unique_ptr<jxtest::testSob>> units;
};

void searches(benchmark::State& state, bool withTarget) {
    crowd c;
    int found = 0;
    for (auto _ : state) {
        gameRandom.setSeed(12345);
        found = c.searchAll(withTarget);
    }
    state.counters["found"] = found;
    state.counters["search"] =
        benchmark::Counter(double(kUnits) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FreeSpotAmong200Units(benchmark::State& state) {
    searches(state, false);
}
void BM_FreeSpotNextToATargetAmong200Units(benchmark::State& state) {
    searches(state, true);
}
BENCHMARK(BM_FreeSpotAmong200Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeSpotNextToATargetAmong200Units)->Unit(benchmark::kMicrosecond);

} // namespace
