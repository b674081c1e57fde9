// Fake of the world's per-game services beside the live-object handler (world/objecthandler.h)
// until they land: calls go to the journal.
#include "world/objecthandler.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void resetObjectHandles() {
    jxtest::note("resetObjectHandles");
}

void setObjectNumberBase(int32_t owner, int32_t base) {
    jxtest::note("setObjectNumberBase " + std::to_string(owner) + "," + std::to_string(base));
}

void stopRouteWorker() {
    jxtest::note("waysmith::exit");
}
