// gunTower: the gun tower: a turret that aims at what its combat component picks and fires shots
// from its fire nodes, reloading before every shot.
#pragma once

#include "world/building.h"

#include <cstdint>

class turret;

class gunTower : public building {
  public:
    static constexpr int32_t kType = 55;

    // For the archive only.
    gunTower() = default;
    gunTower(const objpos& at, player* newOwner);
    ~gunTower() override;

    void serialize(poCArchive& archive, bool loading) override;
    // The turret's nodes, the fire node and the turret set-up.
    void restoreAfterLoad() override;
    int update() override;
    void applyPendingState() override;
    void setupTurret() override;
    void releaseTurret() override;
    void resetTurret() override;
    void clearTurretLock() override;
    void createCombat() override;
    void stun(int duration) override;
    void infect(int seconds) override;
    void cure() override;

    // GS_WORK: aim and fire; GS_DYING: the turret turns to rest.
    int workState();
    int restState();
    // While infected the gun fires blind at every reload.
    void infectedShot();

    // The gun's own turret, owned.
    turret* gunTurret = nullptr;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
