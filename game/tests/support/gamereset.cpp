// The resets of the game's own globals, as far as its parts are built: the clocks and the
// mission-countdown time base, and the network log's fixed-step switch the clocks read.
#include "neterror.h"
#include "shell/gametime.h"
#include "shell/timers.h"
#include "tests/support/resets.h"

namespace {

void resetShell() {
    gameClock = tiCGameTime();
    interfaceClock = tiCGameTime();
    tiCCountdownTimerEA::setTimeBase(0);
    netCError::setNetERRORS_BEFORE_FLUSH(0);
}

jxtest::Reset registered("shell", resetShell);

} // namespace
