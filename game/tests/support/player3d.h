// The test implementation of the players' object factory (player3d.cpp).
#pragma once

#include <cstdint>
#include <vector>

class game_object;

namespace jxtest {

// What the test factory does, reset for every test.
struct FactorySettings {
    // Every make operation answers null (as when memory for the object cannot be had).
    bool refuse = false;
    // With a render front end open, a made object gets an instance of its type's model slot.
    bool models = false;
    // Above 0: the APCs are cargo vehicles with this passenger limit and space (0: plain
    // units, as the runner's levels have them).
    int16_t apcCapacity = 0;
};
FactorySettings& factorySettings();

// The objects the test factory made and still keeps, in order.
const std::vector<game_object*>& madeObjects();

// Deletes every object the test factory made (before their owners go).
void deleteMadeObjects();

} // namespace jxtest
