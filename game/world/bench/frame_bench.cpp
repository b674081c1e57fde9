// The command objects' frame update: preUpdate of 1,000 command objects of three players; sight
// and spotting at one density from 150 to 1,200 units, with and without the grid's sight index;
// the spotting queries of the object grid side by side with a linear scan of the same objects;
// 500 vehicles driving their paths through the engine's animation, one frame at a time.
#include "catalogue/objinfo.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "oxpath.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/playertable.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/fogofwar.h"
#include "world/objectmap.h"
#include "world/vehicle.h"

#include "neterror.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSide = 256;

class benchUnit : public vehicle {
  public:
    benchUnit(int type, player* who, objpos at, oxCNode* model) : vehicle(type, at, who) {
        node = model;
        setPositionFrom(at);
        position = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        // As the owner's object factory does.
        if (owner)
            owner->storeObject(this);
        state = GS_STAND;
    }
    ~benchUnit() override {
        if (node)
            node->unlink();
        node = nullptr;
    }
};

// A level with three players (two of them enemies of the third), an engine front of 256 units a
// side and the object grid.
struct world {
    explicit world(int levelSide = kSide) : side(levelSide) {
        for (int32_t& id : engine.modelIds)
            id = -1;
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = side;
        the3dEngine = &engine;
        theObjectMap = new ObjectMap(16, float(side));
        theFogOfWar = new fogOfWar(512);
        attributeMap::routeManager.initMap(kSide, attributeMap::kLand);
        players = {cJxGamePlayers::addPlayer(0, 0, 8), cJxGamePlayers::addPlayer(1, 0, 2),
                   cJxGamePlayers::addPlayer(2, 0, 5), cJxGamePlayers::addPlayer(2, 0, 3)};
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        gameClock.update(false);
    }
    ~world() {
        units.clear();
        nodes.clear();
        delete theFogOfWar;
        theFogOfWar = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
        the3dEngine = nullptr;
    }
    benchUnit* add(int type, player* who, objpos at) {
        nodes.emplace_back(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        units.push_back(std::make_unique<benchUnit>(type, who, at, nodes.back().get()));
        return units.back().get();
    }
    // count units of players 1..3 at random places, seeded.
    void scatter(int count, unsigned seed) {
        std::mt19937 draw(seed);
        std::uniform_real_distribution<float> at(1.0f, float(side) - 1.0f);
        for (int i = 0; i < count; ++i)
            add(12, players[size_t(1 + i % 3)], objpos(at(draw), 0.0f, at(draw)));
    }

    const int side;
    C3dEngine engine;
    std::vector<player*> players;
    std::vector<std::unique_ptr<oxCNode>> nodes;
    std::vector<std::unique_ptr<benchUnit>> units;
};

void BM_PreUpdate1000(benchmark::State& state) {
    world w;
    const float sight = objectInfoTable[12]->visibleRange;
    objectInfoTable[12]->visibleRange = 20.0f;
    w.scatter(1000, 11);
    long spotted = 0;
    for (auto _ : state) {
        for (auto& u : w.units) {
            u->preUpdate();
            spotted += u->sightList.count;
        }
    }
    benchmark::DoNotOptimize(spotted);
    objectInfoTable[12]->visibleRange = sight;
}
BENCHMARK(BM_PreUpdate1000)->Unit(benchmark::kMicrosecond);

// The preparation of the live-object pass at one density (1,000 units on 256 x 256, the level
// growing with them), with the grid's sight index as the pass makes it (1) and without (0): sight
// and spotting of 150 to 1,200 units.
void BM_SightAtOneDensity(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool indexed = state.range(1) != 0;
    world w(int(std::lround(std::sqrt(double(count) * 256.0 * 256.0 / 1000.0))));
    const float sight = objectInfoTable[12]->visibleRange;
    objectInfoTable[12]->visibleRange = 20.0f;
    w.scatter(count, 11);
    long spotted = 0;
    for (auto _ : state) {
        if (indexed)
            theObjectMap->indexCommandObjects();
        for (auto& u : w.units) {
            u->preUpdate();
            spotted += u->sightList.count;
        }
        theObjectMap->dropIndex();
    }
    state.counters["in sight/unit"] = double(spotted) / double(state.iterations()) / double(count);
    objectInfoTable[12]->visibleRange = sight;
}
BENCHMARK(BM_SightAtOneDensity)
    ->ArgsProduct({{150, 300, 600, 1200}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The spotting query alone: the grid's enemy radius query per object.
void BM_SpottingGrid1000(benchmark::State& state) {
    world w;
    w.scatter(1000, 11);
    long found = 0;
    for (auto _ : state) {
        for (auto& u : w.units) {
            theObjectMap->beginRadiusQuery(u->position, 20.0f, OBJMAP_COMMAND);
            float d;
            while (theObjectMap->nextEnemyInRadius(&d, u->owner))
                ++found;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["found/frame"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SpottingGrid1000)->Unit(benchmark::kMicrosecond);

// The same answers by a scan of every object for every object.
void BM_SpottingLinear1000(benchmark::State& state) {
    world w;
    w.scatter(1000, 11);
    long found = 0;
    for (auto _ : state) {
        for (auto& u : w.units) {
            for (auto& e : w.units) {
                if (e->owner == u->owner || u->owner->isFriendOf(e->owner))
                    continue;
                if (u->position.distanceSquaredXZ(e->position) <= 400.0f)
                    ++found;
            }
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["found/frame"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SpottingLinear1000)->Unit(benchmark::kMicrosecond);

// 500 tanks of three players driving long paths: one frame is the drive step of each and the
// update of its path node (the scene update's part, as there is no scene here). A tank that
// arrived lets go of its path, which deletes the path node: the node is asked of the tank every
// frame, never kept, and the tank is sent on a new path.
void BM_Drive500(benchmark::State& state) {
    world w;
    const float speed = objectInfoTable[12]->getMovementSpeed();
    objectInfoTable[12]->setMovementSpeed(1.0f);
    std::mt19937 draw(5);
    std::uniform_real_distribution<float> at(10.0f, float(kSide) - 10.0f);
    const auto drive = [&](benchUnit* u) {
        u->path = new apath(u->position, objpos(at(draw), 0.0f, at(draw)), u->routeVehicle);
        u->state = GS_DRIVE;
    };
    for (int i = 0; i < 500; ++i)
        drive(w.add(12, w.players[size_t(1 + i % 3)], objpos(at(draw), 0.0f, at(draw))));
    float now = 0.0f;
    oxCAnimator::setTime(now, true);
    long steps = 0;
    long arrivals = 0;
    for (auto _ : state) {
        now += 0.066f;
        oxCAnimator::setTime(now, false);
        for (auto& u : w.units) {
            u->vehDrive();
            if (!u->path) {
                ++arrivals;
                drive(u.get());
            } else if (oxCPath* node = u->path->getPathNode()) {
                node->update();
            }
            ++steps;
        }
    }
    benchmark::DoNotOptimize(steps);
    state.counters["arrivals"] = double(arrivals);
    for (auto& u : w.units)
        u->cancelPath();
    apath::discard();
    objectInfoTable[12]->setMovementSpeed(speed);
}
BENCHMARK(BM_Drive500)->Unit(benchmark::kMicrosecond);

} // namespace
