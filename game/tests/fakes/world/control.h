// Control of the world's fakes: route requests and the selection band until they land. Calls go
// to the journal.
#pragma once

namespace fakes::world {

struct State {};

State& state();
void reset();

} // namespace fakes::world
