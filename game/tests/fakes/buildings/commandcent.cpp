// Fake of the command centre's building table (buildings/commandcent.h): the marking goes to the
// journal. It goes when "Buildings III: pickups, the spawner, effect housekeeping and selection
// visuals, weather centre, command centre, the object factory (`player3D`)" lands.
#include "buildings/commandcent.h"

#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

void setCentreTableEntry(commandObj* centre, int slot) {
    jxtest::note("setCentreTableEntry " + std::to_string(centre ? centre->handleRecord.handle : 0) +
                 " " + std::to_string(slot));
}
