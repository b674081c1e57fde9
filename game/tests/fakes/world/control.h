// Control of the world's fakes: the fog of war, the object map, route requests, the selection
// band, the world objects' base, the object handles and the combat target until the world objects
// land. Calls go to the journal; a test files its objects under handles here.
#pragma once

#include <cstdint>
#include <map>

class commandObj;
class sob;

namespace fakes::world {

struct State {
    // What obj_index_list::getObject answers for a handle (anything else is stale).
    std::map<int32_t, commandObj*> handles;
    // What every combat component answers as its target.
    sob* combatTarget = nullptr;
};

State& state();
void reset();

} // namespace fakes::world
