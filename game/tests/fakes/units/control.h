// Control of the units' fakes: the construction robot's build cancellation and repair tick only
// note their calls in the journal; the building site test answers what the test says.
#pragma once

#include "world/objpos.h"

#include <functional>

namespace fakes::units {

struct State {
    // Whether isBuildSiteFree finds the site free (every site when not set); the question is
    // journaled "isBuildSiteFree <type> <x> <z> <margin>".
    std::function<bool(const objpos&)> siteFree;
};

State& state();
void reset();

} // namespace fakes::units
