// One frame of the dialog manager with 20 open dialogs of 100 widgets each on the recording
// context: the input pass (the timer pass, every dialog's frame hooks and draw into the overlay,
// the pointer routed to the top dialog under it, a press and a release now and then), then, in
// the second figure, the overlay drawn as well. Absolute figures; run by hand from build/
// (jxg_gui_bench).
#include "gui/bench/dialogbench.h"
#include "gui/bench/recordingscreen.h"
#include "shell/fence.h"

#include "recordingcontext.h"

#include <benchmark/benchmark.h>

#include "oxlockstep.h"

namespace {

void runFrames(benchmark::State& state, bool render) {
    if (!guibench::openRecordingScreen()) {
        state.SkipWithError("the recording context did not open");
        return;
    }
    auto* context = dynamic_cast<oxtest::RecordingContext*>(renderContext);
    guibench::runDialogFrames(state, [&] {
        if (render) {
            fence::draw();
            context->log().clear();
        }
    });
}

void BM_TwentyDialogsOf100IntoTheOverlay(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_TwentyDialogsOf100IntoTheOverlay)->Unit(benchmark::kMicrosecond);

void BM_TwentyDialogsOf100DrawnOnTheRecordingContext(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_TwentyDialogsOf100DrawnOnTheRecordingContext)->Unit(benchmark::kMicrosecond);

} // namespace
