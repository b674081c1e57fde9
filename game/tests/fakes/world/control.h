// Control of the world's fakes: route requests and the route lock, the selection band, the
// free-spot search, the combat target and the game object's catalogue reads until they land. Calls
// go to the journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class sob;

namespace fakes::world {

struct State {
    // What apath::isReady answers for every route request.
    bool pathsReady = false;
    // Called as the route lock is taken (true) and given back (false).
    std::function<void(bool)> onRouteLock;
    // findFreeSpaceAround: whether it finds a spot, and where.
    bool freeSpotFound = true;
    float freeSpot[3] = {};
    // What every combat component answers as its target.
    sob* combatTarget = nullptr;
};

State& state();
void reset();

} // namespace fakes::world
