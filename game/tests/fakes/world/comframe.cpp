// Fake of the command objects' frame service (world/comframe.h) until it lands: journaled; the
// result is the test's.
#include "world/comframe.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

int commandObj::frameService() {
    jxtest::note("commandObj::frameService " + std::to_string(handleRecord.handle));
    return fakes::world::state().frameServiceResult;
}
