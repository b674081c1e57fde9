// Control of the world's fakes: the combat target and the cloak switch until they land. Calls
// go to the journal.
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

    // ---- What the combat component's neighbours answer ----
    // carrierCanAttack: its answer (journaled "carrierCanAttack <carrier> <target>").
    bool carrierAnswer = false;
};

State& state();
void reset();

} // namespace fakes::world
