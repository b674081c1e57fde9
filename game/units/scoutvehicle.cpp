// The scout vehicle and its firing loop.
#include "units/scoutvehicle.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "players/player.h"
#include "poDynCreate.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<scoutvehicle> factory("scoutvehicle");
} // namespace

loopSamples scoutvehicle::samples = {{"..\\sfx\\Generic\\wav\\mg_f001.wav",
                                      "..\\sfx\\Generic\\wav\\mg_f002.wav",
                                      "..\\sfx\\Generic\\wav\\mg_f003.wav"},
                                     {"mg_f001.WAV", "mg_f002.WAV", "mg_f003.WAV"}};

scoutvehicle::scoutvehicle(const objpos& at, player* owner) : turretVehicle(16, at, owner) {
    firingSamples = &samples;
}

// startReload gates the whole shot: when it declines, the guard point, the sound loop, the flash
// and the ammunition stay untouched. Ammunition is spent last, after the turret has fired.
void scoutvehicle::fireOnTarget(const objpos& target, int weapon) {
    if (!combat->startReload(weapon, 0))
        return;
    combat->setGuardPointFrom(target);
    startLoop();
    muzzleFlash(0, kSmallMuzzleFlash);
    gunTurret->fire(this, target, true, weapon);
    spendAmmunition();
}

// The turret is turned to the hull's heading just in GS_DRIVE; in other states its direction is
// left to the rest of the update.
void scoutvehicle::beforeUpdate() {
    if (state == GS_DRIVE && gunTurret)
        gunTurret->turnTowards(getHeading());
}

// Each link may be null: a vehicle without an owner, or whose owner has no bolt-ons or no recon
// manager, skips the scan.
void scoutvehicle::afterTurretRelease() {
    aiBoltOnManagerManager* managers = owner ? owner->getBoltOns() : nullptr;
    if (aiReconManager* recon = managers ? managers->getReconManager() : nullptr)
        recon->scanAround(this);
}
