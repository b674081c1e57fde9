// Control of the players' fakes until the players land: the local player (none by default), its
// advisor's infection and the level start's loading flag.
#pragma once

class player;

namespace fakes::players {

struct State {
    player* local = nullptr;
    // What player::isAdvisorInfected answers, for every player.
    bool advisorInfected = false;
    // What cJxGamePlayers::isLoadingLevel answers.
    bool loadingLevel = false;
};

State& state();
void reset();

} // namespace fakes::players
