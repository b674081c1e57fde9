// Fake of the leader camera (ingame/leadercam.h): journaled. It goes when "In-game IV: the in-game
// menu and pause, the in-game options screens, the message log, the leader camera, the unit panel,
// the AI debug page" lands.
#include "ingame/leadercam.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void leadercam::showObject(int32_t handle, int32_t seconds) {
    jxtest::note("leadercam::showObject " + std::to_string(handle) + " " + std::to_string(seconds));
}

void leadercam::stopShowing(int32_t handle) {
    jxtest::note("leadercam::stopShowing " + std::to_string(handle));
}

void leadercam::turnOff() {
    jxtest::note("leadercam::turnOff");
}
