// Control of the players' fakes until the players land: the local player (none by default).
#pragma once

class player;

namespace fakes::players {

struct State {
    player* local = nullptr;
};

State& state();
void reset();

} // namespace fakes::players
