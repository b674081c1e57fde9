// Control of the world's fakes: the object map, route requests, the selection band and the
// object handles until the world objects land. Calls go to
// the journal; a test files its objects under handles here.
#pragma once

#include <cstdint>
#include <map>

class commandObj;

namespace fakes::world {

struct State {
    // What obj_index_list::getObject answers for a handle (anything else is stale).
    std::map<int32_t, commandObj*> handles;
};

State& state();
void reset();

} // namespace fakes::world
