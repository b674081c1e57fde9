// Fake of the world-state consistency check (world/worldsync.h) until it lands: the call goes
// to the journal.
#include "world/worldsync.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void checkGameSync() {
    jxtest::note("checkGameSync");
}
