// Fake of the speech queue (audio/music.h) until it lands: calls go to the journal.
#include "audio/music.h"

#include "tests/fakes/audio/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void checkSpeechChannels() {
    jxtest::note("checkSpeechChannels");
}

void queueLevelStartSpeech() {
    jxtest::note("queueLevelStartSpeech");
}

namespace fakes::audio {
void reset() {}
} // namespace fakes::audio
