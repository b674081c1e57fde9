// Fake of the carriers' rules (world/cargorules.h) until the cargo holders land: the answer is
// the test's (journaled with the handles).
#include "world/cargorules.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

bool carrierCanAttack(commandObj* carrier, commandObj* target) {
    jxtest::note("carrierCanAttack " + std::to_string(carrier ? carrier->handleRecord.handle : 0) +
                 " " + std::to_string(target ? target->handleRecord.handle : 0));
    return fakes::world::state().carrierAnswer;
}

// ---- Used by the buildings ----
void stopPassengerAttacks(commandObj* holder) {
    jxtest::note("stopPassengerAttacks " +
                 std::to_string(holder ? holder->handleRecord.handle : 0));
}

void unloadSingle(commandObj* holder, int32_t passengerHandle) {
    jxtest::note("unloadSingle " + std::to_string(holder ? holder->handleRecord.handle : 0) + " " +
                 std::to_string(passengerHandle));
}
