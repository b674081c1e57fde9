// 100 buildings under a blast calling for help: an enemy shot's splash reaches every building of
// a base on open land with 200 idle defenders around it, standing on free ground between the
// buildings' footprints (units on blocked ground never help); each surviving building turns to the
// shooter and calls for help (one call per owner and second: the owner's last call is forgotten
// before each blast, and the help orders are taken back after it). Absolute figures.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/landmap.h"
#include "world/building.h"
#include "world/objectmap.h"
#include "world/shot.h"
#include "world/shothit.h"
#include "world/sob.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kTank = 10;
constexpr int kRefinery = 48;
constexpr float kRadius = 12.0f;
constexpr int kSide = 256;
constexpr size_t kDefenders = 200;
// Draws of a place for the defenders before the base is given up as too crowded.
constexpr int kPlaceTries = 100000;

class benchBuilding : public building {
  public:
    benchBuilding(const objpos& at, player* owner) : building(kRefinery, at, owner) {
        centre = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        owner->storeObject(this);
    }
    int executeOrder() override { return 0; }
};

class benchUnit : public sob {
  public:
    benchUnit(const objpos& at, player* owner) : sob(owner, kTank) {
        position = centre = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        owner->storeObject(this);
    }
    void startMove() override {}
    float getSpeed() override { return 1.0f; }
};

struct base {
    base() {
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, float(kSide));
        // Open land of the map's size: without it every point reads as blocked and no defender
        // ever helps.
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        savedEngine = the3dEngine;
        the3dEngine = &engine;
        players[0] = cJxGamePlayers::addPlayer(0, 0, 8);
        players[1] = cJxGamePlayers::addPlayer(1, 0, 2);
        players[2] = cJxGamePlayers::addPlayer(2, 0, 5);
        teams[0].addPlayer(players[1]);
        teams[1].addPlayer(players[2]);
        std::mt19937 random(100);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> inside(0.0f, kRadius * 0.99f);
        const auto near = [&] {
            const float a = angle(random), d = inside(random);
            return objpos(128.0f + d * std::cos(a), 0.0f, 128.0f + d * std::sin(a));
        };
        for (int i = 0; i < 100; ++i) {
            buildings.push_back(std::make_unique<benchBuilding>(near(), players[1]));
            buildings.back()->maxHealth = buildings.back()->health = 1e9f;
        }
        // The buildings' footprints are marked by now: a defender takes the next free place.
        for (int tries = 0; defenders.size() < kDefenders && tries < kPlaceTries; ++tries) {
            const objpos at = near();
            if (attributeMap::getGroundClass(at, 0, 0, 1))
                defenders.push_back(std::make_unique<benchUnit>(at, players[1]));
        }
        attacker = std::make_unique<benchUnit>(objpos(150.0f, 0.0f, 128.0f), players[2]);
        blast = std::make_unique<genericBullet>(attacker.get(), 100, 0);
        blast->health = 1.0f;
        objectInfoTable[kRefinery]->visibleRange = 20.0f;
    }
    ~base() {
        blast.reset();
        attacker.reset();
        defenders.clear();
        buildings.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
        the3dEngine = savedEngine;
        for (player* p : players) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
    }
    jxtest::landMap land{kSide};
    C3dEngine engine;
    C3dEngine* savedEngine = nullptr;
    player* players[3] = {};
    CTeam teams[2];
    std::vector<std::unique_ptr<benchBuilding>> buildings;
    std::vector<std::unique_ptr<benchUnit>> defenders;
    std::unique_ptr<benchUnit> attacker;
    std::unique_ptr<genericBullet> blast;
};

void BM_HundredBuildingsUnderABlastCallForHelp(benchmark::State& state) {
    base field;
    if (field.defenders.size() < kDefenders) {
        state.SkipWithError("no free ground for the defenders between the footprints");
        return;
    }
    int64_t helpers = 0;
    for (auto _ : state) {
        field.players[1]->lastHelpCallTime = player::kNoHelpCall;
        applySplashDamage(field.blast.get(), nullptr, objpos(128.0f, 0.0f, 128.0f), kRadius, 1.0f,
                          0.2f, 5.0f);
        state.PauseTiming();
        for (auto& u : field.defenders) {
            helpers += u->orders.count;
            u->orders.clear();
        }
        state.ResumeTiming();
    }
    state.counters["helpers"] =
        benchmark::Counter(double(helpers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HundredBuildingsUnderABlastCallForHelp)->Unit(benchmark::kMicrosecond);

} // namespace
