// The menu of 256 widgets of jxg_gui_bench a frame through the real driver, offscreen, on the
// staged data and fonts: the menu's draw into the overlay and the text queue, the pointer's
// search, and the overlay and texts drawn into a frame that is then shown. Absolute figures; run
// by hand from build/ (jxg_gui_driver_bench).
#include "gui/bench/menubench.h"
#include "oxrendercontext.h"
#include "shell/bench/benchfrontend.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <benchmark/benchmark.h>

#include "oxlockstep.h"

namespace {

bool openFrontEnd() {
    static const bool opened = [] {
        if (!openBenchFrontEnd())
            return false;
        theGateway.loadFonts();
        GAME_STATE = GAME_FRONTEND;
        return fonts[1] != nullptr;
    }();
    return opened;
}

void BM_MenuOf256ThroughTheDriver(benchmark::State& state) {
    if (!openFrontEnd()) {
        state.SkipWithError("the real driver did not open offscreen");
        return;
    }
    // As the front end draws its frame (without a scene): the overlay and texts, then shown.
    guibench::runMenuFrames(state, [] {
        renderContext->selectWindow(window2d);
        renderContext->selectViewport(viewport2d);
        renderContext->beginFrame();
        renderContext->clear(false);
        theGateway.beginOverlay();
        renderContext->endFrame();
    });
}
BENCHMARK(BM_MenuOf256ThroughTheDriver)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
