// The dialogs both dialog-manager benchmarks run a frame of: 20 coexisting dialogs of 100
// widgets each, opened through the manager's factory hook, and the frames of its input pass
// (the timer pass, every dialog's frame hooks and draw into the overlay, the pointer routed to
// the top dialog under it, a press and a release now and then).
#pragma once

#include "gui/componant.h"
#include "gui/dinfo.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "gui/textstyle.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/testscreens.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace guibench {

// The ids that coexist: the screens of category 2 and the in-game panels.
constexpr int32_t kDialogIds[] = {1,  2,  3,  4,  34, 35, 36, 37, 13, 22,
                                  24, 26, 27, 47, 48, 49, 50, 51, 52, 55};
constexpr int kWidgetsPerDialog = 100;

// A widget as the screens' buttons draw: a filled body and its label.
class dialogWidget : public jxComponant {
  public:
    explicit dialogWidget(const dInfo& layout) : jxComponant(layout, kButton) {}
    void draw(int32_t layer) override {
        overlayShape body;
        body.size = layout->size;
        body.drawColour[3] = 128;
        fence::addShape(layout->position, 2, body, int16_t(layer), false);
        drawLabel(layer);
    }
};

// A dialog whose commands change nothing, so that every frame is alike.
class benchDialog : public jxcMenu {
  public:
    using jxcMenu::jxcMenu;
    int32_t command(int32_t, jxComponant*, int32_t, int32_t) override { return kNothing; }
};

// 300 x 200, cascaded by 16 and 12 per dialog, with 100 widgets of 26 x 16 in a 10 x 10 grid.
inline jxcMenu* makeDialog(int32_t id) {
    int index = 0;
    while (kDialogIds[index] != id)
        ++index;
    auto* menu =
        new benchDialog(dInfo(float(8 + index * 16), float(8 + index * 12), 300, 200, 4, 1, 0));
    textStyleParams style;
    style.font = 1;
    char label[8];
    for (int i = 0; i < kWidgetsPerDialog; ++i) {
        auto* w = new dialogWidget(dInfo(float(6 + (i % 10) * 29), float(24 + (i / 10) * 17), 26,
                                         16, int16_t(200 + i), 1, 0));
        std::snprintf(label, sizeof label, "D%03d", i);
        w->setLabel(style, label, 0, 0, -4, false);
        menu->add(w);
    }
    return menu;
}

// Frames of the manager with the 20 dialogs open: the input pass with the pointer sweeping the
// screen, then `render` (which draws the overlay, or nothing); the last frame's shape count and
// the dialogs still open as counters. Every dialog is closed at the end.
template <typename Render> void runDialogFrames(benchmark::State& state, Render render) {
    GAME_STATE = GAME_FRONTEND;
    for (int32_t id : kDialogIds)
        jxtest::registerTestDialog(id, makeDialog);
    for (int32_t id : kDialogIds)
        theObjectDialog.openDialog(id, 0, DIALOG_ACTIVATE | DIALOG_RAISE, false);
    int frame = 0, held = 0;
    int32_t shapes = 0;
    for (auto _ : state) {
        fence::clear();
        theGateway.flushTextQueue();
        // The left button goes down on one frame in eight and up on the next.
        const objpos pointer(float(5 + (frame * 37) % 630), 0, float(5 + (frame * 23) % 470));
        const int32_t now = frame % 8 == 0 ? 1 : 0;
        theObjectDialog.processInput(pointer, held & ~now, now);
        held = now;
        shapes = fence::getShapeCount();
        render();
        ++frame;
    }
    int open = 0;
    for (int32_t id : kDialogIds)
        open += theObjectDialog.isActive(id) ? 1 : 0;
    state.counters["shapes"] = shapes;
    state.counters["open dialogs"] = open;
    theObjectDialog.closeAll();
    jxtest::restoreDialogMakers();
    fence::clear();
    theGateway.flushTextQueue();
}

} // namespace guibench
