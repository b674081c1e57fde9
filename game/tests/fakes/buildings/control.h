// Control of the buildings' and effects' fakes: the engine callbacks, the shared textures, the
// effect housekeeping and the shades tint until they land. Calls go to the journal.
#pragma once

class oxCTexture;

namespace fakes::buildings {

struct State {
    // What getSharedTexture answers, by index.
    oxCTexture* sharedTextures[16] = {};
};

State& state();
void reset();

} // namespace fakes::buildings
