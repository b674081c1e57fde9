// The nearest object of a type over full stores (all 100 slots of every unit type 1..31), from
// the player's store against a plain scan of the same objects in one list. Run by hand from
// build/; figures are CPU time per query.
#include "players/player.h"
#include "players/player3d.h"
#include "world/comandob.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

struct World {
    std::unique_ptr<player> owner{createPlayerOfKind(1, 1, nullptr, 0)};
    std::vector<commandObj*> all;
    // What the player's factory made: there is no live-object list to own it.
    std::vector<std::unique_ptr<commandObj>> kept;

    World() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(0.0f, 2048.0f);
        for (int32_t type = 1; type <= 31; ++type)
            for (int i = 0; i < player::kStoreSlots; ++i) {
                commandObj* o = owner->getImplementation()->makeLaser(
                    objpos(coordinate(random), 0, coordinate(random)), owner.get());
                kept.emplace_back(o);
                owner->changeTypeCount(o->objType, -1);
                o->objType = type;
                owner->changeTypeCount(type, 1);
                owner->storeObject(o);
                all.push_back(o);
            }
    }
    // The objects go while their owner is there.
    ~World() { kept.clear(); }
};

World& world() {
    static World w;
    return w;
}

void storeFinder(benchmark::State& state) {
    World& w = world();
    int32_t type = 1;
    float d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.owner->findNearestOfType(objpos(1000, 0, 1000), type, d));
        type = type % 31 + 1;
    }
}
BENCHMARK(storeFinder);

void plainScan(benchmark::State& state) {
    World& w = world();
    int32_t type = 1;
    const objpos from(1000, 0, 1000);
    for (auto _ : state) {
        commandObj* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (commandObj* o : w.all) {
            if (o->objType != type)
                continue;
            const float dx = o->position.x - from.x, dy = o->position.y - from.y,
                        dz = o->position.z - from.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < bestD)
                best = o, bestD = d;
        }
        benchmark::DoNotOptimize(best);
        type = type % 31 + 1;
    }
}
BENCHMARK(plainScan);

} // namespace
