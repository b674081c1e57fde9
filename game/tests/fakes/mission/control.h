// Control of the mission scripting's fakes: the game's objective list and event message list exist
// while a test says so; objective lists keep their texts; calls go to the journal. It goes when
// "Mission scripting I: the event-system host and our Cuewire, variables and comparisons, decoding,
// registration, object search, condition base, countdown display, objectives, event messages"
// lands.
#pragma once

#include <string>

namespace fakes::mission {

struct State {
    // Whether the event message list's reader succeeds (it steps over the block).
    bool eventMessagesRead = true;
    // The objective lists made since the reset and not yet deleted (the game's own left out).
    int liveObjectiveLists = 0;
};

State& state();
void reset();

} // namespace fakes::mission
