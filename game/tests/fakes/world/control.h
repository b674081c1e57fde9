// Control of the world's fakes: route requests and the route lock, and the selection band until
// they land. Calls go to the journal.
#pragma once

#include <functional>

namespace fakes::world {

struct State {
    // Called as the route lock is taken (true) and given back (false).
    std::function<void(bool)> onRouteLock;
};

State& state();
void reset();

} // namespace fakes::world
