// The render driver's costs: 10,000 state changes through the context's cache against the same
// changes sent straight to the device (a typical mix where most values repeat, and the worst
// case where every value is new), and an empty frame (begin, clear, end, present).
// Runs headless by default (SDL's offscreen driver, software OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxdx8context.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Setup {
    Setup() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        window = winCreate("oxdx8 bench", 640, 480);
        ctx = new oxCDX8RenderContext;
        if (!window || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no device: %s\n", winLastError());
            std::exit(1);
        }
        device = ctx->device();
    }
    ~Setup() {
        delete ctx;
        winDestroy(window);
    }
    winWindow* window = nullptr;
    oxCDX8RenderContext* ctx = nullptr;
    gfxDevice* device = nullptr;
};

Setup& setup() {
    static Setup s;
    return s;
}

constexpr int kChanges = 10000;

using Change = std::pair<uint32_t, uint32_t>;

// What a frame of drawing asks for: a dozen states, each request changing its state's value one
// time in four, so that most requests repeat what the device holds.
std::vector<Change> typicalMix() {
    const uint32_t states[] = {gfxRsZEnable,          gfxRsZWriteEnable, gfxRsZFunc,
                               gfxRsAlphaBlendEnable, gfxRsSrcBlend,     gfxRsDestBlend,
                               gfxRsAlphaTestEnable,  gfxRsLighting,     gfxRsCullMode,
                               gfxRsColourVertex,     gfxRsFogEnable,    gfxRsAmbient};
    std::mt19937 random(1);
    uint32_t value[12] = {};
    std::vector<Change> out;
    for (int i = 0; i < kChanges; ++i) {
        const uint32_t k = random() % 12;
        if (random() % 4 == 0)
            value[k] ^= 1;
        out.emplace_back(states[k], 1 + value[k]);
    }
    return out;
}

// Every request a new value.
std::vector<Change> allNew() {
    std::vector<Change> out;
    for (int i = 0; i < kChanges; ++i)
        out.emplace_back(gfxRsAmbient, uint32_t(i));
    return out;
}

void throughCache(benchmark::State& state, const std::vector<Change>& changes) {
    Setup& s = setup();
    gfxTestResetStats(s.device);
    for (auto _ : state) {
        for (const Change& c : changes)
            s.ctx->setCachedRenderState(c.first, c.second);
        benchmark::ClobberMemory();
    }
    state.counters["sent/iter"] =
        double(gfxTestGetStats(s.device).renderStates) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kChanges);
}

void straightToDevice(benchmark::State& state, const std::vector<Change>& changes) {
    Setup& s = setup();
    for (auto _ : state) {
        for (const Change& c : changes)
            s.device->setRenderState(gfxRenderState(c.first), c.second);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChanges);
}

void BM_StateChanges_TypicalMix_Cache(benchmark::State& state) {
    throughCache(state, typicalMix());
}
void BM_StateChanges_TypicalMix_Direct(benchmark::State& state) {
    straightToDevice(state, typicalMix());
}
void BM_StateChanges_AllNew_Cache(benchmark::State& state) {
    throughCache(state, allNew());
}
void BM_StateChanges_AllNew_Direct(benchmark::State& state) {
    straightToDevice(state, allNew());
}

BENCHMARK(BM_StateChanges_TypicalMix_Cache);
BENCHMARK(BM_StateChanges_TypicalMix_Direct);
BENCHMARK(BM_StateChanges_AllNew_Cache);
BENCHMARK(BM_StateChanges_AllNew_Direct);

// begin (clear), end (present) of a frame with nothing drawn; presentMode 2 leaves the present
// out.
void BM_EmptyFrame(benchmark::State& state) {
    Setup& s = setup();
    s.ctx->setPresentMode(int(state.range(0)));
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator::setTime(0.1f, false);
    for (auto _ : state) {
        s.ctx->beginFrame();
        s.ctx->endFrame();
    }
}
BENCHMARK(BM_EmptyFrame)->Arg(3)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
