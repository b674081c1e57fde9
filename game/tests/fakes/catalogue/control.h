// Control of the catalogue's fakes (the tuning object and the weather modifiers) until they
// land: calls go to the journal; nothing to steer.
#pragma once

namespace fakes::catalogue {

void reset();

} // namespace fakes::catalogue
