// Control of the units' fakes: the construction robot's build cancellation, repair tick and wall
// posts, and the explosives expert's and the cruiser's pointer orders note their calls in the
// journal; a wall post answers wallPostResult; the building site test answers what the test
// says.
#pragma once

#include "world/objpos.h"

#include <functional>

namespace fakes::units {

struct State {
    // Whether isBuildSiteFree finds the site free (every site when not set); the question is
    // journaled "isBuildSiteFree <type> <x> <z> <margin>".
    std::function<bool(const objpos&)> siteFree;
    // What constRob::addWallPost answers (low byte 1: the ring closed).
    int wallPostResult = 0;
};

State& state();
void reset();

} // namespace fakes::units
