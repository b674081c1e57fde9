// Fake of a unit's attack moves and pursuit (world/sobattack.h) until they land: journaled; the
// searches find nothing, but for the free spot around a target that a test gives.
#include "world/sobattack.h"

#include "players/orders.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

namespace {
// Reads the handle through the pointer, so the unit must not be null; a caller that may have none
// has to check first.
std::string named(const char* what, const sob* unit) {
    return std::string("sob::") + what + " " + std::to_string(unit->handleRecord.handle);
}
} // namespace

void sob::orderAttackPosition(orderPacket* order) {
    jxtest::note(named("orderAttackPosition", this) + " " + std::to_string(order->type));
}

// Journals the packet's first integer, where orderAttackPosition journals the packet's type. Both
// read the order without a null check.
void sob::order_attack_nme(orderPacket* order) {
    jxtest::note(named("order_attack_nme", this) + " " + std::to_string(order->getInt(0)));
}

bool sob::findFiringSpotAround(sob* mover, game_object*, objpos& out, int mount) {
    jxtest::note(named("findFiringSpotAround", mover));
    auto& s = fakes::world::state();
    // The mount is recorded before the result is decided, so a test can read it even when the
    // search is set to fail.
    s.firingSpotMount = mount;
    if (!s.firingSpotFound)
        return false;
    // Written only on success; after a false result the caller's position is unchanged.
    out = objpos(s.firingSpot[0], s.firingSpot[1], s.firingSpot[2]);
    return true;
}

// Fails whatever the arguments and leaves the output position untouched.
bool sob::findFiringSpotOnLine(sob* mover, game_object*, objpos&, int, const objpos*, int) {
    jxtest::note(named("findFiringSpotOnLine", mover));
    return false;
}

bool sob::recalculateMoveXYZ(sob* mover, objpos&, game_object*, int) {
    // A null mover is accepted here and journaled as "null", because named would dereference it.
    jxtest::note(mover ? named("recalculateMoveXYZ", mover) : "sob::recalculateMoveXYZ null");
    return false;
}

void sob::pursueTarget(bool force) {
    jxtest::note(named("pursueTarget", this) + " " + std::to_string(force));
}

void sob::checkPursuit() {
    jxtest::note(named("checkPursuit", this));
}

void sob::pursueTargetDirect(bool force) {
    jxtest::note(named("pursueTargetDirect", this) + " " + std::to_string(force));
}

void sob::checkPursuitDirect() {
    jxtest::note(named("checkPursuitDirect", this));
}
