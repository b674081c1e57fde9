// Control of the mission scripting's fakes until it lands: the game's objective list and event
// message list exist while a test says so; objective lists keep their texts.
#pragma once

#include <string>

namespace fakes::mission {

struct State {
    // Whether the event message list's reader succeeds (it steps over the block).
    bool eventMessagesRead = true;
};

State& state();
void reset();

} // namespace fakes::mission
