// The building classes' work: 100 anti-tank guns' per-tick update beside 100 of the frame's test
// guns (the ratio is the figure; both without models, guarding a point, on one map); a 64-piece
// wall line laid between two towers and removed again while the attribute map is live (each cell
// change goes to the route search under its lock); a 32-segment bridge collapsed and repaired
// (absolute figures); the teleporter's destination test over 200 friendly tanks that all fail
// to see it (behind a ring of high ground) beside 200 bare line-of-sight tests of the same
// pairs (the ratio is the figure); 200 creatures of every class roaming through
// `qALife::updateAll`, one 66 ms frame each (absolute); 100 destroyed tanks' death explosions in
// one frame over the staged effect models, and both sets of range rings placed once per frame
// (absolute); the end-of-frame housekeeping returning 200 finished exploders and 200 trail holders
// (absolute); the selected unit's route display on an unchanged route beside one rebuilt every
// frame (the ratio is the figure).
#include "buildings/alife.h"
#include "buildings/antitankgun.h"
#include "buildings/bridge.h"
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "buildings/nodeutil.h"
#include "buildings/teleporter.h"
#include "buildings/tests/testbuildings.h"
#include "buildings/wall.h"
#include "buildings/wallTower.h"
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "neterror.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/stagedeffects.h"
#include "tests/support/testsob.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include "oxdummy.h"
#include "oxexploder.h"
#include "oxgroup.h"
#include "oxpath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSide = 256;
constexpr int kGuns = 100;

struct field {
    field() {
        if (!objectInfoTable[10])
            installBuiltInCatalogue();
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        theObjectMap = new ObjectMap(16, float(kSide));
        theObjectHandler = new jxCObjectHandler();
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        owner = cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::setLocalPlayer(owner->getPlayerNumber());
    }
    ~field() {
        attributeMap::live = false;
        delete theObjectHandler;
        theObjectHandler = nullptr;
        for (player* p : {owner, neutral}) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
        cJxGamePlayers::setLocalPlayer(0);
        delete theObjectMap;
        theObjectMap = nullptr;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
    }
    template <class T> T* add(T* b) {
        owner->storeObject(b);
        theObjectMap->move(b);
        b->combat->setGuardPointFrom(objpos(b->position.x, 0.0f, b->position.z + 5.0f));
        b->combat->addAggression(AGGRESSION_GUARD);
        return b;
    }
    std::vector<uint32_t> cells;
    player* neutral = nullptr;
    player* owner = nullptr;
};

objpos gunPlace(int i) {
    return objpos(8.5f + 12.0f * float(i % 10), 0.0f, 8.5f + 12.0f * float(i / 10));
}

template <class Gun> void runGuns(benchmark::State& state) {
    field f;
    std::vector<Gun*> guns;
    for (int i = 0; i < kGuns; ++i)
        guns.push_back(f.add(new Gun(gunPlace(i), f.owner)));
    for (auto _ : state)
        for (Gun* g : guns)
            benchmark::DoNotOptimize(g->update());
}

void BM_HundredAntiTankGunsUpdate(benchmark::State& state) {
    runGuns<antitankgun>(state);
}

void BM_HundredTestGunsUpdate(benchmark::State& state) {
    runGuns<jxtest::testGun>(state);
}

void BM_SixtyFourPieceWallLaidAndRemoved(benchmark::State& state) {
    field f;
    attributeMap::routeManager.initMap(kSide, 0);
    attributeMap::pushAll();
    wallTower* a = new wallTower(objpos(40.5f, 0.0f, 100.5f), f.owner);
    wallTower* b = new wallTower(objpos(168.5f, 0.0f, 100.5f), f.owner);
    f.owner->storeObject(a);
    f.owner->storeObject(b);
    theObjectMap->move(a);
    theObjectMap->move(b);
    int64_t pieces = 0;
    for (auto _ : state) {
        std::vector<commandObj*> line;
        for (commandObj* p = buildWallBetween(f.owner, a, b); dynamic_cast<wall*>(p);
             p = wall::nextPiece(p))
            line.push_back(p);
        pieces += int64_t(line.size());
        for (commandObj* p : line)
            theObjectHandler->deleteObject(p);
    }
    state.counters["pieces"] = benchmark::Counter(double(pieces) / double(state.iterations()));
}

void BM_ThirtyTwoSegmentBridgeCollapsedAndRepaired(benchmark::State& state) {
    field f;
    attributeMap::routeManager.initMap(kSide, 0);
    attributeMap::pushAll();
    auto* span = new bridge(objpos(120.0f, 0.0f, 60.0f), f.neutral);
    f.neutral->storeObject(span);
    theObjectMap->move(span);
    span->layout(66, true, false);
    for (auto _ : state) {
        span->collapseQuietly();
        span->health = span->getMaxHealth();
        span->state = GS_UNDER_BRIDGE_REPAIR;
        span->pendingState = 0;
        span->update();
        span->update();
    }
    state.counters["segments"] = double(span->getSegmentCount());
}

constexpr int kFriends = 200;
const objpos kDestination(128.5f, 0.0f, 128.5f);

// 200 of the owner's tanks within their sight of the destination, all cut off from it by a ring
// of high ground around it.
struct sightField : field {
    // The tanks see 15 (the built-in records give them no sight); they stand 10 away.
    sightField() : savedReach(objectInfoTable[10]->visibleRange) {
        objectInfoTable[10]->visibleRange = 15.0f;
        const float r = 10.0f;
        for (int i = 0; i < kFriends; ++i) {
            const float a = 6.2831853f * float(i) / float(kFriends);
            auto* u = new jxtest::testSob(owner, 10);
            u->position =
                objpos(kDestination.x + r * std::sin(a), 0.0f, kDestination.z + r * std::cos(a));
            u->setPositionFrom(u->position);
            theObjectMap->move(u);
            owner->storeObject(u);
            theObjectHandler->addFirst(u);
            tanks.push_back(u);
        }
        for (int z = -3; z <= 3; ++z)
            for (int x = -3; x <= 3; ++x)
                if (std::max(std::abs(x), std::abs(z)) == 3)
                    cells[size_t(128 + z) * kSide + size_t(128 + x)] |= attributeMap::kObstacle;
        asking = tanks.front();
    }
    ~sightField() { objectInfoTable[10]->visibleRange = savedReach; }
    float savedReach;
    std::vector<jxtest::testSob*> tanks;
    game_object* asking = nullptr;
};

void BM_CanSeeDestinationOver200Friends(benchmark::State& state) {
    sightField f;
    int seen = 0;
    for (auto _ : state)
        seen += teleporter::canSeeDestination(f.asking, kDestination) ? 1 : 0;
    state.counters["seen"] = double(seen);
}

void BM_BareLineOfSight200(benchmark::State& state) {
    sightField f;
    oxCDummy from, to;
    to.setTranslation(oxCVector3d(kDestination.x, 0.0f, kDestination.z), OX_TRANSFORM_SET);
    int seen = 0;
    for (auto _ : state)
        for (jxtest::testSob* u : f.tanks) {
            from.setTranslation(oxCVector3d(u->position.x, 0.5f, u->position.z), OX_TRANSFORM_SET);
            seen += nodeUtil::hasLineOfSight(&from, &to, false) ? 1 : 0;
        }
    state.counters["seen"] = double(seen);
}

// 200 creatures, the kinds in turn, spread over the map with a spawn point each; the clock steps
// a fixed frame so that they move.
void BM_TwoHundredCreaturesUpdateAll(benchmark::State& state) {
    field f;
    const oxCBox2d savedArea = attributeMap::playArea;
    attributeMap::playArea = oxCBox2d(0.0f, 0.0f, float(kSide), float(kSide));
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    gameClock.update(false);
    qALife::resetAll();
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "alife%02d_01", i % 8);
        qALife::createByName(
            name, objpos(20.0f + float(i % 20) * 10.0f, 0.0f, 20.0f + float(i / 20) * 20.0f));
    }
    for (auto _ : state) {
        gameClock.update(false);
        qALife::updateAll();
    }
    state.counters["creatures"] = double(qALife::count());
    qALife::deleteAll();
    netCError::setNetERRORS_BEFORE_FLUSH(0);
    attributeMap::playArea = savedArea;
}

// 100 tanks destroyed in one frame: each one's death response, crater test and exploder (made from
// the staged model, detonated and stepped once). The exploders go back to the database between
// frames, outside the timing.
void BM_HundredDeathExplosionsInAFrame(benchmark::State& state) {
    field f;
    C3dEngine engine;
    jxtest::stagedEffectModels models(engine);
    std::vector<jxtest::testSob*> tanks;
    std::vector<oxCGroup> bodies(100);
    for (int i = 0; i < 100; ++i) {
        auto* u = new jxtest::testSob(f.owner, 10);
        u->position = objpos(20.5f + float(i % 10) * 8.0f, 0.0f, 20.5f + float(i / 10) * 8.0f);
        bodies[size_t(i)].setTranslation(oxCVector3d(u->position.x, 0.0f, u->position.z),
                                         OX_TRANSFORM_SET);
        u->node = &bodies[size_t(i)];
        f.owner->storeObject(u);
        theObjectHandler->addFirst(u);
        tanks.push_back(u);
    }
    int64_t exploders = 0;
    for (auto _ : state) {
        for (jxtest::testSob* u : tanks)
            benchmark::DoNotOptimize(playDeathEffects(u));
        state.PauseTiming();
        oxCList<oxCNode*>& flying = explodersInFlight();
        exploders += flying.count;
        for (int i = 0; i < flying.count; ++i)
            engine.freeModel(flying[i], 0);
        flying.count = 0;
        state.ResumeTiming();
    }
    state.counters["exploders"] = double(exploders) / double(state.iterations());
    for (jxtest::testSob* u : tanks)
        u->node = nullptr;
}

// Both ring sets of a selected unit placed once per frame, the game clock a frame further each
// time so that the rings turn.
void BM_BothRingSetsPerFrame(benchmark::State& state) {
    C3dEngine engine;
    jxtest::stagedEffectModels models(engine);
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    for (auto _ : state) {
        gameClock.update(false);
        showRangeRingsAboveWater(64.0f, 0.0f, 64.0f, 12.0f, 3.0f, 9.0f);
        showRangeRings(64.0f, 0.0f, 64.0f, 12.0f, 3.0f, 9.0f);
    }
    state.counters["models"] =
        double(rangeRing(0, 0).count + rangeRing(0, 1).count + rangeRing(0, 2).count +
               rangeRing(1, 0).count + rangeRing(1, 1).count + rangeRing(1, 2).count);
    netCError::setNetERRORS_BEFORE_FLUSH(0);
}

// 200 exploders that went off and 200 trail holders whose trails ended, returned by one
// end-of-frame housekeeping; they are taken from the database again between frames, outside
// the timing.
void BM_EndFrameCleanupOf200ExplodersAnd200TrailHolders(benchmark::State& state) {
    field f;
    C3dEngine engine;
    jxtest::stagedEffectModels models(engine);
    int64_t returned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 200; ++i) {
            if (auto* e = dynamic_cast<oxCExploder*>(createEffectModel(169))) {
                e->setFlag(OX_EXPLODER_EXPLODED);
                explodersInFlight().add(e);
            }
            registerTrailHolder(createEffectModel(339));
        }
        const int before = explodersInFlight().count + trailHolders().count;
        state.ResumeTiming();
        endFrameEffectCleanup();
        returned += before - explodersInFlight().count - trailHolders().count;
    }
    state.counters["returned"] = double(returned) / double(state.iterations());
    resetEffectVisuals();
}

// The route display of a selected tank with a 40-waypoint route of 12 s: rebuilt is true when
// the route's last waypoint moves every frame.
void routeDisplay(benchmark::State& state, bool rebuilt) {
    field f;
    C3dEngine engine;
    jxtest::stagedEffectModels models(engine);
    if (!attributeMap::routeManager.initMap(kSide, attributeMap::kLand)) {
        state.SkipWithError("no route map");
        return;
    }
    auto* tank = new jxtest::testSob(f.owner, 10);
    tank->position = objpos(10.5f, 0.0f, 10.5f);
    f.owner->storeObject(tank);
    theObjectHandler->addFirst(tank);
    tank->path = new apath(tank->position, objpos(200.5f, 0.0f, 200.5f), tank->routeVehicle);
    oxCPath* route = tank->path->getPathNode();
    if (!route) {
        state.SkipWithError("no route");
        return;
    }
    for (int i = route->getNumWaypoints(); i < 40; ++i) {
        route->insertWaypoint(i);
        route->setWaypointPosition(i, oxCVector3d(10.5f + float(i) * 4.0f, 0.0f, 10.5f));
    }
    route->setLinearTime();
    route->setDuration(12.0f);
    commandObj::selectionList.add(uint32_t(tank->handleRecord.handle));
    updateRouteDisplay();
    float end = 0.0f;
    for (auto _ : state) {
        if (rebuilt) {
            end = end > 0.5f ? 0.0f : end + 0.01f;
            route->setWaypointPosition(39, oxCVector3d(170.5f + end, 0.0f, 10.5f));
        }
        updateRouteDisplay();
    }
    state.counters["lights"] =
        routeDisplayPath() ? double(routeDisplayPath()->getNumChildren()) : 0.0;
    commandObj::selectionList.count = 0;
    updateRouteDisplay();
    endFrameEffectCleanup();
    resetEffectVisuals();
}

void BM_RouteDisplayUnchanged(benchmark::State& state) {
    routeDisplay(state, false);
}

void BM_RouteDisplayRebuiltEveryFrame(benchmark::State& state) {
    routeDisplay(state, true);
}

BENCHMARK(BM_HundredAntiTankGunsUpdate);
BENCHMARK(BM_HundredTestGunsUpdate);
BENCHMARK(BM_SixtyFourPieceWallLaidAndRemoved);
BENCHMARK(BM_ThirtyTwoSegmentBridgeCollapsedAndRepaired);
BENCHMARK(BM_CanSeeDestinationOver200Friends);
BENCHMARK(BM_BareLineOfSight200);
BENCHMARK(BM_TwoHundredCreaturesUpdateAll);
BENCHMARK(BM_HundredDeathExplosionsInAFrame);
BENCHMARK(BM_BothRingSetsPerFrame);
BENCHMARK(BM_EndFrameCleanupOf200ExplodersAnd200TrailHolders);
BENCHMARK(BM_RouteDisplayUnchanged);
BENCHMARK(BM_RouteDisplayRebuiltEveryFrame);

} // namespace

BENCHMARK_MAIN();
