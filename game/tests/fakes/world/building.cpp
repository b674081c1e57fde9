// Fake of the building base (world/building.h) until the buildings land: journaled.
#include "world/building.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

int building::executeOrder() {
    jxtest::note("building::executeOrder " + std::to_string(objType));
    return 0;
}

int building::registerWithCommandCentre() {
    jxtest::note("building::registerWithCommandCentre " + std::to_string(objType));
    return -1;
}
