// One frame of the dialog manager with 20 open dialogs of 100 widgets each on the recording
// context: the input pass (the timer pass, every dialog's frame hooks and draw into the overlay,
// the pointer routed to the top dialog under it, a press and a release now and then), then, in
// the second figure, the overlay drawn as well. Absolute figures; run by hand from build/
// (jxg_gui_bench).
#include "gui/bench/dialogbench.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/textwriter.h"

#include "recordingcontext.h"
#include "recordingfont.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "oxlockstep.h"

namespace {

bool openRecordingScreen() {
    static const bool opened = [] {
        setenv("JX_MODULE_DIR", OXTEST_MODULE_DIR, 1);
        if (!theGateway.openscreen())
            return false;
        theGateway.loadFonts();
        static const int kSizes[kFontCount] = {8, 12, 16, 24, 32};
        for (int i = 0; i < kFontCount; ++i)
            if (auto* f = dynamic_cast<oxtest::RecordingFont*>(fonts[i]))
                f->setGlyphs(8, kSizes[i]);
        for (int i = 0; i < kFontCount; ++i)
            textWriter::forFont(i)->refreshMetrics();
        return dynamic_cast<oxtest::RecordingContext*>(renderContext) != nullptr;
    }();
    return opened;
}

void runFrames(benchmark::State& state, bool render) {
    if (!openRecordingScreen()) {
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
