// Fake of the ghost models (world/ghost.h) until they land: the calls go to the journal.
#include "world/ghost.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

ghostBuilding::ghostBuilding(game_object*) {
    jxtest::note("ghostBuilding::ghostBuilding");
}

ghostBuilding::~ghostBuilding() = default;

void ghostBuilding::serialize(poCArchive&, bool) {}

void ghostBuilding::bindTo(game_object*) {
    jxtest::note("ghostBuilding::bindTo");
}
