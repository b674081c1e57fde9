// The menu of 256 widgets and the 20 dialogs of 100 widgets of jxg_gui_bench a frame through the
// real driver, offscreen, on the staged data and fonts: the menu's draw into the overlay and the
// text queue with the pointer's search, or the dialog manager's input pass; then the overlay and
// texts drawn into a frame that is then shown. Absolute figures; run by hand from build/
// (jxg_gui_driver_bench).
#include "gui/bench/dialogbench.h"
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

// As the front end draws its frame (without a scene): the overlay and texts, then shown.
void showFrame() {
    renderContext->selectWindow(window2d);
    renderContext->selectViewport(viewport2d);
    renderContext->beginFrame();
    renderContext->clear(false);
    theGateway.beginOverlay();
    renderContext->endFrame();
}

void BM_MenuOf256ThroughTheDriver(benchmark::State& state) {
    if (!openFrontEnd()) {
        state.SkipWithError("the real driver did not open offscreen");
        return;
    }
    guibench::runMenuFrames(state, showFrame);
}
BENCHMARK(BM_MenuOf256ThroughTheDriver)->Unit(benchmark::kMicrosecond);

void BM_TwentyDialogsOf100ThroughTheDriver(benchmark::State& state) {
    if (!openFrontEnd()) {
        state.SkipWithError("the real driver did not open offscreen");
        return;
    }
    guibench::runDialogFrames(state, showFrame);
}
BENCHMARK(BM_TwentyDialogsOf100ThroughTheDriver)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
