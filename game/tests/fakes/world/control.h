// Control of the world's fakes: the fog of war, the object map, route requests and the
// selection band until the world objects land. Their calls go to the journal.
#pragma once

namespace fakes::world {

void reset();

} // namespace fakes::world
