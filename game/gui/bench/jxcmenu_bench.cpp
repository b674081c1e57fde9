// One menu of 256 widgets a frame on the recording context: its draw into the overlay and the
// screen text queue (the framed panel, each widget's outline, body and label) and the pointer's
// search for the first shown widget under it, then, in the second figure, the overlay drawn as
// well. Absolute figures; run by hand from build/ (jxg_gui_bench; jxg_gui_driver_bench draws the
// same menu through the real driver).
#include "gui/bench/menubench.h"
#include "gui/bench/recordingscreen.h"
#include "shell/fence.h"
#include "shell/jx.h"

#include "recordingcontext.h"

#include <benchmark/benchmark.h>

#include "oxlockstep.h"

namespace {

bool openRecordingFrontEnd() {
    if (!guibench::openRecordingScreen())
        return false;
    GAME_STATE = GAME_FRONTEND;
    return true;
}

void runFrames(benchmark::State& state, bool render) {
    if (!openRecordingFrontEnd()) {
        state.SkipWithError("the recording context did not open");
        return;
    }
    auto* context = dynamic_cast<oxtest::RecordingContext*>(renderContext);
    guibench::runMenuFrames(state, [&] {
        if (render) {
            fence::draw();
            context->log().clear();
        }
    });
}

void BM_MenuOf256IntoTheOverlay(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_MenuOf256IntoTheOverlay)->Unit(benchmark::kMicrosecond);

void BM_MenuOf256DrawnOnTheRecordingContext(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_MenuOf256DrawnOnTheRecordingContext)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
