// Control of the mission scripting's fakes until it lands: calls go to the journal; the game's
// objective lists made and not yet deleted are counted.
#pragma once

namespace fakes::mission {

struct State {
    int liveObjectiveLists = 0;
};

State& state();
void reset();

} // namespace fakes::mission
