// Control of the world's fakes: route requests and the route lock, the selection band, work timers,
// the free-spot search and the combat target until they land. Calls go to the journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

class commandObj;
class commandObjTimer;
class sob;

namespace fakes::world {

struct State {
    // Called as the route lock is taken (true) and given back (false).
    std::function<void(bool)> onRouteLock;
    // What commandObjTimer::getRemaining answers for a timer (0 for one not listed), and
    // getDuration for a {kind, product type} (0 for one not listed).
    std::map<const commandObjTimer*, uint32_t> remaining;
    std::map<std::pair<int, int>, uint32_t> durations;
    // findFreeSpaceAround: whether it finds a spot, and where.
    bool freeSpotFound = true;
    float freeSpot[3] = {};
    // What every combat component answers as its target.
    sob* combatTarget = nullptr;
    // The command objects whose cloaking field is switched on.
    std::set<const commandObj*> cloaked;
};

State& state();
void reset();

} // namespace fakes::world
