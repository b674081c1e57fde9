// Fake of the units' boarding (world/boarding.h) until it lands: the answer is the test's.
#include "world/boarding.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool sob::tryBoard() {
    jxtest::note("tryBoard " + std::to_string(handleRecord.handle));
    return fakes::world::state().boardAnswer;
}
