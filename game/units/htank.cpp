// The heavy tank.
#include "units/htank.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {
// Registers htank for creation by name and hands each shot to the single-shot routine it inherits
// from turretVehicle.
poNDynCreate::factory<htank> factory("htank");
} // namespace

htank::htank(const objpos& at, player* owner) : turretVehicle(10, at, owner) {}

void htank::fireOnTarget(const objpos& target, int weapon) {
    fireSingleShot(target, weapon);
}
