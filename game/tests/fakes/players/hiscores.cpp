// Fake of the high-score table (players/hiscores.h) until the players land: calls go to the
// journal; whether the file reads is a test's.
#include "players/hiscores.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

hiscoreTable::hiscoreTable() = default;
hiscoreTable::~hiscoreTable() = default;

bool hiscoreTable::load() {
    jxtest::note("hiscoreTable::load");
    return !fakes::players::state().hiscoresMissing;
}

bool hiscoreTable::save() {
    jxtest::note("hiscoreTable::save");
    return true;
}
