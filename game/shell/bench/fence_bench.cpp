// fence::draw through the real driver, offscreen, on the staged data: a full frame of the 2-D
// overlay with 8192 shapes (100 of them GUI bitmaps) and 512 screen texts in the five fonts.
// Absolute figures; run by hand from build/.
#include "ingame/overlayshape.h"
#include "oxrendercontext.h"
#include "shell/bench/benchfrontend.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <benchmark/benchmark.h>

namespace {

bool openFrontEnd() {
    static bool opened = false;
    if (opened)
        return true;
    if (!openBenchFrontEnd())
        return false;
    theGateway.loadFonts();
    fence::loadBitmaps(0);
    GAME_STATE = GAME_FRONTEND;
    opened = fonts[FONT32] && fence::getBitmap(1);
    return opened;
}

// One frame's overlay: shapes spread over the screen and its layers, and the texts.
void fillFrame() {
    fence::clear();
    theGateway.flushTextQueue();
    overlayShape s;
    s.drawColour[0] = 200;
    s.drawColour[1] = 120;
    s.drawColour[2] = 40;
    for (int i = 0; i < fence::kMaxShapes; ++i) {
        const float x = float((i * 37) % 600), y = float((i * 53) % 440);
        const int16_t layer = int16_t(i % 64);
        s.colour = uint32_t(i * 2654435761u) & 0xFFFFFFu;
        if (i < 100) {
            s.bitmap = 1 + i % 98;
            fence::addShape(objpos(x, 0, y), 4, s, layer, false);
        } else if (i % 3 == 0) {
            s.size = objsize(float(8 + i % 40), 0, float(6 + i % 30));
            fence::addShape(objpos(x, 0, y), 2, s, layer, false);
        } else if (i % 3 == 1) {
            s.size = objsize(float(8 + i % 40), 0, float(6 + i % 30));
            fence::addShape(objpos(x, 0, y), 1, s, layer, false);
        } else {
            s.point = objpos(x + float(i % 90) - 45, 0, y + float(i % 70) - 35);
            fence::addShape(objpos(x, 0, y), 3, s, layer, false);
        }
    }
    for (int i = 0; i < gateway::kMaxTexts; ++i)
        theGateway.queueText(whiteTextStyles[i % kFontCount],
                             objpos(float((i * 29) % 560), 0, float((i * 17) % 460)),
                             "Amber Legion", i % kFontCount, int16_t(i % 64));
}

void BM_FenceDraw(benchmark::State& state) {
    if (!openFrontEnd()) {
        state.SkipWithError("the front end could not be opened on the staged data");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fillFrame();
        theGateway.beginFrame();
        state.ResumeTiming();
        fence::draw();
        // Wait for the rasteriser, so that the frame's drawing is counted.
        renderContext->finish();
        state.PauseTiming();
        theGateway.endFrame();
        state.ResumeTiming();
    }
    state.counters["shapes"] = fence::getShapeCount();
    state.counters["texts"] = gateway::kMaxTexts;
}
BENCHMARK(BM_FenceDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
