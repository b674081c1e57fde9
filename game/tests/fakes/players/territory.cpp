// Fake of the territories (players/territory.h) until the players land: calls go to the
// journal.
#include "players/territory.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void territory::rescanNext() {
    jxtest::note("territory::rescanNext");
}

void territory::deleteAll() {
    jxtest::note("territory::deleteAll");
}
