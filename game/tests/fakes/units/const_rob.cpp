// Fake of the construction robot (units/const_rob.h): its build cancellation and the repair tick
// are journaled. It goes when "Units I: the common shape of a unit class, the turreted ground
// vehicles, building site tests, the construction robot and its repairs" lands.
#include "units/const_rob.h"

#include "tests/fakes/units/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

void constRob::cancelQueuedBuilds() {
    jxtest::note("constRob::cancelQueuedBuilds");
}

void repairStep(commandObj* target, commandObj* repairer) {
    jxtest::note("repairStep " + std::to_string(target ? target->handleRecord.handle : 0) + " " +
                 std::to_string(repairer ? repairer->handleRecord.handle : 0));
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
