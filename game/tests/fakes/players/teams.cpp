// Fake of the teams (players/teams.h) until the players land: teams added are kept in the
// players' control state; clearing and joining is journaled as "CTeam::addPlayer <team number>
// <player>".
#include "players/teams.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

CTeam teams[64];

} // namespace

CTeamList* theTeamList = nullptr;

CTeamList::CTeamList() = default;
CTeamList::~CTeamList() = default;

void CTeamList::clear() {
    jxtest::note("CTeamList::clear");
}

void CTeam::addPlayer(player* member) {
    int32_t number = -1;
    for (int32_t i = 0; i < 9; ++i) {
        if (fakes::players::playerAt(i) == member)
            number = i;
    }
    jxtest::note("CTeam::addPlayer " +
                 std::to_string(fakes::players::state().teams[size_t(this - teams)].first) + " " +
                 std::to_string(number));
}

CTeam* CTeamList::findTeamByName(const char* name) {
    const auto& added = fakes::players::state().teams;
    for (size_t i = 0; i < added.size() && i < 64; ++i) {
        if (added[i].second == name && std::strcmp(name, "Neutral") != 0)
            return &teams[i];
    }
    return nullptr;
}

CTeam* CTeamList::addTeam(int32_t number, const char* name) {
    auto& added = fakes::players::state().teams;
    added.emplace_back(number, name);
    return added.size() <= 64 ? &teams[added.size() - 1] : nullptr;
}

namespace {
// Every test starts with an empty team list, as after start-up.
jxtest::Reset registered("fakes::players::teams", [] {
    delete theTeamList;
    theTeamList = new CTeamList();
});
} // namespace
