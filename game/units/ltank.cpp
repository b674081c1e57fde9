// The light tank and its firing loop.
#include "units/ltank.h"

#include "poDynCreate.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxlockstep.h"

namespace {
// Registers ltank for creation by name, gives the inherited firing loop this class's own samples,
// and fires one shot whenever the weapon's reload can start.
poNDynCreate::factory<ltank> factory("ltank");
} // namespace

loopSamples ltank::samples = {{"..\\sfx\\Generic\\wav\\mg_e001.wav",
                               "..\\sfx\\Generic\\wav\\mg_e002.wav",
                               "..\\sfx\\Generic\\wav\\mg_e003.wav"},
                              {"mg_e001.WAV", "mg_e002.WAV", "mg_e003.WAV"}};

ltank::ltank(const objpos& at, player* owner) : turretVehicle(11, at, owner) {
    firingSamples = &samples;
}

void ltank::fireOnTarget(const objpos& target, int weapon) {
    // A refused reload ends the call before the guard point, the sound or the ammunition is
    // touched.
    if (!combat->startReload(weapon, 0))
        return;
    combat->setGuardPointFrom(target);
    startLoop();
    gunTurret->fire(this, target, true, weapon);
    // fireIndex is read after the shot, so the flash uses the index fire left behind.
    muzzleFlash(gunTurret->fireIndex, kSmallMuzzleFlash);
    spendAmmunition();
}
