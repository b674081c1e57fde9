// Control of the computer player AI's fakes until the AI lands: calls go to the journal, each
// naming the owner's colour index.
#pragma once

namespace fakes::ai {

void reset();

} // namespace fakes::ai
