// Control of the units' fakes: the construction robot's build cancellation and wall posts, the
// explosives expert's and the cruiser's pointer orders. Calls go to the journal; a wall post
// answers wallPostResult. It goes when "Units IV: the armoured personnel carrier, the disrupter
// and shock vehicle with their waves, the mobile radar, the warships" lands.
#pragma once

namespace fakes::units {

struct State {
    // What constRob::addWallPost answers (low byte 1: the ring closed).
    int wallPostResult = 0;
};

State& state();

} // namespace fakes::units
