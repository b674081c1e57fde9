// Control of the audio's fakes: the sound-effect table's listener values until the table lands.
// They are plain globals a test sets directly; nothing else is steered.
#pragma once

namespace fakes::audio {

void reset();

} // namespace fakes::audio
