// Control of the in-game interface's fakes: the minimap, the path markers, the AI debug page, the
// pointer, the message log panel and the command panel. Calls go to the journal; the minimap keeps
// the last view corners it was given; the message log answers messageAnswer (0 logged, -1 refused;
// its screen messages succeed on 0). It goes when "In-game IV: the in-game menu and pause, the
// in-game options screens, the message log, the leader camera, the unit panel, the AI debug page"
// lands.
#pragma once

#include "gui/dinfo.h"
#include "oxvector.h"
#include "world/objpos.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include <cstdint>

class game_object;

namespace fakes::ingame {

struct State {
    oxCVector3d viewCorners[8];
    bool viewCornersGiven = false;
    // The keyboard's held keys and the mouse's pointer (also the pointer on the 640x480 base).
    bool shift = false, ctrl = false, alt = false, space = false, escape = false;
    // The pause key of the bindings is held.
    bool pause = false;
    int32_t pointerX = 0, pointerY = 0, buttons = 0;
    // The devices fail to start.
    bool keyboardFails = false;
    // Another held key by its scan code (0 none).
    int32_t heldScanCode = 0;
    bool mouseFails = false;
    int messageAnswer = 0;
    // The pointer as the selection reads it: the mouse event's two button words, the ground
    // under the pointer and under the band's corners, the objects under the pointer or inside
    // the band, and whether the pointer is over the command panel.
    uint32_t buttonWords[2] = {};
    objpos groundPoint;
    objpos bandCorners[4];
    std::set<const game_object*> inBand;
    bool overPanel = false;
    // The object the pointer is over (cMousep::isInBand).
    game_object* hovered = nullptr;
    // What cMouse3d::getSelectionCount answers.
    int32_t selectionCount = 0;
    // The model-view table's rows by object type: view distance, offset and angle.
    struct ModelView {
        float distance = 0.0f;
        oxCVector3d offset;
        float angle = 0.0f;
    };
    std::map<int32_t, ModelView> modelViews;
    // The message box: the index of the button a question gets, and what runs while the box
    // waits for it (the ticks of the question), when set.
    int32_t askAnswer = 0;
    std::function<void()> whileAsking;
    // The dialog under the pointer as the dialog manager reported it (every input pass reports
    // at least once: the reports are counted), and the pointer's selection rectangle being
    // dragged.
    int32_t dialogUnderPointer = 0;
    int64_t dialogReports = 0;
    bool rubberBanding = false;
    // The placement cursor's cell colours that cMouse3d::sizePlacementCells lays out
    // (placementGrid points at them).
    std::vector<uint8_t> placementColours;
};

State& state();
void reset();

// The message log panel's layout as the dialog factory makes it: (0, 0), 246 x 88, flags 1.
inline dInfo messageLogLayout() {
    return dInfo(0, 0, 246, 88, 4, 1, 0);
}

} // namespace fakes::ingame
