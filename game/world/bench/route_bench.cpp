// Route requests on a 256 x 256 map of random walls: 1,000 searched requests through the route
// worker (made, queued, searched, their nodes built) against the same searches and smoothing
// made directly on this thread; and what 500 units asking in one frame cost the game thread.
#include "shell/attributemap.h"
#include "systhread.h"
#include "world/apath.h"
#include "world/waysmith.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSide = 256;
constexpr uint32_t kLand = 0x1;
constexpr uint32_t kBlocked = 0x80000000;
constexpr uint32_t kGroundFlags = 0x80000002;

struct fixture {
    fixture() {
        attributeMap::routeManager.initMap(kSide, kLand);
        std::mt19937 draw(11);
        std::vector<uint32_t> cells(size_t(kSide) * kSide, kLand);
        for (int b = 0; b < kSide * kSide / 40; ++b) {
            const int w = 1 + int(draw() % 6), h = 1 + int(draw() % 6);
            const int x0 = int(draw() % kSide), z0 = int(draw() % kSide);
            for (int z = z0; z < std::min(kSide, z0 + h); ++z)
                for (int x = x0; x < std::min(kSide, x0 + w); ++x)
                    cells[size_t(x + kSide * z)] = kBlocked | kLand;
        }
        attributeMap::routeManager.setAllAttributeData(cells.data());
        const auto open = [&](int x, int z) { return cells[size_t(x + kSide * z)] == kLand; };
        while (ends.size() < 2000) {
            const float x = 1.5f + float(draw() % (kSide - 3));
            const float z = 1.5f + float(draw() % (kSide - 3));
            if (open(int(x), int(z)))
                ends.emplace_back(x, 0.0f, z);
        }
        vehicle.setGradientMult(1.0f);
        vehicle.setBuildingMult(1.0f);
    }
    apath* request(int i) const {
        return new apath(ends[size_t(2 * i)], ends[size_t(2 * i + 1)], kGroundFlags, vehicle, 255,
                         255, false, 0, true);
    }
    std::vector<objpos> ends;
    rfCVehicle vehicle;
};

fixture& shared() {
    static fixture f;
    return f;
}

// Sleeps between looks, so that the worker has the processor on a busy machine.
void waitAll(const std::vector<std::unique_ptr<apath>>& requests) {
    for (const std::unique_ptr<apath>& p : requests)
        while (!p->isReady())
            sys::sleep(1);
}

void BM_ThousandRequestsThroughTheWorker(benchmark::State& state) {
    fixture& f = shared();
    waysmith::start();
    long waypoints = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<apath>> requests;
        for (int i = 0; i < 1000; ++i)
            requests.emplace_back(f.request(i));
        waitAll(requests);
        for (const std::unique_ptr<apath>& p : requests)
            waypoints += p->waypointCount;
    }
    waysmith::exit();
    benchmark::DoNotOptimize(waypoints);
}
BENCHMARK(BM_ThousandRequestsThroughTheWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThousandSameSearchesMadeDirectly(benchmark::State& state) {
    fixture& f = shared();
    long waypoints = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<apath>> requests;
        for (int i = 0; i < 1000; ++i) {
            // Without a worker the request is filled in and refused; its search is then run
            // here, as the worker runs it.
            requests.emplace_back(f.request(i));
            if (requests.back()->status == apath::kRejected)
                requests.back()->computeRoute();
        }
        waitAll(requests);
        for (const std::unique_ptr<apath>& p : requests)
            waypoints += p->waypointCount;
    }
    benchmark::DoNotOptimize(waypoints);
}
BENCHMARK(BM_ThousandSameSearchesMadeDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The times this thread gave up the processor itself (to wait for a lock, say): unlike the wall
// time, a busy machine does not add to it.
long waitsOfThisThread() {
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_nvcsw;
}

// The game thread's part only: making and queueing 500 requests (CPU time of this thread, its
// wall time, and how often it waited).
void BM_FiveHundredUnitsAskInOneFrame(benchmark::State& state) {
    fixture& f = shared();
    waysmith::start();
    long waits = 0;
    for (auto _ : state) {
        const long before = waitsOfThisThread();
        std::vector<std::unique_ptr<apath>> requests;
        for (int i = 0; i < 500; ++i)
            requests.emplace_back(f.request(i));
        waits += waitsOfThisThread() - before;
        state.PauseTiming();
        for (std::unique_ptr<apath>& p : requests)
            apath::cancel(p.release());
        while (waysmith::queuedCount() > 0 || apath::parkedCount() > 0)
            apath::discard();
        state.ResumeTiming();
    }
    waysmith::exit();
    state.counters["waits/frame"] = double(waits) / double(state.iterations());
}
BENCHMARK(BM_FiveHundredUnitsAskInOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
