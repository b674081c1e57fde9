// Control of the in-game interface's fakes: the AI debug page and the message log panel. Calls go
// to the journal; the message log answers messageAnswer (0 logged, -1 refused; its screen
// messages succeed on 0). It goes when "In-game IV: the in-game menu
// and pause, the in-game options screens, the message log, the leader camera, the unit panel, the
// AI debug page" lands.
#pragma once

#include "gui/dinfo.h"

namespace fakes::ingame {

struct State {
    int messageAnswer = 0;
};

State& state();
void reset();

// The message log panel's layout as the dialog factory makes it: (0, 0), 246 x 88, flags 1.
inline dInfo messageLogLayout() {
    return dInfo(0, 0, 246, 88, 4, 1, 0);
}

} // namespace fakes::ingame
