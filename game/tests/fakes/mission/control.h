// Control of the mission scripting's fakes until it lands: the game's objective list and event
// message list exist while a test says so; objective lists keep their texts; calls go to the
// journal.
#pragma once

#include <string>

namespace fakes::mission {

struct State {
    // Whether the event message list's reader succeeds (it steps over the block).
    bool eventMessagesRead = true;
    // The objective lists made since the reset and not yet deleted (the game's own left out).
    int liveObjectiveLists = 0;
    // The battalions the host was told to forget (eventaction::forgetBattalion), and the last.
    int battalionsForgotten = 0;
    const void* lastForgotten = nullptr;
};

State& state();
void reset();

} // namespace fakes::mission
