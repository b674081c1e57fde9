// Fake of the territory flag's upgrade step (world/tflag.h) until the flag lands: journaled.
#include "world/tflag.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void terrFlag::upgradeStep() {
    jxtest::note("terrFlag::upgradeStep");
}
