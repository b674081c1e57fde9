// Control of the in-game interface's fakes: the minimap and its panel, the path markers, the AI
// debug page, the keyboard, the message log panel and the command panel. Calls go to the journal;
// the minimap keeps the last view corners it was given; the message log answers messageAnswer (0
// logged, -1 refused; its screen messages succeed on 0). It goes when "In-game IV: the in-game menu
// and pause, the in-game options screens, the message log, the leader camera, the unit panel, the
// AI debug page" lands.
#pragma once

#include "gui/dinfo.h"
#include "oxvector.h"
#include "world/objpos.h"

#include <functional>
#include <map>
#include <set>

#include <cstdint>

class game_object;

namespace fakes::ingame {

struct State {
    oxCVector3d viewCorners[8];
    bool viewCornersGiven = false;
    // The keyboard's held keys.
    bool shift = false, ctrl = false, alt = false, space = false, escape = false;
    // The pause key of the bindings is held.
    bool pause = false;
    // The keyboard fails to start.
    bool keyboardFails = false;
    // Another held key by its scan code (0 none).
    int32_t heldScanCode = 0;
    int messageAnswer = 0;
    // Whether the point lies on the command panel (userInterface::click, isOverPanel), whether its
    // pop-up menu item is active and closing.
    bool overPanel = false;
    bool panelItemActive = false;
    bool popupClosing = false;
    // The minimap's mapping of a point on its terrain image to the world (world = point x
    // worldPerPixel) and the panel's place; the terrain image's offset in the panel (none
    // without a panel).
    float minimapWorldPerPixel = 1.0f;
    float minimapScreenX = 490.0f, minimapScreenY = 330.0f;
    bool minimapPanel = true;
    float mapImageX = 20.0f, mapImageY = 20.0f;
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
};

State& state();
void reset();

// The message log panel's layout as the dialog factory makes it: (0, 0), 246 x 88, flags 1.
inline dInfo messageLogLayout() {
    return dInfo(0, 0, 246, 88, 4, 1, 0);
}

} // namespace fakes::ingame
