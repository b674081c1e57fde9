// Fake of the command objects' operations (world/comandob.h) until they land: the cloak switch and
// the control groups are the test's; the calls go to the journal.
#include "world/comandob.h"

#include "players/player.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

// Holds the shared selection list and answers cloak and group questions from the world state,
// keyed by the object's address. The other operations are noted in the journal, and deselectAll
// also empties the list. The list lives outside that state, so it has a reset of its own.
oxCList<uint32_t> commandObj::selectionList;

void commandObj::updateCompanions() {
    jxtest::note("commandObj::updateCompanions " + std::to_string(handleRecord.handle));
}

bool commandObj::isCloakActive() const {
    return fakes::world::state().cloaked.count(this) != 0;
}

void commandObj::setupTurret() {
    jxtest::note("commandObj::setupTurret " + std::to_string(handleRecord.handle));
}

void commandObj::releaseTurret() {
    jxtest::note("commandObj::releaseTurret " + std::to_string(handleRecord.handle));
}

void commandObj::deselectAll() {
    jxtest::note("commandObj::deselectAll");
    selectionList.count = 0;
}

void commandObj::emptyBecameNeutralList() {
    jxtest::note("commandObj::emptyBecameNeutralList");
}

int32_t commandObj::findInGroup(int32_t* index) {
    const auto& groups = fakes::world::state().groups;
    const auto found = groups.find(this);
    // An object mapped to group 3 returns 3 with index 0; an unmapped one returns -1 and index -1.
    // The index pointer may be null.
    if (index)
        *index = found == groups.end() ? -1 : 0;
    return found == groups.end() ? -1 : found->second;
}

void killPlayerObjects(player* resigning) {
    jxtest::note("killPlayerObjects " +
                 std::to_string(resigning ? resigning->getPlayerNumber() : -1));
}

namespace {
// Sets the count directly rather than calling deselectAll, so a reset adds no journal entry.
jxtest::Reset registered("fakes::world::comandob", [] { commandObj::selectionList.count = 0; });
} // namespace
