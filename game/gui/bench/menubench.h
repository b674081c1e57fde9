// The menu both GUI benchmarks draw a frame: 256 widgets in a full-screen menu, and the pointer's
// search for the first shown widget under it.
#pragma once

#include "gui/componant.h"
#include "gui/dinfo.h"
#include "gui/jxcmenu.h"
#include "gui/textstyle.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace guibench {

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

// A full-screen menu whose 256 widgets (36 x 26, in a grid of 16 columns) each carry an outline
// and a short label.
inline std::unique_ptr<jxcMenu> makeMenu() {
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
inline jxComponant* underPointer(jxcMenu& menu, const objpos& pointer) {
    for (int i = 0; i < kWidgets; ++i) {
        jxComponant* c = menu.componants.get(i);
        if (c && c->shown && c->hitTest(pointer))
            return c;
    }
    return nullptr;
}

// Frames of the menu: its draw into the overlay and the text queue with the hover of the widget
// under a sweeping pointer, then `render` (which draws the overlay, or nothing); the shape and
// text counts of the last frame and the share of frames with a hit as counters.
template <typename Render> void runMenuFrames(benchmark::State& state, Render render) {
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
        render();
        ++frame;
    }
    state.counters["shapes"] = shapes;
    state.counters["texts"] = texts;
    state.counters["hit frames"] = benchmark::Counter(double(hits) / double(frame > 0 ? frame : 1));
    fence::clear();
    theGateway.flushTextQueue();
}

} // namespace guibench
