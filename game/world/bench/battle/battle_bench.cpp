// A whole frame of a battle at scale, through the real driver offscreen on the staged data: for
// each size a generated level of rolling hills at one density of units (500 units on 128 x 128,
// 2,000 on 256 x 256), eight players at war, N armed tanks of the game's classes (a vehicle with
// the real combat component and a turret on the test turret model, its model the shipped one),
// half of them standing in a battle line of the players' squares and fighting, the other half
// driving across the level on routes of the real route worker, some of them given a new
// destination every frame; every shot a real shot. A frame runs as the game runs one: the render
// front end's scene update (path animation, ground placement, the shots' contacts), the new
// orders, the live-object pass, the game clock's 66 ms step.
//
// BM_BattleFrame/N: processor time of the game thread per frame, with the frames a second on one
// core and their ratio to the game's real-time rate (15.15 frames a second). BM_BattleParts/N:
// the same frames with every part's processor time: the scene update, the route requests made,
// sight (the tanks' preUpdate), combat (the fighters' updates), driving (the drivers' updates),
// the rest of the live-object pass (the shots and their effects), and the route worker's own
// (the parts inside the pass as battleworld.h's partClock shares them out).
// The tanks take their hits without dying, so that N stays N.
//
// BM_ClassBattle/0 and /1: 500 heavy tanks, all standing in the battle line and attacking, as the
// bare test vehicle above (/0) and as the game's own heavy tank class (/1), on the same ground at
// the same places, side by side: the cost of the class's turret, firing loop and state table
// against the bare vehicle's. The class's tanks are made by their owner's factory and given
// health enough to last the run.
//
// BM_RobotBattle/0 and /1: 500 robots of the laser robot's type on the same ground at the same
// places: plain robots that only stand (/0), and the game's laser robot class, all fighting (/1),
// side by side: the cost of the hand-weapon robots' fight against standing infantry.
//
// The tuning is the shipped script's; where it leaves the tank's sight or weapon at 0, the
// runner's battle values stand in. Run by hand from build/, one size a process if wanted
// (--benchmark_filter=BM_BattleFrame/1000) or the whole program. A battle plays the same on every
// run of its process and after any other battle (each ends as a level does: its models are
// loaded afresh, so no unit takes a node given back with its turret turned).
#include "world/bench/battle/battleworld.h"

#include "sysmemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "oxlockstep.h"

namespace {

using namespace battleWorld;

// The heap on large pages before the benchmarks allocate, as the game program's own main has it.
[[maybe_unused]] const size_t largePages = sys::preferLargePages();

// A timed frame, a function of its own so that a profiler can take the timed frames alone
// (valgrind --tool=callgrind "--toggle-collect=(anonymous namespace)::timedFrame(*").
[[gnu::noinline]] void timedFrame(battle& b) {
    b.frame();
}

void runBattle(benchmark::State& state, bool byPart) {
    std::string why;
    const staged* stage = openStage(why);
    if (!stage) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int n = int(state.range(0));
    battle b(*stage, n);
    if (!b.ok) {
        state.SkipWithError("the level or its units could not be made");
        return;
    }
    for (int i = 0; i < kSettlingFrames; ++i) {
        b.frame();
        b.awaitRoutes();
    }
    const int64_t shotsBefore = b.shotsFired();
    parts = partClock{};
    parts.on = byPart;
    const double workerBefore = cpuOf(CLOCK_PROCESS_CPUTIME_ID) - cpuOf(CLOCK_THREAD_CPUTIME_ID);
    int64_t frames = 0;
    for (auto _ : state) {
        timedFrame(b);
        ++frames;
        state.PauseTiming();
        b.awaitRoutes();
        state.ResumeTiming();
    }
    const double worker =
        cpuOf(CLOCK_PROCESS_CPUTIME_ID) - cpuOf(CLOCK_THREAD_CPUTIME_ID) - workerBefore;
    parts.on = false;
    const auto perFrame = [&](double seconds) {
        return benchmark::Counter(seconds * 1000.0 / double(std::max<int64_t>(frames, 1)));
    };
    state.counters["units"] = double(n);
    int64_t inSight = 0;
    for (battleTank* t : b.tanks)
        inSight += t->sightList.count;
    state.counters["enemies in reach/unit"] = double(inSight) / double(n);
    state.counters["objects"] = double(theObjectHandler->getCount());
    state.counters["shots/frame"] =
        double(b.shotsFired() - shotsBefore) / double(std::max<int64_t>(frames, 1));
    // Frames a second of the game thread's processor time, and their ratio to real time.
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["x realtime"] =
        benchmark::Counter(double(frames) / kRealTimeRate, benchmark::Counter::kIsRate);
    if (byPart) {
        state.counters["scene ms"] = perFrame(parts.scene);
        state.counters["routes ms"] = perFrame(parts.routes);
        state.counters["pass ms"] = perFrame(parts.pass);
        state.counters["sight ms"] = perFrame(parts.sight);
        state.counters["combat ms"] = perFrame(parts.combat);
        state.counters["driving ms"] = perFrame(parts.driving);
        state.counters["shots ms"] =
            perFrame(parts.pass - parts.sight - parts.combat - parts.driving);
        state.counters["worker ms"] = perFrame(worker);
    }
}

void BM_BattleFrame(benchmark::State& state) {
    runBattle(state, false);
}

void BM_BattleParts(benchmark::State& state) {
    runBattle(state, true);
}

// Runs the battle of the units each iteration after it has settled: the processor time of a
// frame, and how many units fight at the end (attacking or firing). False, the run skipped, when
// the stage or the units could not be made.
bool timedBattle(benchmark::State& state, int n, fighters who, double& perFrame, int& fighting) {
    std::string why;
    const staged* stage = openStage(why);
    if (!stage) {
        state.SkipWithError(why.c_str());
        return false;
    }
    battle b(*stage, n, who);
    if (!b.ok) {
        state.SkipWithError("the level or its units could not be made");
        return false;
    }
    for (int i = 0; i < kSettlingFrames; ++i) {
        b.frame();
        b.awaitRoutes();
    }
    int64_t frames = 0;
    const double start = cpuOf(CLOCK_THREAD_CPUTIME_ID);
    double waited = 0.0;
    for (auto _ : state) {
        b.frame();
        ++frames;
        state.PauseTiming();
        const double before = cpuOf(CLOCK_THREAD_CPUTIME_ID);
        b.awaitRoutes();
        waited += cpuOf(CLOCK_THREAD_CPUTIME_ID) - before;
        state.ResumeTiming();
    }
    perFrame =
        (cpuOf(CLOCK_THREAD_CPUTIME_ID) - start - waited) / double(std::max<int64_t>(frames, 1));
    fighting = 0;
    const auto fights = [](uint16_t s) { return s == GS_ATTACK || s == GS_FIRE; };
    for (commandObj* t : b.classTanks)
        fighting += fights(t->state) ? 1 : 0;
    for (battleTank* t : b.tanks)
        fighting += fights(t->state) ? 1 : 0;
    return true;
}

// The bare vehicles' time a frame, for the class's ratio to it (the two run in this order).
double bareFrameSeconds = 0.0;

void BM_ClassBattle(benchmark::State& state) {
    const bool ofClass = state.range(0) == 1;
    double perFrame = 0.0;
    int attacking = 0;
    if (!timedBattle(state, 500, ofClass ? fighters::heavyTankClass : fighters::bareAllFighting,
                     perFrame, attacking))
        return;
    state.counters["attacking"] = double(attacking);
    state.counters["frame ms"] = perFrame * 1000.0;
    if (!ofClass)
        bareFrameSeconds = perFrame;
    else if (bareFrameSeconds > 0.0)
        state.counters["x bare"] = perFrame / bareFrameSeconds;
}

// The plain robots' time a frame, for the laser robots' ratio to it (the two run in this order).
double plainFrameSeconds = 0.0;

void BM_RobotBattle(benchmark::State& state) {
    const bool lasers = state.range(0) == 1;
    double perFrame = 0.0;
    int fighting = 0;
    if (!timedBattle(state, 500, lasers ? fighters::laserClass : fighters::plainRobots, perFrame,
                     fighting))
        return;
    state.counters["fighting"] = double(fighting);
    state.counters["frame ms"] = perFrame * 1000.0;
    if (!lasers)
        plainFrameSeconds = perFrame;
    else if (plainFrameSeconds > 0.0)
        state.counters["x plain"] = perFrame / plainFrameSeconds;
}

// The battle changes as it goes on (the lines close, more units see each other): every run times
// the same frames, so that two builds are compared on one battle.
constexpr int kTimedFrames = 120;

BENCHMARK(BM_BattleFrame)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleParts)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassBattle)->Arg(0)->Arg(1)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RobotBattle)->Arg(0)->Arg(1)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
