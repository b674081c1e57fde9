// Fake of the territory flag (world/tflag.h) until it lands: its orders and its upgrade step go to
// the journal.
#include "world/tflag.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

int terrFlag::executeOrder() {
    jxtest::note("terrFlag::executeOrder");
    return 0;
}

void terrFlag::upgradeStep() {
    jxtest::note("terrFlag::upgradeStep");
}
