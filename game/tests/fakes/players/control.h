// Control of the players' fakes until the players land: the local player (none by default) with
// its start position and tech level, the loading bar's values, its advisor's infection, the
// level start's loading flag and the team colour words.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class player;

namespace fakes::players {

struct State {
    player* local = nullptr;
    int32_t localStartPosition = 0;
    int32_t localTechLevel = 1;
    // Every value the loading bar was set to, in order.
    std::vector<float> loadingBar;
    // What player::isAdvisorInfected answers, for every player.
    bool advisorInfected = false;
    // What cJxGamePlayers::isLoadingLevel answers.
    bool loadingLevel = false;
    // What player::getColourWord answers for the colour indices 0..8 (0 outside them).
    uint32_t colourWords[9] = {};
    // What player::getColourIndex answers for a player (8 for one not listed).
    std::map<const player*, int> colourIndices;
    // Pairs of allied players (either order); a player is always its own friend.
    std::set<std::pair<const player*, const player*>> friends;
};

State& state();
void reset();

} // namespace fakes::players
