// Control of the pickups' and the weather centre's fakes. It goes when
// "Buildings III: pickups, the spawner, effect housekeeping and selection visuals, weather centre,
// command centre, the object factory
// (`player3D`)" lands.
#pragma once

#include <cstdint>
#include <set>

class game_object;

namespace fakes::buildings {

struct State {
    // What every weather centre answers as the time left on its charge (ms).
    int64_t weatherChargeLeft = 0;
    // The pickups powerup::isAvailable refuses (every other is available; the question is
    // journaled "powerup::isAvailable <type>").
    std::set<const game_object*> unavailablePickups;
};

// Objects the level loader made with new (pickups), deleted at reset.
void keep(void (*destroy)(void*), void* object);

State& state();
void reset();

} // namespace fakes::buildings
