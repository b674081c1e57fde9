// Control of the audio's fakes (the music and the speech queue) until they land: calls go to
// the journal.
#pragma once

namespace fakes::audio {

void reset();

} // namespace fakes::audio
