// Fake of the carriers' rules (world/cargorules.h) until the cargo holders land: the answer is
// the test's (journaled with the handles); the APC's stop of its passengers' attacks (declared
// in world/sob.h) is journaled.
#include "world/cargorules.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "world/comandob.h"
#include "world/sob.h"

#include <string>

#include "oxlockstep.h"

bool carrierCanAttack(commandObj* carrier, commandObj* target) {
    jxtest::note("carrierCanAttack " + std::to_string(carrier ? carrier->handleRecord.handle : 0) +
                 " " + std::to_string(target ? target->handleRecord.handle : 0));
    return fakes::world::state().carrierAnswer;
}

void sob::forEachCargoCombat() {
    jxtest::note("sob::forEachCargoCombat " + std::to_string(handleRecord.handle));
}
