// Fake of the spy virus' per-frame step (buildings/objeffects.h): the call goes to the journal.
// It goes when "Units II: walls and the placement preview, the combat robots, the engineer, the
// explosives expert, the spy" lands.
#include "buildings/objeffects.h"

#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

void updateSpyVirus(commandObj* object) {
    jxtest::note("updateSpyVirus " + std::to_string(object ? object->handleRecord.handle : 0));
}
