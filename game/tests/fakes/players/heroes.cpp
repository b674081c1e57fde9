// Fake of the hero table (players/heroes.h) until the players land: calls go to the journal.
#include "players/heroes.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void heroInfo::clearAll() {
    jxtest::note("heroInfo::clearAll");
}
