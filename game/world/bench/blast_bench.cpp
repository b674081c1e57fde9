// A blast over 200 objects: the splash of a building's charge (no shot) with 200 objects of two
// players inside its radius of 12 and 200 more just outside it, and the pass over the shots for
// mines in reach. Absolute figures.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "world/objectmap.h"
#include "world/shothit.h"
#include "world/tests/testobjects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kTank = 12;
constexpr float kRadius = 12.0f;

struct blastField {
    blastField() {
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, 256.0f);
        players[0] = cJxGamePlayers::addPlayer(0, 0, 8);
        players[1] = cJxGamePlayers::addPlayer(1, 0, 2);
        players[2] = cJxGamePlayers::addPlayer(2, 0, 5);
        std::mt19937 random(200);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> inside(0.0f, kRadius * 0.99f);
        std::uniform_real_distribution<float> outside(kRadius * 1.01f, kRadius * 1.5f);
        for (int i = 0; i < 400; ++i) {
            const float a = angle(random);
            const float d = i < 200 ? inside(random) : outside(random);
            const objpos at(128.0f + d * std::cos(a), 0.0f, 128.0f + d * std::sin(a));
            objects.push_back(
                std::make_unique<jxtest::testMover>(players[1 + i % 2], kTank, "o", at));
            objects.back()->centre = at;
            // Health for many runs (a dead flag would change nothing).
            objects.back()->health = 1e6f;
        }
    }
    ~blastField() {
        objects.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
        for (player* p : players) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
    }
    player* players[3] = {};
    std::vector<std::unique_ptr<jxtest::testMover>> objects;
};

void BM_BlastOver200Objects(benchmark::State& state) {
    blastField field;
    for (auto _ : state)
        applySplashDamage(nullptr, nullptr, objpos(128.0f, 0.0f, 128.0f), kRadius, 1.0f, 0.2f,
                          5.0f);
    int reached = 0;
    for (auto& o : field.objects)
        reached += o->health < 1e6f ? 1 : 0;
    state.counters["reached"] = reached;
}
BENCHMARK(BM_BlastOver200Objects)->Unit(benchmark::kMicrosecond);

} // namespace
