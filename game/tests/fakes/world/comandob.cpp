// Fake of the command objects' operations that come with the selection, the turrets and the
// frame update (world/comandob.h) until they land: the calls go to the journal.
#include "world/comandob.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

namespace {
void noteCall(const char* what, const commandObj* object) {
    jxtest::note(std::string("commandObj::") + what + " " +
                 std::to_string(object->handleRecord.handle));
}
} // namespace

void commandObj::deselect() {
    noteCall("deselect", this);
}

void commandObj::idleUpdate() {
    noteCall("idleUpdate", this);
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

namespace {
jxtest::Reset registered("fakes::world::comandob", [] {
    commandObj::selectionList.count = 0;
    commandObj::pendingSelectionList.count = 0;
    for (oxCList<uint32_t>& group : commandObj::controlGroups)
        group.count = 0;
    commandObj::currentGroup = -1;
    commandObj::lastAttackedHandle = 0;
    commandObj::becameNeutralList.count = 0;
});
} // namespace
