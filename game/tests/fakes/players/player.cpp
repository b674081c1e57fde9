// Fake of the players (players/player.h) until they land.
#include "players/player.h"

#include "shell/c3dengine.h"
#include "shell/gateway.h"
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

fakes::players::State::Slot& slotOf(const player* p) {
    return fakes::players::state().slots[p - table];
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
    jxtest::note("player::makeObject " + std::to_string(this - table) + " " + std::to_string(type) +
                 " " + number(position.x) + " " + number(position.z));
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
    jxtest::note("player::runBuildingTerritoryHooks " + std::to_string(this - table));
}

uint32_t player::getColourWord(int index) {
    jxtest::note("player::getColourWord " + std::to_string(index));
    const auto& words = fakes::players::state().colourWords;
    return index >= 0 && index < int(std::size(words)) ? words[index] : 0;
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

player* playerAt(int32_t number) {
    return number >= 0 && number < 9 ? &table[number] : nullptr;
}

namespace {
jxtest::Reset registered("fakes::players", reset);
} // namespace

} // namespace fakes::players
