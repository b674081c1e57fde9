// Fake of the territories (players/territory.h) until the players land: calls are journaled.
#include "players/territory.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool territory::levelHasTerritories() {
    return fakes::players::state().territoriesDefined;
}

void territory::resetToGrid(int n) {
    jxtest::note("territory::resetToGrid " + std::to_string(n));
}

void territory::setUpOwnersAndFlags() {
    jxtest::note("territory::setUpOwnersAndFlags");
}

void territory::linkNeighbours() {
    jxtest::note("territory::linkNeighbours");
}

void territory::linkJoinedParts() {
    jxtest::note("territory::linkJoinedParts");
}

void territory::updateAllFlags() {
    jxtest::note("territory::updateAllFlags");
}

void territory::rescanNext() {
    jxtest::note("territory::rescanNext");
}

void territory::deleteAll() {
    jxtest::note("territory::deleteAll");
}

void terrIterator::createAll() {
    jxtest::note("terrIterator::createAll");
}
