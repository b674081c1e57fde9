// Fake of the players (players/player.h) until they land.
#include "players/player.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <iterator>
#include <string>

#include "oxlockstep.h"

void player::applyTeamLogo(oxCNode*) {
    jxtest::note("player::applyTeamLogo");
}

bool player::isAdvisorInfected() const {
    return fakes::players::state().advisorInfected;
}

uint32_t player::getColourWord(int index) {
    jxtest::note("player::getColourWord " + std::to_string(index));
    const auto& words = fakes::players::state().colourWords;
    return index >= 0 && index < int(std::size(words)) ? words[index] : 0;
}

bool player::isFriendOf(player* other) {
    const auto& friends = fakes::players::state().friends;
    return other == this || friends.count({this, other}) != 0 || friends.count({other, this}) != 0;
}

int player::getColourIndex() const {
    const auto& indices = fakes::players::state().colourIndices;
    const auto it = indices.find(this);
    return it != indices.end() ? it->second : 8;
}

player* getLocalPlayer() {
    return fakes::players::state().local;
}

namespace fakes::players {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players
