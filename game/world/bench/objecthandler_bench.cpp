// The live-object pass over 5,000 moving objects, 2,000 of them command objects with handles,
// filed in the grid over a 256-unit level: every frame each object is prepared (and refiled
// when it left its cell), updated, and every player's work budget is settled.
#include "players/gameplayers.h"
#include "players/player.h"
#include "tests/support/journal.h"
#include "world/comandob.h"
#include "world/gameobject.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include <benchmark/benchmark.h>

#include <random>

#include "oxlockstep.h"

namespace {

constexpr int kObjects = 5000;
constexpr int kCommandObjects = 2000;
constexpr int kShotType = 100;
constexpr int kRobotType = 5;

// Walks back and forth across the level.
void step(objpos& p, objpos& v) {
    p.x += v.x;
    p.z += v.z;
    if (p.x < 0.0f || p.x > 255.0f)
        v.x = -v.x;
    if (p.z < 0.0f || p.z > 255.0f)
        v.z = -v.z;
}

class benchMover : public game_object {
  public:
    benchMover(player* owner, objpos at, objpos v) : game_object(owner, kShotType), velocity(v) {
        position = at;
        theObjectMap->move(this);
        theObjectHandler->addLast(this);
    }
    int executeOrder() override { return 0; }
    int update() override {
        step(position, velocity);
        return game_object::update();
    }
    objpos velocity;
};

class benchUnit : public commandObj {
  public:
    benchUnit(player* owner, objpos at, objpos v) : commandObj(owner, kRobotType), velocity(v) {
        position = at;
        theObjectMap->move(this);
        theObjectHandler->addFirst(this);
    }
    int executeOrder() override { return 0; }
    int update() override {
        step(position, velocity);
        return game_object::update();
    }
    objpos velocity;
};

void BM_FramePass(benchmark::State& state) {
    obj_index_list::resetAll();
    theObjectMap = new ObjectMap(16, 256.0f);
    theObjectHandler = new jxCObjectHandler();
    player* players[3] = {cJxGamePlayers::addPlayer(0, 0, 8), cJxGamePlayers::addPlayer(1, 0, 1),
                          cJxGamePlayers::addPlayer(2, 0, 4)};
    std::mt19937 draw(11);
    std::uniform_real_distribution<float> at(0.0f, 256.0f);
    std::uniform_real_distribution<float> speed(-0.5f, 0.5f);
    for (int i = 0; i < kObjects; ++i) {
        const objpos p(at(draw), 0.0f, at(draw)), v(speed(draw), 0.0f, speed(draw));
        player* owner = players[1 + i % 2];
        if (i < kCommandObjects)
            new benchUnit(owner, p, v);
        else
            new benchMover(owner, p, v);
    }
    for (auto _ : state) {
        theObjectHandler->update();
        state.PauseTiming();
        jxtest::clearJournal(); // what the stand-ins of later code wrote down
        state.ResumeTiming();
    }
    state.counters["objects"] = double(theObjectHandler->getCount());
    delete theObjectHandler;
    theObjectHandler = nullptr;
    delete theObjectMap;
    theObjectMap = nullptr;
    cJxGamePlayers::deletePlayers();
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMillisecond);

} // namespace
