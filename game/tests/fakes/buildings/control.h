// Control of the buildings' and effects' fakes: the engine callbacks, the
// effect housekeeping and the shades tint until they land. Calls go to the journal.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

class commandObj;
class game_object;

class oxCNode;
class oxCTexture;

namespace fakes::buildings {

struct State {
    // What nodeUtil::getSplashTexture answers.
    oxCTexture* splashTexture = nullptr;
    // The defer switch and the nodes handed to the deferred returns.
    bool deferFrees = false;
    std::vector<oxCNode*> deferredFrees;
    // What createEffectModel answers (a test's node; null by default).
    oxCNode* effectModel = nullptr;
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
