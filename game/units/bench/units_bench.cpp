// The construction robot's site test and the repair tick at scale, on the unit classes' test world
// (the render front end on the test driver, a 64 x 64 land map, the shipped tuning values):
// BM_SiteClearAmong200: isSiteClearForBuilding for a Radar's footprint swept over a map with 200
// units of three players on it (idle friends, enemies, friends driving), one call a site.
// BM_RepairStep100: one repair tick of 100 construction robots each on a damaged heavy tank, paid
// from the owner's account and work time (health put back before it is full).
// BM_HeliAltitude200: one altitude and tilt step of 200 flying attack helicopters.
// BM_LandingSearch40: one landing search of the transport helicopter in which all 40 tries pass
// their footprint and run their object-map query (an enemy tank on each try's cell, the start
// angle drawn from one seed each time; checked before the timing: the search falls back to the
// first try).
// BM_Arcs100: the arcs of 100 stunned units in one frame (a burst of size 1 each) and the frame's
// fading lines, through the recording context.
// BM_Battlecruisers50Fighting: one frame of the running game with 50 battlecruisers on a sea,
// two fleets of 25 in line abreast within reach of each other, every turret aiming and firing on
// its own reload (their health kept up so that none sinks). Absolute figures, run by hand from
// build/.
// BM_NormaliseFast / BM_NormaliseSqrt: 1024 vectors normalised by the game's estimate with two
// Newton steps, and by 1.0f / std::sqrt, side by side (compare the two as a ratio).
// BM_GroundWaves10: ten ground waves set off at once on the disruptor projectile's shipped values
// over a 64 x 64 terrain, played frame by frame on the game clock over their whole lives (each
// step with its object-map query over 40 units, the ridge lowered and lifted): the time of the
// ten lives an iteration, the frames' rate for the time of one frame (absolute).
#include "catalogue/objinfo.h"
#include "players/arclines.h"
#include "shell/gametime.h"
#include "units/attaheli.h"
#include "units/const_rob.h"
#include "units/disrupteffect.h"
#include "units/fastnormal.h"
#include "units/gunships.h"
#include "units/htank.h"
#include "units/tests/unitworld.h"
#include "units/tranheli.h"

#include <benchmark/benchmark.h>

#include "oxmap.h"

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The disruptor projectile's object type, whose weapon 0 gives the ground wave its values.
constexpr int kDisruptorShot = 116;
constexpr int kWaves = 10;

// The test world opened and closed by hand, outside a test run.
class benchWorld : public unitWorld {
  public:
    benchWorld() {
        // The test driver module, as the game tests are given it.
        const std::string moduleDir = std::string(JX_STAGE_DIR) + "/" + JX_TEST_MODULE_DIR;
        setenv("JX_MODULE_DIR", moduleDir.c_str(), 0);
        SetUp();
    }
    ~benchWorld() override { TearDown(); }
    void TestBody() override {}
    bool ok() const { return engine != nullptr && red != nullptr && blue != nullptr; }
    // The test driver's context, whose call log grows with every line drawn.
    oxtest::RecordingContext* recording() const { return context(); }

    using unitWorld::blue;
    using unitWorld::cells;
    using unitWorld::engine;
    using unitWorld::frame;
    using unitWorld::green;
    using unitWorld::make;
    using unitWorld::red;
};

void BM_SiteClearAmong200(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    std::mt19937 draw(200);
    std::uniform_real_distribution<float> at(2.0f, float(kSide) - 2.0f);
    player* owners[3] = {world.red, world.green, world.blue};
    for (int i = 0; i < 200; ++i)
        world.make(owners[i % 3], i % 4 == 0 ? 11 : 10, objpos(at(draw), 0.0f, at(draw)));
    auto* robot = world.make<constRob>(world.red, constRob::kType, objpos(1, 0, 1));
    if (!robot) {
        state.SkipWithError("no construction robot");
        return;
    }
    // The sites: a sweep of the map a cell apart, the model moved to each.
    std::vector<objpos> sites;
    for (int z = 4; z < kSide - 4; z += 3)
        for (int x = 4; x < kSide - 4; x += 3)
            sites.emplace_back(float(x), 0.0f, float(z));
    oxCNode* model =
        world.engine->createModel(sites[0].x, 0.0f, sites[0].z, kRadar, oxCColour(0, 0, 0, 255));
    if (!model) {
        state.SkipWithError("no model for the site");
        return;
    }
    size_t next = 0;
    int64_t clear = 0;
    for (auto _ : state) {
        const objpos& s = sites[next++ % sites.size()];
        model->setTranslation(oxCVector3d(s.x, 0.0f, s.z), OX_TRANSFORM_SET);
        const bool free = robot->isSiteClearForBuilding(model, nullptr, kRadar, 1);
        clear += free ? 1 : 0;
        benchmark::DoNotOptimize(free);
    }
    state.counters["clear share"] =
        double(clear) / double(std::max<int64_t>(state.iterations(), 1));
    world.engine->freeModel(model, 0);
}

void BM_RepairStep100(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    std::vector<std::pair<constRob*, commandObj*>> pairs;
    for (int i = 0; i < 100; ++i) {
        const objpos at(4.0f + float(i % 10) * 2.5f, 0.0f, 4.0f + float(i / 10) * 2.5f);
        auto* r = world.make<constRob>(world.red, constRob::kType, at);
        commandObj* tank = world.make(world.red, 10, objpos(at.x + 1.0f, 0.0f, at.z));
        if (!r || !tank) {
            state.SkipWithError("the robots or their tanks were not made");
            return;
        }
        pairs.emplace_back(r, tank);
    }
    for (auto _ : state) {
        // A frame's work time and money for the owner, as the live-object list settles them.
        world.red->workBudget = 66.0f;
        world.red->credits.amount = 1.0e6f;
        for (auto& [robot, tank] : pairs) {
            if (tank->health >= tank->getMaxHealth() * 0.9f)
                tank->health = tank->getMaxHealth() * 0.5f;
            repairStep(tank, robot);
        }
    }
    state.counters["robots"] = double(pairs.size());
}

void BM_HeliAltitude200(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    for (int64_t& t : frameTimes)
        t = 33;
    std::vector<attaheli*> copters;
    for (int i = 0; i < 200; ++i) {
        auto* h = world.make<attaheli>(
            i % 2 ? world.red : world.blue, attaheli::kType,
            objpos(4.0f + float(i % 20) * 2.8f, 0.0f, 4.0f + float(i / 20) * 5.5f));
        if (!h) {
            state.SkipWithError("the helicopters were not made");
            return;
        }
        h->landed = false;
        copters.push_back(h);
    }
    for (auto _ : state)
        for (attaheli* h : copters)
            h->updateAltitude();
    state.counters["helicopters"] = double(copters.size());
}

// The cells of the landing search's 40 tries from the spot, the start angle drawn as the search
// draws it (a copy of the gameplay generator): a spiral 0.4 wider and 55 degrees further a try.
std::vector<objpos> landingTries(const objpos& spot, oxCRandom draw) {
    constexpr float kPi = 3.14159265358979f;
    float angle = draw.get(0.0f, 359.99f);
    std::vector<objpos> tries;
    for (int k = 0; k < tranheli::kLandingTries; ++k) {
        const float a = (angle - 180.0f) * kPi / 180.0f;
        const float r = 0.4f * float(k);
        tries.emplace_back(std::floor(spot.x + std::sin(a) * r) + 0.5f, 0.0f,
                           std::floor(spot.z + std::cos(a) * r) + 0.5f);
        angle += 55.0f;
        if (angle >= 360.0f)
            angle -= 360.0f;
    }
    return tries;
}

void BM_LandingSearch40(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    auto* h = world.make<tranheli>(world.red, tranheli::kType, objpos(2.5f, 0.0f, 2.5f));
    if (!h) {
        state.SkipWithError("no transport helicopter");
        return;
    }
    // Each search starts from the same seed, so every timed search walks the tries computed here;
    // an enemy tank stands on each try's cell.
    constexpr int kSeed = 4242;
    const objpos spot(32.5f, 0.0f, 32.5f);
    gameRandom.setSeed(kSeed);
    const std::vector<objpos> tries = landingTries(spot, gameRandom);
    std::vector<objpos> occupied;
    for (const objpos& t : tries) {
        if (std::find_if(occupied.begin(), occupied.end(), [&](const objpos& o) {
                return o.x == t.x && o.z == t.z;
            }) != occupied.end())
            continue;
        if (!world.make(world.blue, 10, t)) {
            state.SkipWithError("the tanks were not made");
            return;
        }
        occupied.push_back(t);
    }
    // Checked before the timing: all 40 tries pass their footprint and find a unit near in their
    // object-map query, and the search falls back to the first.
    const uint16_t zone = attributeMap::getZone(int(spot.x), int(spot.z));
    int queried = 0;
    for (const objpos& t : tries)
        queried += h->footprintPasses(int(t.x), int(t.z), zone) && h->othersNear(t);
    objpos first = spot;
    if (queried != tranheli::kLandingTries || !h->findLandingSpot(first) || first.x != tries[0].x ||
        first.z != tries[0].z) {
        state.SkipWithError("not every try of the search runs its footprint and its query");
        return;
    }
    for (auto _ : state) {
        gameRandom.setSeed(kSeed);
        objpos at = spot;
        benchmark::DoNotOptimize(h->findLandingSpot(at));
        benchmark::DoNotOptimize(at);
    }
    state.counters["tries queried"] = double(queried);
}

void BM_Arcs100(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            drawArcBolts(oxCVector3d(float(i % 10) * 3.0f, 0.0f, float(i / 10) * 3.0f), 1.0f);
        drawFadingArcLines();
        if (oxtest::RecordingContext* c = world.recording())
            c->log().clear();
    }
    clearArcLines();
}

void BM_Battlecruisers50Fighting(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    seaMap sea;
    sea.flood(world.engine, world.cells);
    std::vector<battlecruiser*> fleet;
    for (int i = 0; i < 25; ++i)
        for (player* owner : {world.red, world.blue}) {
            const float z = owner == world.red ? 26.0f : 34.0f;
            auto* ship = world.make<battlecruiser>(owner, battlecruiser::kType,
                                                   objpos(8.0f + 2.0f * float(i), 0, z));
            if (!ship) {
                state.SkipWithError("no battlecruiser was made");
                sea.drain(world.engine);
                return;
            }
            ship->health = ship->maxHealth = 1.0e9f;
            fleet.push_back(ship);
        }
    // Into the fight before the timing starts.
    for (int i = 0; i < 30; ++i)
        world.frame();
    for (auto _ : state)
        world.frame();
    int attacking = 0;
    for (battlecruiser* ship : fleet)
        attacking += ship->state == GS_ATTACK;
    state.counters["attacking"] = double(attacking);
    sea.drain(world.engine);
}

std::vector<oxCVector3d> someVectors() {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> any(-100.0f, 100.0f);
    std::vector<oxCVector3d> v(1024);
    for (oxCVector3d& e : v)
        e = oxCVector3d(any(generator), any(generator), any(generator));
    return v;
}

void BM_NormaliseFast(benchmark::State& state) {
    const std::vector<oxCVector3d> input = someVectors();
    std::vector<oxCVector3d> work = input;
    for (auto _ : state) {
        for (size_t i = 0; i < work.size(); ++i) {
            work[i] = input[i];
            fastNormal::normalise(work[i]);
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
}

void BM_NormaliseSqrt(benchmark::State& state) {
    const std::vector<oxCVector3d> input = someVectors();
    std::vector<oxCVector3d> work = input;
    for (auto _ : state) {
        for (size_t i = 0; i < work.size(); ++i) {
            oxCVector3d v = input[i];
            const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
            if (squared > 0.0f) {
                const float k = 1.0f / std::sqrt(squared);
                v = oxCVector3d(v.x * k, v.y * k, v.z * k);
            }
            work[i] = v;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
}

void BM_GroundWaves10(benchmark::State& state) {
    benchWorld world;
    if (!world.ok()) {
        state.SkipWithError("the unit test world did not open");
        return;
    }
    // The disruptor projectile's weapon 0, which sets off the wave in the game.
    objectInfo* shot = objectInfoTable[kDisruptorShot];
    if (!shot || shot->getTimeout(0) <= 0) {
        state.SkipWithError("no disruptor projectile values");
        return;
    }
    auto* ground = new oxCMap;
    ground->setGridDim(kSide, false);
    for (int z = 0; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x)
            ground->setPointHeight(x, z, 100 + (x + z) % 2);
    oxCMap* kept = the3dEngine->map;
    the3dEngine->map = ground;
    player* blue = world.blue;
    // Indestructible, so that every wave's life hits them alike.
    for (int i = 0; i < 40; ++i)
        if (commandObj* u = world.make(
                blue, 10, objpos(8.5f + float(i % 8) * 6.0f, 0, 8.5f + float(i / 8) * 10.0f)))
            u->maxHealth = -1.0f;
    // An iteration: ten waves set off at once and played frame by frame on the game clock (each
    // frame's steps, each step with its object-map query, the ridge lowered and lifted) until
    // every one has ended; the per-frame cost is the frames' rate.
    int64_t frames = 0, lives = 0;
    float travelled = 0.0f;
    for (auto _ : state) {
        std::vector<disruptEffect*> waves;
        for (int i = 0; i < kWaves; ++i) {
            auto* w = new disruptEffect(objpos(6.0f, 0, 5.0f + float(i) * 5.5f), blue);
            w->launch(oxCVector3d(1, 0, 0.05f), shot->getShotDamageRadius(0),
                      shot->getMovementSpeed(0), float(shot->getTimeout(0)), shot->getDamage(0));
            waves.push_back(w);
        }
        while (!waves.empty()) {
            gameClock.update(false);
            ++frames;
            for (size_t i = 0; i < waves.size();) {
                disruptEffect* w = waves[i];
                if (w->update() == 0) {
                    ++i;
                    continue;
                }
                travelled += w->position.x - 6.0f;
                ++lives;
                theObjectHandler->deleteObject(w);
                waves.erase(waves.begin() + std::ptrdiff_t(i));
            }
        }
    }
    const double iterations = double(std::max<int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(frames);
    state.counters["frames"] = double(frames) / iterations;
    state.counters["lives"] = double(lives) / iterations;
    state.counters["travel a life"] = double(travelled) / double(std::max<int64_t>(lives, 1));
    state.counters["frame ms"] = double(gameClock.getFrameTime());
    the3dEngine->map = kept;
    delete ground;
}

BENCHMARK(BM_SiteClearAmong200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeliAltitude200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LandingSearch40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Arcs100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepairStep100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Battlecruisers50Fighting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormaliseFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormaliseSqrt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundWaves10)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
