// Fake of the players (players/player.h) until they land.
#include "players/player.h"

#include "players/gameplayers.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include "ai/aimanagers.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/dummypanel.h"
#include "world/objpos.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "oxlockstep.h"

void player::applyTeamLogo(oxCNode*) {
    jxtest::note("player::applyTeamLogo");
}

bool player::isAdvisorInfected() const {
    return fakes::players::state().advisorInfected;
}

namespace {

player table[9];

// The player's slot; a slot nobody reads for any other player.
// The number (0..8) of a player of the fake's own table, or of the players the game start made
// (in their order); -1 for another.
int numberOf(const player* p) {
    const fakes::players::State& s = fakes::players::state();
    for (int i = 0; i < 9; ++i)
        if (p == &table[i])
            return i;
    for (size_t i = 0; i < s.players.size() && i < 9; ++i)
        if (p == s.players[i])
            return int(i);
    return -1;
}

fakes::players::State::Slot& slotOf(const player* p) {
    const int number = numberOf(p);
    if (number >= 0)
        return fakes::players::state().slots[number];
    static fakes::players::State::Slot unlisted;
    unlisted = fakes::players::State::Slot();
    return unlisted;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

} // namespace

commandObj* player::makeObject(int32_t type, const objpos& position, int32_t, int32_t, int32_t,
                               int32_t) {
    fakes::players::State& s = fakes::players::state();
    jxtest::note("player::makeObject " + std::to_string(numberOf(this)) + " " +
                 std::to_string(type) + " " + number(position.x) + " " + number(position.z));
    if (s.refuseMake)
        return nullptr;
    auto object = std::make_unique<sob>();
    object->type = type;
    object->position = position;
    object->handle = s.nextHandle++;
    object->owner = this;
    if (s.modelNodes && the3dEngine)
        object->setNode(the3dEngine->createModel(position.x, position.y, position.z, type,
                                                 oxCColour(255, 255, 255, 255)));
    s.made.push_back(std::move(object));
    return s.made.back().get();
}

void player::countPlacedObject(int32_t type) {
    ++slotOf(this).placed[type];
}

void player::setColourIndex(int32_t index) {
    slotOf(this).colourIndex = index;
}

void player::noteCommandCentre(commandObj* centre) {
    slotOf(this).commandCentre = centre;
}

void player::setKindFlags(uint8_t first, uint8_t second, uint8_t third) {
    uint8_t* kind = slotOf(this).kind;
    kind[0] = first;
    kind[1] = second;
    kind[2] = third;
}

void player::setResources(float credits, float second) {
    slotOf(this).credits = credits;
    slotOf(this).secondResource = second;
}

int32_t player::getTechLevel() const {
    return slotOf(this).techLevel;
}

void player::setTechLevel(int32_t level) {
    slotOf(this).techLevel = level;
}

void player::runBuildingTerritoryHooks() {
    jxtest::note("player::runBuildingTerritoryHooks " + std::to_string(numberOf(this)));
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

bool player::isOutOfPlay() const {
    return slotOf(this).outOfPlay;
}

void player::addScore(int32_t points) {
    jxtest::note("player::addScore " + std::to_string(numberOf(this)) + " " +
                 std::to_string(points));
}

dummyPanel& player::getMessageLog() {
    // Every message log panel posts to the one log that is open.
    static dummyPanel log;
    return log;
}

int32_t player::getPlayerNumber() const {
    return numberOf(this);
}

bool player::hasLeftGame() const {
    return slotOf(this).left;
}

void endGameOutOfSync() {
    jxtest::note("endGameOutOfSync");
}

int32_t player::getTypeCount(int32_t type) const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    if (!r)
        return 0;
    const auto found = r->typeCounts.find(type);
    return found == r->typeCounts.end() ? 0 : found->second;
}

void player::changeTypeCount(int32_t type, int32_t delta) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        r->typeCounts[type] += delta;
}

void player::countLoss(int32_t type) {
    fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    if (r && !r->statisticsOff)
        ++r->losses[type];
}

void player::changeAllowance(int32_t type, int32_t delta) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        r->allowance[type] += delta;
}

void player::changeCommandCounts(int32_t type, int32_t delta) {
    fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    if (!r)
        return;
    r->commandCounts[0] += delta;
    if (type >= 1 && type <= 31)
        r->commandCounts[1] += delta;
    else if (type >= 32 && type <= 70)
        r->commandCounts[2] += delta;
}

void player::addWorkingBuilding(int32_t buildingClass) {
    if (fakes::players::PlayerRecord* r = fakes::players::recordOf(this))
        ++r->workingBuildings[buildingClass];
}

float player::getHealthFactor(int32_t unitClass) const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    if (!r)
        return 1.0f;
    const auto found = r->healthFactors.find(unitClass);
    return found == r->healthFactors.end() ? 1.0f : found->second;
}

uint32_t player::getCollisionMask() const {
    const fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    return r ? r->collisionMask : 0;
}

void player::rollClassCounts() {
    fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    if (!r)
        return;
    ++r->rolls;
    r->previousWorkingBuildings = r->workingBuildings;
    r->workingBuildings.clear();
}

void player::setSpendingEntry(int32_t index, double amount, int64_t frameMs) {
    fakes::players::PlayerRecord* r = fakes::players::recordOf(this);
    if (r && index >= 0 && index < 32)
        r->spending[index] = {amount, frameMs};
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

player* playerAt(int32_t number) {
    return number >= 0 && number < 9 ? &table[number] : nullptr;
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players

// The fake's players are written by reference with their colour only.
void player::serialize(poCArchive& archive, bool loading) {
    int32_t colour = getColourIndex();
    archive.serialize(colour, loading);
}

bool player::isEnemyOf(player* other) {
    player* neutral = cJxGamePlayers::getPlayer(0);
    return other && this != neutral && other != neutral && !isFriendOf(other);
}

namespace {
poNDynCreate::factory<player> playerFactory("player");
} // namespace
