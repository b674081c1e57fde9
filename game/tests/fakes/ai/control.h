// Control of the computer players' fakes until they land: calls go to the journal only.
#pragma once

namespace fakes::ai {

void reset();

} // namespace fakes::ai
