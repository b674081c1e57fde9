// Fake of the players (players/player.h) until they land.
#include "players/player.h"

#include "ai/aimanagers.h"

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

int32_t player::getColourIndex() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->colour : 0;
}

bool player::isComputer() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r && r->kind == 2;
}

void player::setCredits(int32_t credits) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        r->credits = credits;
}

aiResourceManager* player::getResourceManager() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->resourceManager : nullptr;
}

void player::setResourceManager(aiResourceManager* manager) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        r->resourceManager = manager;
}

aiBoltOnManagerManager* player::getBoltOns() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->boltOns : nullptr;
}

void player::setBoltOns(aiBoltOnManagerManager* manager) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        r->boltOns = manager;
}

aiRequestManager* player::getRequestManager() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->requests : nullptr;
}

aiActionEngine* player::getActionEngine() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->actions : nullptr;
}

nullBattalion* player::getUnitPool() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->unitPool : nullptr;
}

void player::setUnitPool(nullBattalion* pool) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        r->unitPool = pool;
}

void player::processBattalions() {
    jxtest::note("player::processBattalions " + std::to_string(getColourIndex()));
}

const float* player::getIncomeRing() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->incomeRing : nullptr;
}

const float* player::getSpendingRing() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->spendingRing : nullptr;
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

player* getLocalPlayer() {
    const fakes::players::State& s = fakes::players::state();
    if (s.localFromTable)
        return s.localIndex >= 0 && size_t(s.localIndex) < s.players.size()
                   ? s.players[size_t(s.localIndex)]
                   : nullptr;
    return s.local;
}

namespace fakes::players {

State& state() {
    static State s;
    return s;
}

PlayerRecord* recordOf(const player* p) {
    State& s = state();
    for (size_t i = 0; i < s.players.size(); ++i)
        if (s.players[i] == p)
            return &s.records[i];
    return nullptr;
}

void deleteTable() {
    State& s = state();
    for (size_t i = 0; i < s.players.size(); ++i) {
        delete s.records[i].resourceManager;
        delete s.records[i].boltOns;
        delete s.records[i].unitPool;
        delete s.players[i];
    }
    s.players.clear();
    s.records.clear();
}

void reset() {
    deleteTable();
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players
