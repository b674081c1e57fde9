// Control of the world's fakes: the selection band, the
// free-spot search, the combat target and the cloak switch until they land. Calls go to the
// journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

class commandObj;
class sob;

namespace fakes::world {

struct State {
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
