// Fake of the route worker (world/waysmith.h) until the world objects land: journaled.
#include "world/waysmith.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void waysmith::start() {
    jxtest::note("waysmith::start");
}
