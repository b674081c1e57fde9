// The world's per-frame work: 200 paying jobs of one player a frame with the budget step; the
// world checksum over 2,000 command objects side by side with zlib's CRC-32 of the same bytes
// (gathered beforehand; also as a ratio measured in one run) and with the checksum class alone
// over them; 50 generators and 50 detectors sweeping 1,000 objects.
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "tests/support/handles.h"
#include "tests/support/records.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/comtimer.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/worldsync.h"

#include "crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

class benchObject : public commandObj {
  public:
    benchObject(int type, player* who, float x, float z) : commandObj(who, type) {
        if (theObjectMap)
            theObjectMap->remove(this);
        position = objpos(x, 1.0f, z);
        mapEntry.category = OBJMAP_COMMAND;
    }
    int executeOrder() override { return 0; }
    float getMaxHealth() override { return 1000.0f; }
};

// ---- 200 paying jobs a frame ------------------------------------------------------------------

void BM_PayingJobsFrame(benchmark::State& state) {
    constexpr int kJobs = 200;
    constexpr float kFrame = 66.0f;
    comInfo& product = jxtest::placeRecord(13);
    product.setMaterialCost(500.0f);
    product.setArmour(200.0f);
    player owner;
    owner.credits = rescrc(1.0e9f, 1.0e9f);
    owner.workBudget = kFrame;
    std::vector<std::unique_ptr<benchObject>> factories;
    std::vector<std::unique_ptr<commandObjTimer>> timers;
    for (int i = 0; i < kJobs; ++i) {
        factories.push_back(std::make_unique<benchObject>(40, &owner, 0.0f, 0.0f));
        timers.push_back(std::make_unique<commandObjTimer>(factories.back().get()));
        timers.back()->start(commandObjTimer::kManufacture, 13, 0, 0);
    }
    long completed = 0;
    for (auto _ : state) {
        for (auto& t : timers) {
            if (t->tick(false, 0, 0)) {
                ++completed;
                t->start(commandObjTimer::kManufacture, 13, 0, 0);
            }
        }
        // The frame pass's budget step.
        const float w = kFrame * owner.workDemand;
        const float a = owner.credits.amount;
        owner.workBudget = a == 0.0f ? 0.0f : w > a ? kFrame * a / w : kFrame;
        owner.workDemand = 0.0f;
        if (owner.credits.amount < 1.0e6f)
            owner.credits.amount = 1.0e9f;
    }
    benchmark::DoNotOptimize(completed);
    state.counters["jobs/s"] =
        benchmark::Counter(double(state.iterations()) * kJobs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PayingJobsFrame);

// ---- the world checksum ------------------------------------------------------------------------

constexpr int kCrcObjects = 2000;

struct crcFixture {
    crcFixture() {
        std::mt19937 draw(3);
        std::uniform_real_distribution<float> at(0.0f, 1000.0f);
        for (int i = 0; i < kCrcObjects; ++i) {
            objects.push_back(
                std::make_unique<benchObject>(1 + i % 70, &owner, at(draw), at(draw)));
            jxtest::fileUnderHandle(*objects.back(), i + 1);
            for (float v : {objects.back()->position.x, objects.back()->position.y,
                            objects.back()->position.z}) {
                unsigned char b[4];
                std::memcpy(b, &v, 4);
                bytes.insert(bytes.end(), b, b + 4);
            }
        }
    }
    player owner;
    std::vector<std::unique_ptr<benchObject>> objects;
    std::vector<unsigned char> bytes;
};

crcFixture& crcShared() {
    static crcFixture f;
    return f;
}

// Processor time of the thread, in ns.
double threadNs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Beside its own time, the world checksum's time over zlib's for the same bytes (times_zlib):
// the median of rounds that time each over the same number of runs one after the other, so
// that both see the same load.
void BM_WorldCrc(benchmark::State& state) {
    crcFixture& f = crcShared();
    const auto zlib = [&f] { return uint32_t(crc32(0L, f.bytes.data(), uInt(f.bytes.size()))); };
    if (computeWorldCrc() != zlib())
        state.SkipWithError("the checksum differs from zlib's");
    for (auto _ : state)
        benchmark::DoNotOptimize(computeWorldCrc());
    constexpr int kRounds = 21, kRuns = 200;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double start = threadNs();
        for (int i = 0; i < kRuns; ++i)
            benchmark::DoNotOptimize(computeWorldCrc());
        const double middle = threadNs();
        for (int i = 0; i < kRuns; ++i)
            benchmark::DoNotOptimize(zlib());
        ratios.push_back((middle - start) / (threadNs() - middle));
    }
    std::nth_element(ratios.begin(), ratios.begin() + kRounds / 2, ratios.end());
    state.counters["times_zlib"] = ratios[kRounds / 2];
}
BENCHMARK(BM_WorldCrc);

// The checksum class alone over the same bytes, all at once and a float at a time (as the
// world checksum fed them before it gathered them).
void BM_Crc32OfTheSameBytes(benchmark::State& state) {
    crcFixture& f = crcShared();
    for (auto _ : state) {
        CCrc32 crc;
        crc.addBuffer(f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(crc.getValue());
    }
}
BENCHMARK(BM_Crc32OfTheSameBytes);

void BM_Crc32OfTheSameBytesAFloatAtATime(benchmark::State& state) {
    crcFixture& f = crcShared();
    for (auto _ : state) {
        CCrc32 crc;
        for (size_t i = 0; i + 4 <= f.bytes.size(); i += 4) {
            uint32_t v;
            std::memcpy(&v, f.bytes.data() + i, 4);
            crc.addLong(v);
        }
        benchmark::DoNotOptimize(crc.getValue());
    }
}
BENCHMARK(BM_Crc32OfTheSameBytesAFloatAtATime);

void BM_ZlibCrcOfTheSameBytes(benchmark::State& state) {
    crcFixture& f = crcShared();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, f.bytes.data(), uInt(f.bytes.size())));
}
BENCHMARK(BM_ZlibCrcOfTheSameBytes);

// ---- cloak sweeps ------------------------------------------------------------------------------

struct cloakFixture {
    cloakFixture() {
        theObjectMap = new ObjectMap(16, 1024.0f);
        std::mt19937 draw(5);
        std::uniform_real_distribution<float> at(0.0f, 1024.0f);
        int32_t handle = kCrcObjects + 1;
        auto add = [&](int type, player* who) -> benchObject& {
            objects.push_back(std::make_unique<benchObject>(type, who, at(draw), at(draw)));
            benchObject& o = *objects.back();
            o.cloakRecord = new cloak(&o); // the object's own
            theObjectMap->add(&o);
            jxtest::fileUnderHandle(o, handle++);
            return o;
        };
        for (int i = 0; i < 1000; ++i)
            add(1 + i % 70, i % 2 ? &blue : &red).cloakRecord->selfCloak = i % 3 == 0;
        for (int i = 0; i < 50; ++i) {
            cloak& g = *add(17, i % 2 ? &blue : &red).cloakRecord;
            g.radius = 60.0f;
            g.active = g.coversOwn = g.revealsEnemies = true;
            cloak& d = *add(28, i % 2 ? &red : &blue).cloakRecord;
            d.radius = 60.0f;
            d.active = d.revealsEnemies = true;
        }
    }
    player blue, red;
    std::vector<std::unique_ptr<benchObject>> objects;
};

void BM_CloakFrame(benchmark::State& state) {
    static cloakFixture f;
    long hidden = 0;
    for (auto _ : state) {
        for (auto& o : f.objects) {
            o->cloakRecord->update();
            hidden += o->cloakRecord->cloaked;
        }
    }
    benchmark::DoNotOptimize(hidden);
}
BENCHMARK(BM_CloakFrame);

} // namespace
