// Fake of the battalion (ai/battalion.h): a battalion takes no unit, hands nothing over and never
// ends a round; its calls go to the journal. It goes when "Computer player AI I: the manager
// framework, battalions, the resource tables and resource manager, the upgrade managers" lands.
#include "ai/battalion.h"

#include "mission/eventaction.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "world/sob.h"

#include <string>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<battalion> factory("battalion");
} // namespace

battalion::battalion() = default;

battalion::battalion(player* owner, int32_t action, int32_t kind, int32_t a, int32_t b)
    : owner(owner), action(action), kind(kind), valueA(a), valueB(b) {}

// As the real battalions do: the scripts' battalion table forgets it.
battalion::~battalion() {
    eventaction::forgetBattalion(this);
}

void battalion::serialize(poCArchive& archive, bool loading) {
    archive.serialize(action, loading);
    archive.serialize(kind, loading);
    archive.serialize(priority, loading);
    archive.serialize(next, loading);
    archive.serialize(previous, loading);
}

int32_t battalion::takeUnit(sob*) {
    jxtest::note("battalion::takeUnit");
    return 0;
}

void battalion::handUnitsTo(battalion*) {
    jxtest::note("battalion::handUnitsTo");
}

int32_t battalion::update() {
    jxtest::note("battalion::update");
    return 0;
}

namespace {
poNDynCreate::factory<battalionObject> memberFactory("battalionObject");
} // namespace

void battalionObject::serialize(poCArchive& archive, bool loading) {
    archive.serialize(active, loading);
}

void battalionObject::removeMember(commandObj*) {
    jxtest::note("battalionObject::removeMember");
}

void battalion::removeUnit(sob* unit, battalion*, bool dropWanted) {
    jxtest::note("battalion::removeUnit " + std::to_string(unit ? unit->handleRecord.handle : 0) +
                 (dropWanted ? " drop" : ""));
}

bool battalion::passFlagGrab() {
    jxtest::note("battalion::passFlagGrab");
    return fakes::ai::state().flagGrabPassed;
}

void battalion::memberChanged(sob* unit, bool joins) {
    jxtest::note("battalion::memberChanged " +
                 std::to_string(unit ? unit->handleRecord.handle : 0) +
                 (joins ? " joins" : " leaves"));
}

// ---- Used by the buildings ----
void battalion::addUnit(commandObj* object) {
    jxtest::note("battalion::addUnit " + std::to_string(object ? object->handleRecord.handle : 0));
}

void battalion::memberChanged(commandObj* member, bool joins) {
    jxtest::note("battalion::memberChanged " +
                 std::to_string(member ? member->handleRecord.handle : 0) +
                 (joins ? " joins" : " leaves"));
}
