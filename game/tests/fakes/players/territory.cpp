// Fake of the territories (players/territory.h) until the players land: the table and its
// counts (a territory keeps its box, its flag is the test's; reset() empties the table), the
// re-scan and the deletion noted in the journal.
#include "players/territory.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

territory* territories[MAX_TERRITORIES] = {};
int32_t numTerritories = 0;
int32_t numJoinedTerritories = 0;
int32_t showTerritories = 0;

territory::territory(const objpos& min, const objpos& max) : boxMin(min), boxMax(max) {
    if (numTerritories + numJoinedTerritories < MAX_TERRITORIES)
        territories[numTerritories++] = this;
}

territory::~territory() {
    for (territory*& t : territories)
        if (t == this)
            t = nullptr;
}

void territory::serialize(poCArchive&, bool) {}

void territory::rescanNext() {
    jxtest::note("territory::rescanNext");
}

void territory::deleteAll() {
    jxtest::note("territory::deleteAll");
}

namespace {
jxtest::Reset registered("fakes::players::territory", [] {
    for (territory*& t : territories) {
        territory* owned = t;
        t = nullptr;
        delete owned;
    }
    numTerritories = numJoinedTerritories = 0;
    showTerritories = 0;
});
} // namespace
