// Fake of the input recorder (ingame/inputrecorder.h) until "In-game I: the input stand-in and
// input devices, input recording and playback" lands: calls go to the journal.
#include "ingame/inputrecorder.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void inputRecorder::setPaused(bool paused) {
    jxtest::note(std::string("inputRecorder::setPaused ") + (paused ? "true" : "false"));
}
