// The mortar tank.
#include "units/mortartank.h"

#include "poDynCreate.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxlockstep.h"

namespace {
// Registers mortartank for creation by name and fires a pair of shells for each reload it manages
// to start.
poNDynCreate::factory<mortartank> factory("mortartank");
} // namespace

mortartank::mortartank(const objpos& at, player* owner) : turretVehicle(13, at, owner) {}

void mortartank::fireOnTarget(const objpos& target, int weapon) {
    if (!combat->startReload(weapon, 0))
        return;
    combat->setGuardPointFrom(target);
    for (int shell = 0; shell < 2; ++shell) {
        // fireIndex is read anew in each pass and before the shot, so every flash matches the node
        // its shell leaves from.
        muzzleFlash(gunTurret->fireIndex, kMuzzleFlash);
        gunTurret->fire(this, target, true, weapon);
    }
    spendAmmunition();
}
