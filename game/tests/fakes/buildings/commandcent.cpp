// Fake of the command centre's building table (buildings/commandcent.h): the marking goes to the
// journal; the buildings it requires are the test's (the command centre's own by default). It goes
// when "Buildings III: pickups, the spawner, effect housekeeping and selection visuals, weather
// centre, command centre, the object factory (`player3D`)" lands.
#include "buildings/commandcent.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "world/comandob.h"

#include <iterator>
#include <string>

#include "oxlockstep.h"

oxCNode* commandCentreGunNode = nullptr;

void setCentreTableEntry(commandObj* centre, int slot) {
    jxtest::note("setCentreTableEntry " + std::to_string(centre ? centre->handleRecord.handle : 0) +
                 " " + std::to_string(slot));
}

int32_t getCentreRequiredBuilding(int32_t techLevel) {
    const auto& table = fakes::buildings::state().centreRequiredBuildings;
    return techLevel >= 0 && techLevel < int32_t(std::size(table)) ? table[size_t(techLevel)] : 0;
}
