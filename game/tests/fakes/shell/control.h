// Control of the shell's fakes (the level scene) until they land: calls go to the journal;
// nothing to steer.
#pragma once

namespace fakes::shell {

void reset();

} // namespace fakes::shell
