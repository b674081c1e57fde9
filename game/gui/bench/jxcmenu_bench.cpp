// One menu of 256 widgets a frame on the recording context: its draw into the overlay and the
// screen text queue (the framed panel, each widget's outline, body and label) and the pointer's
// search for the first shown widget under it, then, in the second figure, the overlay drawn as
// well. Absolute figures; run by hand from build/ (jxg_gui_bench).
#include "gui/componant.h"
#include "gui/dinfo.h"
#include "gui/jxcmenu.h"
#include "gui/textstyle.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textwriter.h"

#include "recordingcontext.h"
#include "recordingfont.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "oxlockstep.h"

namespace {

// A widget as the screens' buttons draw: its outline, a filled body and its label.
class benchWidget : public jxComponant {
  public:
    explicit benchWidget(const dInfo& layout) : jxComponant(layout, kButton) {}
    void draw(int32_t layer) override {
        overlayShape body;
        body.size = layout->size;
        body.drawColour[3] = 128;
        fence::addShape(layout->position, 2, body, int16_t(layer), false);
    }
};

constexpr int kWidgets = jxcMenu::kMaxComponants;
constexpr int kColumns = 16;
constexpr int32_t kLayer = 36;

bool openRecordingFrontEnd() {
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
        GAME_STATE = GAME_FRONTEND;
        return dynamic_cast<oxtest::RecordingContext*>(renderContext) != nullptr;
    }();
    return opened;
}

// A full-screen menu whose 256 widgets (36 x 26, in a grid of 16 columns) each carry an outline
// and a short label.
std::unique_ptr<jxcMenu> makeMenu() {
    auto menu = std::make_unique<jxcMenu>(dInfo(0, 0, 640, 480, 4, 0, 0));
    textStyleParams style;
    style.font = 1;
    char label[8];
    for (int i = 0; i < kWidgets; ++i) {
        const float x = float(4 + (i % kColumns) * 39), y = float(40 + (i / kColumns) * 27);
        auto* w = new benchWidget(dInfo(x, y, 36, 26, int16_t(100 + i), 1, 0));
        w->setBackground(true);
        std::snprintf(label, sizeof label, "W%03d", i);
        w->setLabel(style, label, 0, 0, -8, false);
        menu->add(w);
    }
    return menu;
}

// The pointer's search of the dialog manager: the first shown widget under it, in table order.
jxComponant* underPointer(jxcMenu& menu, const objpos& pointer) {
    for (int i = 0; i < kWidgets; ++i) {
        jxComponant* c = menu.componants.get(i);
        if (c && c->shown && c->hitTest(pointer))
            return c;
    }
    return nullptr;
}

void runFrames(benchmark::State& state, bool render) {
    if (!openRecordingFrontEnd()) {
        state.SkipWithError("the recording context did not open");
        return;
    }
    auto* context = dynamic_cast<oxtest::RecordingContext*>(renderContext);
    std::unique_ptr<jxcMenu> menu = makeMenu();
    int frame = 0;
    int32_t shapes = 0, texts = 0, hits = 0;
    for (auto _ : state) {
        fence::clear();
        theGateway.flushTextQueue();
        // The pointer sweeps the grid, ending below it on one frame in eight.
        const objpos pointer(float(5 + (frame * 37) % 630), 0, float(41 + (frame * 23) % 480));
        menu->draw(kLayer);
        jxComponant* hit = underPointer(*menu, pointer);
        if (hit)
            hit->drawHover(kLayer);
        hits += hit ? 1 : 0;
        shapes = fence::getShapeCount();
        texts = screenTextCount;
        if (render) {
            fence::draw();
            context->log().clear();
        }
        ++frame;
    }
    state.counters["shapes"] = shapes;
    state.counters["texts"] = texts;
    state.counters["hit frames"] = benchmark::Counter(double(hits) / double(frame > 0 ? frame : 1));
    fence::clear();
    theGateway.flushTextQueue();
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
