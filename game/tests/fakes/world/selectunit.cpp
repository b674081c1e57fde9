// Fake of the selection (world/selectunit.h) until it lands, with the command objects'
// selection operations (world/comandob.h).
#include "world/selectunit.h"

#include "players/player.h"
#include "world/comandob.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

// Journals the selection calls and keeps just enough real state for callers to see an effect:
// add_select puts a handle into commandObj's selection list and deselectAll empties it. Group
// membership is not worked out but read from the control state, which a test fills. The registered
// reset puts that state and commandObj's static lists back to their starting values.
void selectUnit::drawBand() {
    jxtest::note("selectUnit::drawBand");
}

void selectUnit::update() {
    jxtest::note("selectUnit::update");
}

int32_t hoverHandle = 0;

void selectUnit::clearFrameFlags() {
    jxtest::note("selectUnit::clearFrameFlags");
}

// Leaves the handle in selectionList; the call shows only in the journal.
void commandObj::deselect() {
    jxtest::note("commandObj::deselect " + std::to_string(handleRecord.handle));
}

void commandObj::deselectAll() {
    jxtest::note("commandObj::deselectAll");
    selectionList.count = 0;
}

// Returns the number a test filed for this object, or -1 when it filed none. The index may be
// null; otherwise it receives 0 for a filed object, whatever its number, and -1 for the rest.
int32_t commandObj::findInGroup(int32_t* index) {
    const auto& groups = fakes::world::state().groups;
    const auto found = groups.find(this);
    if (index)
        *index = found == groups.end() ? -1 : 0;
    return found == groups.end() ? -1 : found->second;
}

void commandObj::add_select(int) {
    jxtest::note("commandObj::add_select " + std::to_string(handleRecord.handle));
    selectionList.add(uint32_t(handleRecord.handle));
}

void killPlayerObjects(player* resigning) {
    jxtest::note("killPlayerObjects " +
                 std::to_string(resigning ? resigning->getPlayerNumber() : -1));
}

namespace fakes::world {

State& state() {
    static State s;
    return s;
}

void reset() {
    // A fresh State does not cover hoverHandle or commandObj's statics, so these are cleared one
    // by one below; otherwise a selection would carry over into the next test.
    state() = State();
    hoverHandle = 0;
    commandObj::selectionList.count = 0;
    commandObj::pendingSelectionList.count = 0;
    for (oxCList<uint32_t>& group : commandObj::controlGroups)
        group.count = 0;
    commandObj::currentGroup = -1;
    commandObj::lastAttackedHandle = 0;
    commandObj::becameNeutralList.count = 0;
}

namespace {
jxtest::Reset registered("fakes::world", reset);
} // namespace

} // namespace fakes::world
