// Fake of the computer players' map survey (ai/recon.h) until it lands: journaled.
#include "ai/recon.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void aiReconManager::evaluateMap() {
    jxtest::note("aiReconManager::evaluateMap");
}
