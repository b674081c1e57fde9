// 1,000 player::makeObject calls as the level loader places objects (complete, no site check),
// shared by four owners:
// each call checks the type and limit, makes the object through the player's factory, files it in
// the store, finishes it and re-files it in the object map. The factory here makes plain mobile
// units with handles, as the object classes' constructors register themselves. Run by hand from
// build/; the figure is the CPU time of one batch of 1,000 calls.
#include "players/player.h"
#include "players/player3d.h"
#include "tests/support/testsob.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

class benchObject : public jxtest::testSob {
  public:
    using jxtest::testSob::testSob;
};

// Makes every class as a plain mobile unit and keeps what it made for the batch's clean-up.
class benchFactory : public playerImplementation {
  public:
    std::vector<std::unique_ptr<benchObject>> made;

#define JX_BENCH_MAKE(name, type)                                                                  \
    commandObj* make##name(const objpos& position, player* owner) override {                       \
        return keep(type, position, owner);                                                        \
    }
    JX_PLAYER_MAKES(JX_BENCH_MAKE)
#undef JX_BENCH_MAKE
    commandObj* makeManF(const objpos& position, player* owner, int32_t variant) override {
        return keep(variant, position, owner);
    }
    game_object* makePowerup(const objpos&, int32_t, player*) override {
        return nullptr;
    }

  private:
    commandObj* keep(int32_t type, const objpos& position, player* owner) {
        auto object = std::make_unique<benchObject>(owner, type);
        object->position = position;
        object->handleRecord.giveHandle(object.get());
        made.push_back(std::move(object));
        return made.back().get();
    }
};

void makeObjects(benchmark::State& state) {
    constexpr int kCalls = 1000;
    constexpr int kOwners = 4;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(0.0f, 256.0f);
    std::uniform_int_distribution<int32_t> type(1, 70);
    std::vector<std::pair<int32_t, objpos>> asks;
    for (int i = 0; i < kCalls; ++i) {
        int32_t t = type(random);
        if (t == 68) // the facility is made through its parts
            t = 166;
        asks.emplace_back(t, objpos(coordinate(random), 0, coordinate(random)));
    }
    theObjectMap = new ObjectMap(16, 256.0f);
    benchFactory factory;
    for (auto _ : state) {
        state.PauseTiming();
        // Four owners with the neutral player's number (never limited, so every call makes its
        // object) in four colours: the handles of one colour would not reach 1,000 objects.
        std::unique_ptr<player> owners[kOwners];
        for (int i = 0; i < kOwners; ++i) {
            owners[i] = std::make_unique<player>(0, nullptr, i);
            owners[i]->setImplementation(&factory);
        }
        state.ResumeTiming();
        int call = 0;
        for (const auto& [t, at] : asks)
            benchmark::DoNotOptimize(owners[call++ % kOwners]->makeObject(t, at, 0, 1, 1, 1));
        state.PauseTiming();
        if (factory.made.size() != size_t(kCalls))
            state.SkipWithError("not every call made its object");
        factory.made.clear();
        for (std::unique_ptr<player>& owner : owners) {
            owner->setImplementation(nullptr);
            owner.reset();
        }
        state.ResumeTiming();
    }
    delete theObjectMap;
    theObjectMap = nullptr;
}
BENCHMARK(makeObjects)->Unit(benchmark::kMicrosecond);

} // namespace
