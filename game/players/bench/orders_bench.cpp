// The order queues of 2,000 objects: adding an order to each and taking it off again, starting
// and dropping an immediate order in each, and the per-frame step over queues whose head already
// runs (the common frame). Run by hand from build/; figures are CPU time per pass of all queues.
#include "players/orders.h"
#include "world/comandob.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kQueues = 2000;

// A helicopter: the queue's step leaves it alone on any ground, so only the queue is measured.
class queueOwner : public commandObj {
  public:
    queueOwner() { type = 22; }
    ~queueOwner() override { orders.clear(); }
    int executeOrder() override { return ++started; }
    orderList orders{this};
    int started = 0;
};

std::vector<std::unique_ptr<queueOwner>> makeOwners(int standing) {
    order::clearUONTable();
    std::vector<std::unique_ptr<queueOwner>> owners;
    for (int i = 0; i < kQueues; ++i) {
        owners.push_back(std::make_unique<queueOwner>());
        for (int j = 0; j < standing; ++j)
            owners.back()->orders.add(orderPacket(ORDER_MOVE), 0);
    }
    return owners;
}

void addAndTakeOff(benchmark::State& state) {
    auto owners = makeOwners(3);
    orderPacket build(ORDER_BUILD);
    build.value = 12;
    for (auto _ : state) {
        for (auto& o : owners) {
            benchmark::DoNotOptimize(o->orders.add(build, 0));
            o->orders.removeOrder(ORDER_BUILD, true, 12);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueues);
}

void immediateOrders(benchmark::State& state) {
    auto owners = makeOwners(3);
    orderPacket stop(ORDER_STOP);
    for (auto _ : state) {
        for (auto& o : owners) {
            o->orders.add(stop, ORDER_ADD_IMMEDIATE);
            o->orders.process();
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueues);
}

void stepOverRunningHeads(benchmark::State& state) {
    auto owners = makeOwners(3);
    for (auto& o : owners)
        o->orders.process();
    for (auto _ : state) {
        for (auto& o : owners)
            o->orders.process();
    }
    state.SetItemsProcessed(state.iterations() * kQueues);
}

BENCHMARK(addAndTakeOff)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(immediateOrders)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(stepOverRunningHeads)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
