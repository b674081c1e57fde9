// Control of the computer player AI's fakes until the parts they stand for land: the skirmish
// manager answers what the test says (and journals what it is asked).
#pragma once

#include "world/objpos.h"

#include <cstdint>
#include <vector>

class player;

namespace fakes::ai {

struct State {
    // Whether players have a skirmish manager (its reports are journaled
    // "aiSkirmishManager::reportAttack <x> <z> <alert>").
    bool skirmishManager = false;
    // The phase the players' skirmish manager is in.
    int32_t skirmishPhase = 0;
};

State& state();
void reset();

} // namespace fakes::ai
