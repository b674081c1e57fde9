// Fake of the units' queries of the frame update (world/unitqueries.h) until they land: the
// hidden spies are the test's.
#include "world/unitqueries.h"

#include "tests/fakes/world/control.h"

#include "oxlockstep.h"

bool sob::isSpyHidden() {
    return fakes::world::state().hiddenSpies.count(this) != 0;
}
