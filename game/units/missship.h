// missShip: the missile ship (object type 31). One turret that only aims; the missiles leave from
// the launchers on its deck one after the other, each launcher hidden once its missile has left;
// an empty magazine sends it to reload at its service building or the owner's first shipyard.
#pragma once

#include "units/ship.h"

#include "oxlist.h"

#include <cstdint>

class launcher;
class turret;

class missShip : public ship {
  public:
    static constexpr int32_t kType = 31;
    // The launchers taken in turn: 0 to 3 (the ship's model carries four).
    static constexpr int32_t kLauncherCycle = 4;
    static constexpr int kStateCount = 8;

    missShip(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    missShip();
    // Deletes the turret and the launchers (not while the archive deletes what it made).
    ~missShip() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    int update() override;
    // The turret bound to the model again, its rates and limits from weapon slot 0.
    void setupTurret() override;
    // Unless neutral or resting: the turret turns round and round, the barrel level.
    void releaseTurret() override;
    void stun(int duration) override;
    void aimAt(const objpos& target) override;
    // An empty magazine ends the attack; a turret on target with the weapon reloaded asks for
    // GS_FIRE.
    void aimAndFire(const objpos& target) override;

    // GS_STAND: a target taken starts the attack; an empty ship without orders goes to reload;
    // a pursuit target is followed unless a reload is queued.
    int shipStand();
    // GS_FIRE: one missile from the next launcher, which then hides.
    int fireLauncher();

    // The launcher the next missile leaves from: the index cycles 0..3, taken modulo the list's
    // count when the model has fewer than four; null when it has none.
    launcher* nextLauncher();
    // The service building to reload at: the ship's own while it lives, else the owner's first
    // shipyard; null none.
    commandObj* findServiceBuilding();

    static const stateHandler kStates[kStateCount];

    turret* aimTurret = nullptr;
    // One per "d_firenode*" node of the model, in the model's order; owned; rebuilt by restoring
    // the model, not saved.
    oxCList<launcher*> launchers;
    // Saved; cycles 0, 1, 2, 3.
    int32_t nextIndex = 0;

  private:
    void deleteLaunchers();
    // The empty ship gives up the attack and stands.
    void standEmpty();
};
