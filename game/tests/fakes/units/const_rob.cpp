// Fake of the construction robot (units/const_rob.h) until it lands.
#include "units/const_rob.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void constRob::cancelQueuedBuilds() {
    jxtest::note("constRob::cancelQueuedBuilds");
}
