// Fake of the territories (players/territory.h) until the players land: the table and its
// counts (a territory keeps its box, its flag is the test's; reset() empties the table); the
// other calls are journaled.
#include "players/territory.h"
#include "players/player.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

// Holds the table of live territories, which they enter and leave by themselves through
// constructor and destructor. Ownership, flag and neighbour calls only leave journal lines, and
// the answers about the level and captures come from the control state. The reset deletes whatever
// is still filed.
territory* territories[MAX_TERRITORIES] = {};
int32_t numTerritories = 0;
int32_t numJoinedTerritories = 0;
int32_t showTerritories = 0;

territory::territory(const objpos& min, const objpos& max) : boxMin(min), boxMax(max) {
    // Joined territories count against the same limit, so the two counts together never pass the
    // table's size through this constructor. A territory made when it is full exists but is not
    // filed, and the reset will not delete it.
    if (numTerritories + numJoinedTerritories < MAX_TERRITORIES)
        territories[numTerritories++] = this;
}

territory::~territory() {
    // Clears the slot without moving the others or lowering the count, so loops up to
    // numTerritories must expect null entries.
    for (territory*& t : territories)
        if (t == this)
            t = nullptr;
}

void territory::serialize(poCArchive&, bool) {}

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

void territory::changeOwner(player* newOwner, int reason, bool announce) {
    jxtest::note("territory::changeOwner " +
                 std::to_string(newOwner ? newOwner->getPlayerNumber() : -1) + " " +
                 std::to_string(reason) + " " + std::to_string(announce));
}

bool territory::isCaptureComplete() {
    return fakes::players::state().captureComplete;
}

void payTerritoryIncome() {
    jxtest::note("payTerritoryIncome");
}

void terrIterator::createAll() {
    jxtest::note("terrIterator::createAll");
}

namespace {
jxtest::Reset registered("fakes::players::territory", [] {
    for (territory*& t : territories) {
        // The slot is emptied before the delete, so the destructor's own search of the table finds
        // nothing left to clear.
        territory* owned = t;
        t = nullptr;
        delete owned;
    }
    // The destructor leaves the counts alone, so they are zeroed here and the next territory is
    // filed at slot 0 again.
    numTerritories = numJoinedTerritories = 0;
    showTerritories = 0;
});
} // namespace
