// Control of the in-game interface's fakes: the minimap, the path markers, the AI debug page and
// the pointer until the in-game interface lands. Calls go to the journal; the minimap keeps the
// last view corners it was given.
#pragma once

#include "oxvector.h"

namespace fakes::ingame {

struct State {
    oxCVector3d viewCorners[8];
    bool viewCornersGiven = false;
};

State& state();
void reset();

} // namespace fakes::ingame
