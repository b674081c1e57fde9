// Text as the game's interface draws it: 1,000 print calls in one frame, each a line of 25
// characters with the 12-pixel font at its own place on the screen, plain (argument 0), over a
// shadow (argument 1), or plain but below the screen (argument 2: the quads are written and
// drawn but the rasteriser drops them, which leaves the driver's own cost); the frame then
// waits for the device (one pixel read back). A second benchmark leaves the wait out. Runs
// headless (SDL's offscreen driver, software OpenGL) with the fonts the build staged.
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxdx8context.h"
#include "oxfont.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPrints = 1000;

struct TextScene {
    TextScene() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true); // no present at the frame end
        window = winCreate("oxdx8 print bench", 640, 480);
        ctx = new oxCDX8RenderContext;
        if (!window || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no device: %s\n", winLastError());
            std::exit(1);
        }
        font = ctx->createFont(oxCName("FONT12"));
        const std::string path = std::string(JX_STAGE_DIR) + "/GfxData/Gui/Fonts/font12a.tga";
        int w = 0, h = 0;
        if (!font->load(path.c_str(), 0, 12, true) || (font->getTextSize("B", &w, &h), h == 0)) {
            std::fprintf(stderr, "font not loaded: %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~TextScene() {
        delete ctx;
        winDestroy(window);
    }
    void frame(bool wait, int below) {
        ctx->beginFrame();
        ctx->selectFont(font);
        for (int i = 0; i < kPrints; ++i)
            ctx->print((i % 4) * 160, below + (i / 4) % 40 * 12, "Units %3d  Credits %6d", i,
                       1000 * i);
        if (wait)
            sync();
        ctx->endFrame();
    }
    void sync() {
        gfxSurface* back = nullptr;
        if (gfxFailed(ctx->device()->getBackBuffer(0, &back)))
            return;
        gfxLockedRect locked;
        const gfxRect pixel{0, 0, 1, 1};
        if (gfxSucceeded(back->lockRect(&locked, &pixel, gfxLockReadOnly)))
            back->unlockRect();
        back->release();
    }

    winWindow* window = nullptr;
    oxCDX8RenderContext* ctx = nullptr;
    oxCFont* font = nullptr;
};

TextScene& scene() {
    static TextScene s;
    return s;
}

void run(benchmark::State& state, bool wait) {
    TextScene& s = scene();
    s.font->setShadow(state.range(0) == 1, oxCColour(0, 0, 0, 255));
    gfxTestResetStats(s.ctx->device());
    const int below = state.range(0) == 2 ? 2000 : 0;
    for (auto _ : state)
        s.frame(wait, below);
    const gfxDeviceStats stats = gfxTestGetStats(s.ctx->device());
    state.counters["draws/frame"] = double(stats.drawCalls) / double(state.iterations());
    state.counters["quads/frame"] = double(stats.primitives) / 2.0 / double(state.iterations());
    state.counters["prints/s"] = benchmark::Counter(double(kPrints) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_Print1000PerFrame(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_Print1000PerFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Print1000PerFrameNoWait(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_Print1000PerFrameNoWait)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
