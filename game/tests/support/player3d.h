// The test implementation of the players' object factory (player3d.cpp).
#pragma once

#include <cstdint>
#include <vector>

class commandObj;
class game_object;
class objpos;
class player;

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
    // When set, the units (types 1 to 31, the APC aside) are made by it in place of the plain
    // test unit (say the runner's units, which drive their routes); the factory keeps them as
    // its own.
    commandObj* (*makeUnit)(int32_t type, const objpos& at, player* owner) = nullptr;
};
FactorySettings& factorySettings();

// The objects the test factory made that are still there, in order.
std::vector<game_object*> madeObjects();

// Deletes every object the test factory made (before their owners go).
void deleteMadeObjects();

} // namespace jxtest
