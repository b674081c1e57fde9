// Fake of the team and zone lists (players/teams.h) until the players land: calls go to the
// journal.
#include "players/teams.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

CTeamList* theTeamList = nullptr;
CZoneList* theZoneList = nullptr;

CTeamList::CTeamList() = default;
CTeamList::~CTeamList() = default;

void CTeamList::clear() {
    jxtest::note("CTeamList::clear");
}

CZoneList::CZoneList(oxCScene*, int) {}
CZoneList::~CZoneList() = default;

void CZoneList::clear() {
    jxtest::note("CZoneList::clear");
}

namespace {
jxtest::Reset registered("fakes::players::teams", [] {
    delete theTeamList;
    theTeamList = nullptr;
    delete theZoneList;
    theZoneList = nullptr;
});
} // namespace
