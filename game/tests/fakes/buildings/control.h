// Control of the buildings' and effects' fakes: the engine callbacks, the shared textures, the
// effect housekeeping and the shades tint until they land. Calls go to the journal.
#pragma once

#include <vector>

class oxCNode;
class oxCTexture;

namespace fakes::buildings {

struct State {
    // What getSharedTexture answers, by index.
    oxCTexture* sharedTextures[16] = {};
    // The defer switch and the nodes handed to the deferred returns.
    bool deferFrees = false;
    std::vector<oxCNode*> deferredFrees;
};

State& state();
void reset();

} // namespace fakes::buildings
