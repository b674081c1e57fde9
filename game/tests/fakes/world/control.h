// Control of the world's fakes: the object map, route requests and the route lock, the selection
// band, the object handles and the combat target until the world objects land. Calls go to the
// journal; a test files its objects under handles here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

class commandObj;
class sob;

namespace fakes::world {

struct State {
    // What obj_index_list::getObject answers for a handle (anything else is stale).
    std::map<int32_t, commandObj*> handles;
    // Called as the route lock is taken (true) and given back (false).
    std::function<void(bool)> onRouteLock;
    // What every combat component answers as its target.
    sob* combatTarget = nullptr;
};

State& state();
void reset();

} // namespace fakes::world
