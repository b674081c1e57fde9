// turretVehicle: what the six turreted ground vehicles share (the heavy, light, medium and mortar
// tanks, the mobile missile launcher and the scout vehicle): one turret with a barrel bound to
// the model's "s_turret*" and "s_barrel*" spinners, the fire node under the barrel, the tank-track
// trail, turret rates and limits from the type's weapon, the six-state table, the stand handler
// and the per-tick update. Each class adds how it fires once the turret is on target and
// reloaded; the light tank and the scout vehicle add their firing loop.
#pragma once

#include "units/firingloop.h"
#include "world/comandob.h"
#include "world/vehicle.h"

#include <cstdint>

class turret;

class turretVehicle : public vehicle {
  public:
    // The muzzle flashes of the effect ring.
    static constexpr int kMuzzleFlash = 283;
    static constexpr int kSmallMuzzleFlash = 284;
    // What every entry into GS_STAND writes into the saved word.
    static constexpr int32_t kStandWord = 16;
    static constexpr int kStateCount = 6;

    // The unit of the type for the owner, in the order of the unit classes' shape: the vehicle,
    // the gradient, the turret without a model, the place, the combat component, GS_STAND, the
    // live-object list, the model's nodes bound, and a neutral unit's turret at rest.
    turretVehicle(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    turretVehicle();
    // Deletes the turret (not while the archive deletes what it made).
    ~turretVehicle() override;

    void serialize(poCArchive& archive, bool loading) override;

    // ---- the slots the turreted classes override ----
    // The turret bound to the model, the fire node under the barrel (the barrel itself without
    // one), the tank-track trail, then the turret's rates and limits.
    void restoreAfterLoad() override;
    int update() override;
    // Rates and elevation limits from weapon 0 of the type's default weapon.
    void setupTurret() override;
    // Turns the turret toward the point with the weapon of mount 0, without firing.
    void aimAt(const objpos& target) override;
    // Aims, and fires the class's way once on target and reloaded.
    void aimAndFire(const objpos& target) override;
    void resetTurret() override;
    // Back to rest, and the lock cleared, unless the neutral player owns the unit.
    void releaseTurret() override;
    void clearTurretLock() override;
    // A unit not stunned yet has its turret reset first.
    void stun(int duration) override;
    // A combat component of its own, attached; a unit not stunned lets its turret go active.
    void createCombat() override;

    // The GS_STAND handler: a target taken starts the attack (the turret tracks it), none lets
    // the turret go back to rest; a pursuit goes on either way.
    int vehStand();

    // The table every turreted class runs: wait for a route, stand, drive, die, attack, turn.
    static const stateHandler kStates[kStateCount];

    // Owned; the turret without a model until the nodes are bound.
    turret* gunTurret = nullptr;
    // Saved; set to kStandWord on every entry into GS_STAND and read by nothing else.
    int32_t standWord = 0;
    // The firing loop of the light tank and the scout vehicle: their class's shared slots (null
    // for the silent classes) and the unit's own loop. Not saved.
    loopSamples* firingSamples = nullptr;
    firingLoop loop;

  protected:
    // After the turret was aimed on target: the class's shots (a reload, a salvo's next missile,
    // the muzzle flashes, the ammunition).
    virtual void fireOnTarget(const objpos& target, int weapon) = 0;
    // One reload's shot from the next fire node, the flash after it: the heavy and medium tanks.
    void fireSingleShot(const objpos& target, int weapon);
    // Spends one unit of ammunition; the last one sends the unit to stand.
    void spendAmmunition();
    // The pooled muzzle flash of the slot at the turret's fire node.
    void muzzleFlash(int fireNode, int slot);

    // The firing loop: begun at a shot, silenced before every state handler but the attack's and
    // whenever the unit stops firing its own way, kept at the unit's place after the turret's
    // release. Nothing for the silent classes.
    void startLoop();
    void stopLoop();
    // The scout vehicle's own steps: before everything, and after the turret's release.
    virtual void beforeUpdate() {}
    virtual void afterTurretRelease() {}

  private:
    // The entry actions of a new state (GS_STAND: aggression, word, idle countdown).
    void enterState(uint16_t newState);
    bool isNeutral() const;
};
