// Control of the buildings' and effects' fakes: the engine callbacks, the effect housekeeping and
// the shades tint. Calls go to the journal. It goes when "Buildings III: pickups, the spawner,
// effect housekeeping and selection visuals, weather centre, command centre, the object factory
// (`player3D`)" lands.
#pragma once

#include "world/objpos.h"

#include <cstdint>
#include <vector>

class commandObj;
class game_object;

class oxCNode;
class oxCTexture;

namespace fakes::buildings {

struct State {
    // The defer switch and the nodes handed to the deferred returns.
    bool deferFrees = false;
    std::vector<oxCNode*> deferredFrees;
    // What every weather centre answers as the time left on its charge (ms).
    int64_t weatherChargeLeft = 0;
    // What getCentreRequiredBuilding answers by tech level 0..7: the command centre's own table
    // (Robot Factory, Weapons Factory, Air Hanger, research, refinery, Weather Centre).
    int32_t centreRequiredBuildings[8] = {0, 35, 33, 34, 47, 48, 38, 0};
};

// Objects the level loader made with new (pickups), deleted at reset.
void keep(void (*destroy)(void*), void* object);

State& state();
void reset();

} // namespace fakes::buildings
