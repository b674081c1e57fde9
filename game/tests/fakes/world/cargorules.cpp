// Fake of the carriers' rules (world/cargorules.h) until the cargo holders land: the answer is
// the test's (journaled with the handles); the APC's stop of its passengers' attacks (declared
// in world/sob.h) is journaled. The per-owner object-number bases (world/objecthandler.h) and
// the resigning player's objects (killPlayerObjects, world/comandob.h) go to the journal here
// too: their headers' files are real, so no fake can be named after them. The world fakes'
// control state lives here as well.
#include "world/cargorules.h"

#include "players/player.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/sob.h"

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

void sob::forEachCargoCombat() {
    jxtest::note("sob::forEachCargoCombat " + std::to_string(handleRecord.handle));
}

void setObjectNumberBase(int32_t owner, int32_t base) {
    jxtest::note("setObjectNumberBase " + std::to_string(owner) + "," + std::to_string(base));
}

void killPlayerObjects(player* resigning) {
    jxtest::note("killPlayerObjects " +
                 std::to_string(resigning ? resigning->getPlayerNumber() : -1));
}

namespace fakes::world {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::world", reset);
} // namespace

} // namespace fakes::world
