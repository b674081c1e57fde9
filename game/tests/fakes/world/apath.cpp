// Fake of the route requests (world/apath.h) until they land.
#include "world/apath.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void apath::discard() {
    jxtest::note("apath::discard");
}
