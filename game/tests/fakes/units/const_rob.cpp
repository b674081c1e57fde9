// Fake of the construction robot (units/const_rob.h): its build cancellation, the repair tick and
// its wall posts are journaled. It goes when "Units I: the common shape of a unit class, the
// turreted ground vehicles, building site tests, the construction robot and its repairs" lands,
// except constRob::addWallPost, which stays until "Units II: walls and the placement preview, the
// combat robots, the engineer, the explosives expert, the spy" lands.
#include "units/const_rob.h"

#include "tests/fakes/units/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>

#include <string>

#include "oxlockstep.h"

void constRob::cancelQueuedBuilds() {
    jxtest::note("constRob::cancelQueuedBuilds");
}

void repairStep(commandObj* target, commandObj* repairer) {
    jxtest::note("repairStep " + std::to_string(target ? target->handleRecord.handle : 0) + " " +
                 std::to_string(repairer ? repairer->handleRecord.handle : 0));
}

int constRob::addWallPost(const objpos& position, int32_t handle) {
    char line[96];
    std::snprintf(line, sizeof line, "constRob::addWallPost %d %g,%g %d", int(handleRecord.handle),
                  double(position.x), double(position.z), int(handle));
    jxtest::note(line);
    return fakes::units::state().wallPostResult;
}

namespace fakes::units {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::units", reset);
} // namespace

} // namespace fakes::units
