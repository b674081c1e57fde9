// Fake of the command centre's building table (buildings/commandcent.h) until the building
// classes land: the marking goes to the journal.
#include "buildings/commandcent.h"

#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

oxCNode* commandCentreGunNode = nullptr;

void setCentreTableEntry(commandObj* centre, int slot) {
    jxtest::note("setCentreTableEntry " + std::to_string(centre ? centre->handleRecord.handle : 0) +
                 " " + std::to_string(slot));
}
