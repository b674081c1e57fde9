// Ring places for an attack: 50 tanks standing 30 to 45 units from a target ask the shared
// formation, one after the other, for a place in their weapon's ring (10.5 to 28.5) from which
// they see the target, as an attack command of the selection does: the lead without the grid,
// the others on free cells only, the formation reset after the command. The ground is a 256-unit
// map of land with a flat terrain, the line of sight the fake's (free), so the figure is the
// search's own work: the region, terrain and ring tests of every point tried.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "oxdummy.h"
#include "oxmap.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/testsob.h"
#include "world/formation.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kTank = 12;
constexpr int kSide = 256;
constexpr int kAttackers = 50;

struct field {
    field() {
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, float(kSide));
        map.setGridDim(kSide, false);
        engine.map = &map;
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        engine.markerNodes[0] = &markerA;
        engine.markerNodes[1] = &markerB;
        savedEngine = the3dEngine;
        the3dEngine = &engine;
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        savedCells = attributeMap::cells;
        savedSide = attributeMap::mapSide;
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        owner = cJxGamePlayers::addPlayer(1, 0, 2);
        std::mt19937 random(50);
        std::uniform_real_distribution<float> distance(30.0f, 45.0f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (int i = 0; i < kAttackers; ++i) {
            const float a = angle(random), d = distance(random);
            attackers.push_back(std::make_unique<jxtest::testSob>(owner, kTank));
            attackers.back()->position =
                objpos(target.x + d * std::sin(a), 0.0f, target.z + d * std::cos(a));
        }
    }
    ~field() {
        attackers.clear();
        cJxGamePlayers::removePlayer(owner);
        delete owner;
        attributeMap::cells = savedCells;
        attributeMap::mapSide = savedSide;
        the3dEngine = savedEngine;
        engine.map = nullptr;
        engine.markerNodes[0] = engine.markerNodes[1] = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
    }

    // One attack command: a place for every attacker; the number found.
    int attack() {
        formation& f = theFormation;
        f.ringMode = true;
        f.ringCentre = f.gridCentre = target;
        f.targetHandle = 0;
        f.targetRegion = regionNumberAt(target);
        f.spread = 0.0f;
        int found = 0;
        for (size_t i = 0; i < attackers.size(); ++i) {
            jxtest::testSob* u = attackers[i].get();
            f.ignoreGrid = i == 0;
            f.strict = i != 0;
            f.unit = u;
            f.canGoOn = 1;
            f.cannotGoOn = 0;
            f.candidate = f.groupCentre = u->position;
            f.unitRegion = regionNumberAt(u->position);
            f.outerHalf = 28.5f;
            f.outerSq = 28.5f * 28.5f;
            f.innerHalf = 10.5f;
            f.innerSq = 10.5f * 10.5f;
            if (f.arrangeUnits())
                ++found;
        }
        f.reset();
        return found;
    }

    C3dEngine engine;
    C3dEngine* savedEngine = nullptr;
    oxCMap map;
    oxCDummy markerA, markerB;
    std::vector<uint32_t> cells;
    uint32_t* savedCells = nullptr;
    int32_t savedSide = 0;
    player* owner = nullptr;
    objpos target{128.0f, 0.0f, 128.0f};
    std::vector<std::unique_ptr<jxtest::testSob>> attackers;
};

void BM_RingPlacesFor50Attackers(benchmark::State& state) {
    field f;
    int found = 0;
    for (auto _ : state)
        found = f.attack();
    state.counters["placed"] = found;
    state.counters["attackers"] = kAttackers;
}
BENCHMARK(BM_RingPlacesFor50Attackers)->Unit(benchmark::kMicrosecond);

} // namespace
