// Fake of the territory flag's operations (world/tflag.h) until the flag lands: journaled; its
// busy word, approach position and territory come from the control state.
#include "world/tflag.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void terrFlag::upgradeStep() {
    jxtest::note("terrFlag::upgradeStep");
}

bool terrFlag::isBusy() {
    jxtest::note("terrFlag::isBusy " + std::to_string(handleRecord.handle));
    return fakes::world::state().busyFlags.count(this) != 0;
}

objpos terrFlag::getApproachPosition(sob*) {
    jxtest::note("terrFlag::getApproachPosition " + std::to_string(handleRecord.handle));
    const float* p = fakes::world::state().flagApproach;
    return objpos(p[0], p[1], p[2]);
}

territory* terrFlag::getTerritory() {
    return fakes::world::state().flagTerritory;
}
