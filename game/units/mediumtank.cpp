// The medium tank.
#include "units/mediumtank.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {
// Registers mediumtank for creation by name and hands each shot to the single-shot routine it
// inherits from turretVehicle.
poNDynCreate::factory<mediumtank> factory("mediumtank");
} // namespace

mediumtank::mediumtank(const objpos& at, player* owner) : turretVehicle(12, at, owner) {}

void mediumtank::fireOnTarget(const objpos& target, int weapon) {
    fireSingleShot(target, weapon);
}
