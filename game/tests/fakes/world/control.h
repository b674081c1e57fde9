// Control of the world's fakes: route requests and the route lock, the selection band, the
// free-spot search, the combat target, the cloak switch and the control groups until they land.
// Calls go to the journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

class apath;
class commandObj;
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
    // The command objects whose cloaking field is switched on.
    std::set<const commandObj*> cloaked;
    // The numbered control group of each command object that belongs to one (findInGroup).
    std::map<const commandObj*, int32_t> groups;
    // What apath::findByReport answers.
    apath* reportedRequest = nullptr;
};

State& state();
void reset();

} // namespace fakes::world
