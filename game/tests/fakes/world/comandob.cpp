// Fake of the command objects' operations (world/comandob.h) until they land: the cloak switch is
// the test's; the calls go to the journal.
#include "world/comandob.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

oxCList<uint32_t> commandObj::selectionList;
oxCList<uint32_t> commandObj::pendingSelectionList;
oxCList<uint32_t> commandObj::controlGroups[kControlGroups];
int32_t commandObj::currentGroup = -1;
int32_t commandObj::groupFormation[kControlGroups] = {};
int32_t commandObj::looseFormation = 0;
int32_t commandObj::lastGroupMoveCount = 0;
bool commandObj::selecting = false;
int32_t commandObj::currentCommandHandle = 0;
int32_t commandObj::currentCommandHandleCopy = 0;
int32_t commandObj::lastAttackedHandle = 0;
int32_t commandObj::reservedTable[12] = {};
int32_t commandObj::reservedWord = 0;
int32_t commandObj::reservedHandles[51] = {};
oxCList<commandObj*> commandObj::becameNeutralList;

namespace {
void noteCall(const char* what, const commandObj* object) {
    jxtest::note(std::string("commandObj::") + what + " " +
                 std::to_string(object->handleRecord.handle));
}
} // namespace

commandObj::commandObj(player* newOwner, int t) : game_object(newOwner, t) {
    maxHealth = game_object::getMaxHealth();
}
float commandObj::getMaxHealth() {
    return game_object::getMaxHealth();
}
commandObj::commandObj() = default;
commandObj::~commandObj() {
    leaveCarrier(handleRecord.handle);
}
void commandObj::serialize(poCArchive& archive, bool loading) {
    game_object::serialize(archive, loading);
}
void commandObj::orderRemoved(orderPacket*) {}
void commandObj::orderAdded(orderPacket*) {}
void commandObj::deselect() {
    noteCall("deselect", this);
}
bool commandObj::isOperational() {
    return state == GS_WORK || state == GS_UNDER_REPAIR;
}
uint32_t commandObj::getCanGoOn() {
    return 0;
}
uint32_t commandObj::getCannotGoOn() {
    return 0x80000000u;
}
bool commandObj::transferTo(player*) {
    noteCall("transferTo", this);
    return false;
}
int commandObj::captureBy(game_object*) {
    noteCall("captureBy", this);
    return 0;
}
void commandObj::panelOrder(int, int, int, bool, int) {
    noteCall("panelOrder", this);
}
objpos& commandObj::getEntryPoint() {
    return updatePosition();
}
objpos& commandObj::getExitPointFor(commandObj*) {
    return updatePosition();
}
void commandObj::stun(int) {
    noteCall("stun", this);
}
void commandObj::idleUpdate() {
    noteCall("idleUpdate", this);
}
float commandObj::distanceTo(commandObj*) {
    return 0.0f;
}
const effectListEntry* commandObj::findEffect(int) {
    return nullptr;
}
bool commandObj::isAmmoFull() {
    return true;
}
sob* commandObj::findOutermostCarrier(sob* unit) {
    return unit;
}
void commandObj::addToBecameNeutralList() {
    noteCall("addToBecameNeutralList", this);
}
void commandObj::warnUnderAttack() {
    noteCall("warnUnderAttack", this);
}
void commandObj::removeStun() {}
void commandObj::addShield(float, float) {}
void commandObj::removeShield() {}
void commandObj::attachCharge(sob*) {}
void commandObj::updateCharges() {}
void commandObj::createChargeNode() {}

void commandObj::updateCompanions() {
    noteCall("updateCompanions", this);
}

bool commandObj::isCloakActive() const {
    return fakes::world::state().cloaked.count(this) != 0;
}

void commandObj::setupTurret() {
    noteCall("setupTurret", this);
}

void commandObj::releaseTurret() {
    noteCall("releaseTurret", this);
}

void commandObj::deselectAll() {
    jxtest::note("commandObj::deselectAll");
    selectionList.count = 0;
}

void commandObj::emptyBecameNeutralList() {
    jxtest::note("commandObj::emptyBecameNeutralList");
}

namespace {
jxtest::Reset registered("fakes::world::comandob", [] { commandObj::selectionList.count = 0; });
} // namespace
