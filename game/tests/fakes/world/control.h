// Control of the world's fakes: the object map, route requests and the route lock, the selection
// band and the object handles until the world objects land. Calls go to the journal; a test files
// its objects under handles here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

class commandObj;

namespace fakes::world {

struct State {
    // What obj_index_list::getObject answers for a handle (anything else is stale).
    std::map<int32_t, commandObj*> handles;
    // Called as the route lock is taken (true) and given back (false).
    std::function<void(bool)> onRouteLock;
};

State& state();
void reset();

} // namespace fakes::world
