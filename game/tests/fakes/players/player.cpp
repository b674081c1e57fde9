// Fake of what the players (players/player.h) have not landed yet: object creation and placement,
// the level loader's resources and territory hooks, the advisor.
#include "players/player.h"

#include "players/gameplayers.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/objpos.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"

#include <cstdio>
#include <memory>
#include <string>

#include "oxlockstep.h"

void player::applyTeamLogo(oxCNode*) {
    jxtest::note("player::applyTeamLogo");
}

bool player::isAdvisorInfected() const {
    return fakes::players::state().advisorInfected;
}

namespace {

// The table slot (0..8) of a player; -1 for one the table does not hold.
int numberOf(const player* p) {
    for (int i = 0; i < cJxGamePlayers::kSlots; ++i)
        if (p && p == cJxGamePlayers::getPlayer(i))
            return i;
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

std::string decimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

} // namespace

commandObj* player::makeObject(int32_t type, const objpos& position, int32_t, int32_t, int32_t,
                               int32_t) {
    fakes::players::State& s = fakes::players::state();
    jxtest::note("player::makeObject " + std::to_string(numberOf(this)) + " " +
                 std::to_string(type) + " " + decimal(position.x) + " " + decimal(position.z));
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
    // Counted as the real creation counts, so that a player with objects has not lost.
    if (type >= 1 && type <= 31)
        setUnitCount(getUnitCount() + 1);
    else if (type >= 32 && type <= 70)
        setBuildingCount(getBuildingCount() + 1);
    return s.made.back().get();
}

void player::countPlacedObject(int32_t type) {
    ++slotOf(this).placed[type];
}

void player::noteCommandCentre(commandObj* centre) {
    slotOf(this).commandCentre = centre;
}

void player::setResources(float credits, float second) {
    slotOf(this).credits = credits;
    slotOf(this).secondResource = second;
}

void player::runBuildingTerritoryHooks() {
    jxtest::note("player::runBuildingTerritoryHooks " + std::to_string(numberOf(this)));
}

namespace fakes::players {

State& state() {
    static State s;
    return s;
}

void deleteTable() {
    // The objects the players made leave their owners' counts first.
    state().made.clear();
    jxtest::deleteMadeObjects();
    jxtest::deleteTablePlayers();
}

void reset() {
    deleteTable();
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players
