// The mobile missile launcher.
#include "units/mobmiss.h"

#include "poDynCreate.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<mobmiss> factory("mobmiss");
} // namespace

mobmiss::mobmiss(const objpos& at, player* owner) : turretVehicle(14, at, owner) {
    gunTurret->fireTimer.setPeriod(kSalvoPeriod);
}

void mobmiss::fireOnTarget(const objpos& target, int weapon) {
    // A salvo begins with a reload; its later missiles wait for the salvo timer alone.
    const int node = gunTurret->fireIndex;
    if (node == 0 && !combat->startReload(weapon, 0))
        return;
    combat->setGuardPointFrom(target);
    gunTurret->fire(this, target, true, weapon);
    const bool left = node == 0 || gunTurret->fireIndex != node;
    if (!left)
        return;
    muzzleFlash(node, kMuzzleFlash);
    spendAmmunition();
}
