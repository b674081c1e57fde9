// Control of the weather centre's fake. It goes when
// "Buildings III: pickups, the spawner, effect housekeeping and selection visuals, weather centre,
// command centre, the object factory
// (`player3D`)" lands.
#pragma once

#include <cstdint>

namespace fakes::buildings {

struct State {
    // What every weather centre answers as the time left on its charge (ms).
    int64_t weatherChargeLeft = 0;
};

State& state();
void reset();

} // namespace fakes::buildings
