// Fake of the construction robot's wall posts (units/wallposts.h, constRob::addWallPost in
// units/const_rob.h): each click is journaled and answers wallPostResult. It goes when "Units II:
// walls and the placement preview, the combat robots, the engineer, the explosives expert, the spy"
// lands.
#include "units/wallposts.h"

#include "tests/fakes/units/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "units/const_rob.h"

#include <cstdio>

#include "oxlockstep.h"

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
