// Control of the world's fakes: route requests, the selection band and the combat component
// until they land. Calls go to the journal; a test sets a component's weapon type here.
#pragma once

#include <cstdint>
#include <map>

class combat;

namespace fakes::world {

struct State {
    // What combat::getWeaponType answers for a component (0 for one not listed).
    std::map<const combat*, int32_t> weaponTypes;
};

State& state();
void reset();

} // namespace fakes::world
