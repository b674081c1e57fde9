// Target choice: 300 armed units (two players of 150) searching for targets every frame, each
// with the enemies within 40 of it in its sight list. Standing still, the cached target skips the
// line-of-sight test; moving, every accepted candidate is tested (the line of sight itself is
// the fake's here, so the figure is the search's own work).
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "tests/support/testsob.h"
#include "world/combat.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr OBJ_TYPE kShot = 93;
constexpr int kTank = 12;

class benchUnit : public jxtest::testSob {
  public:
    benchUnit(player* who, float x, float z) : testSob(who, kTank) {
        position = centre = objpos(x, 0.0f, z);
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        auto* c = new ::combat;
        c->attachTo(this);
        c->weaponType = kShot;
        c->aggression = AGGRESSION_AUTO_TARGET | AGGRESSION_STAND_GROUND;
        for (int32_t& a : ammo)
            a = -1;
        // As the owner's object factory does.
        if (owner)
            owner->storeObject(this);
    }
};

struct battlefield {
    battlefield() {
        if (!objectInfoTable[kShot] || !objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, 256.0f);
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 256.0f, 256.0f);
        players[0] = cJxGamePlayers::addPlayer(0, 0, 8);
        players[1] = cJxGamePlayers::addPlayer(1, 0, 2);
        players[2] = cJxGamePlayers::addPlayer(2, 0, 5);
        player* sides[2] = {players[1], players[2]};
        objectInfo* shot = objectInfoTable[kShot];
        for (int w = 0; w < 3; ++w) {
            shot->setTargetMinRange(0.0f, w);
            shot->setTargetMaxRange(20.0f + 5.0f * float(w), w);
            shot->setCanShoot(0xFF, w);
            shot->setMovementType(0, w);
        }
        objectInfoTable[kTank]->setMaxWeapons(3);
        std::mt19937 random(300);
        std::uniform_real_distribution<float> at(60.0f, 196.0f);
        for (int i = 0; i < 300; ++i)
            units.push_back(std::make_unique<benchUnit>(sides[i % 2], at(random), at(random)));
        for (auto& u : units)
            for (auto& e : units)
                if (e->owner != u->owner &&
                    e->position.distanceSquaredXZ(u->position) < 40.0f * 40.0f) {
                    u->sightList.add(uint32_t(e->handleRecord.handle));
                    e->perPlayer[u->owner->getPlayerNumber()] = 2;
                }
    }
    ~battlefield() {
        units.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
        // Each run of the benchmark builds its own field.
        for (player* p : players) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
    }
    player* players[3] = {};
    std::vector<std::unique_ptr<benchUnit>> units;
};

void searchFrames(benchmark::State& state, bool moving) {
    battlefield field;
    long found = 0;
    for (auto _ : state) {
        for (auto& u : field.units) {
            u->moved = moving;
            u->pendingState = 0;
            objpos where;
            float score = 0.0f;
            if (u->combat->searchTarget(where, &score))
                ++found;
        }
    }
    state.counters["targets/frame"] =
        benchmark::Counter(double(found) / double(state.iterations()));
    state.counters["units"] = 300;
}

void BM_SearchFrameStanding(benchmark::State& state) {
    searchFrames(state, false);
}
BENCHMARK(BM_SearchFrameStanding)->Unit(benchmark::kMicrosecond);

void BM_SearchFrameMoving(benchmark::State& state) {
    searchFrames(state, true);
}
BENCHMARK(BM_SearchFrameMoving)->Unit(benchmark::kMicrosecond);

} // namespace
