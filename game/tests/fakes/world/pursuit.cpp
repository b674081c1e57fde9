// Fake of the units' attack moves (world/pursuit.h) until they land: the firing spot is the
// test's (journaled with the handles and the mount).
#include "world/pursuit.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool sob::findFiringSpotAround(commandObj* mover, commandObj* target, objpos& out, int mount) {
    jxtest::note("findFiringSpotAround " + std::to_string(mover ? mover->handleRecord.handle : 0) +
                 " " + std::to_string(target ? target->handleRecord.handle : 0) + " " +
                 std::to_string(mount));
    const auto& s = fakes::world::state();
    if (!s.firingSpotFound)
        return false;
    out = objpos(s.firingSpot[0], s.firingSpot[1], s.firingSpot[2]);
    return true;
}
