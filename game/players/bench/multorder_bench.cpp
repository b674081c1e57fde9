// MultOrder::processFrame with 500 messages due in one frame: SENDMOVE orders of two players to
// 250 units each, sent through the local queue and carried out (checks, handle look-ups, the
// queues' add). Absolute figures, run by hand from build/: CPU time per frame of 500 messages,
// the sending included (its share is shown by the send-only case).
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "tests/support/handles.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/sob.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMessages = 500;

class movingUnit : public jxtest::testSob {
  public:
    movingUnit(player* unitOwner) {
        type = 22;
        objType = 22;
        owner = unitOwner;
    }
    ~movingUnit() override { orders.clear(); }
    int executeOrder() override { return 0; }
};

struct frameWorld {
    std::vector<std::unique_ptr<movingUnit>> units;
    frameWorld() {
        order::clearUONTable();
        jxtest::clearPlayersTable();
        player* first = jxtest::playingPlayerAt(1, 1);
        player* second = jxtest::playingPlayerAt(2, 2);
        cJxGamePlayers::setLocalPlayer(first->getPlayerNumber());
        for (int i = 0; i < kMessages; ++i) {
            units.push_back(std::make_unique<movingUnit>(i % 2 ? second : first));
            jxtest::fileUnderHandle(*units.back(), 100 + i);
        }
    }
    void send(MultOrder& orders) {
        const objpos a(10, 0, 12), b(11, 0, 13), c(0, 0, 0);
        for (auto& u : units)
            orders.sendMove(OM_SENDMOVE, ORDER_MOVE, u.get(), 0x20, 0, a, b, c, 0, 0, 0, 0, 0);
    }
};

void processFrameOf500(benchmark::State& state) {
    frameWorld world;
    MultOrder orders;
    for (auto _ : state) {
        world.send(orders);
        orders.processFrame();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void sendOnly500(benchmark::State& state) {
    frameWorld world;
    MultOrder orders;
    for (auto _ : state) {
        world.send(orders);
        state.PauseTiming();
        orders.processFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

BENCHMARK(processFrameOf500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(sendOnly500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
