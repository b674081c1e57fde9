// The resets of the game's own globals, as far as its parts are built: the clocks and the
// mission-countdown time base, the network log's fixed-step switch the clocks read, the overlay's
// shapes, the screen text queue, the text writers and the text strings.
#include "neterror.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "shell/timers.h"
#include "tests/support/resets.h"

namespace {

void resetShell() {
    gameClock = tiCGameTime();
    interfaceClock = tiCGameTime();
    tiCCountdownTimerEA::setTimeBase(0);
    netCError::setNetERRORS_BEFORE_FLUSH(0);
    theGateway.flushTextQueue();
    theGateway.frameBegun = false;
    fence::clear();
    for (int i = 0; i < kFontCount; ++i) {
        textWriter::forFont(i)->setPosition(objpos());
        textWriter::forFont(i)->setCentred(0);
    }
    freeTextStrings();
}

jxtest::Reset registered("shell", resetShell);

} // namespace
