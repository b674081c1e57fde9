// Fake of the research facility (buildings/researchf.h): the answer is the test's; calls go to the
// journal. It goes when "Buildings I: factories, research, economy, mission structures, gun
// emplacements, the bridge, walls and gates" lands.
#include "buildings/researchf.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool researchf::canQueueResearch(commandObj*, int32_t researchType) {
    jxtest::note("researchf::canQueueResearch " + std::to_string(researchType));
    return fakes::buildings::state().researchAllowed;
}
