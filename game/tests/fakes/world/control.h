// Control of the world's fakes: the cloak switch until it lands. Calls go to the journal.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

class commandObj;
class sob;

namespace fakes::world {

struct State {
    // The command objects whose cloaking field is switched on.
    std::set<const commandObj*> cloaked;
};

State& state();
void reset();

} // namespace fakes::world
