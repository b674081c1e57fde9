// Fake of the shared formation (world/formation.h) until the formations land: journaled.
#include "world/formation.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

formation theFormation;

void formation::reset() {
    jxtest::note("formation::reset");
}
