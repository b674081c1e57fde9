// antiairgun: the anti-air gun: a turret that fires a volley, one shot from each of its fire nodes,
// for one reload. A command centre mounts two on its model (the parent building's handle then
// names the centre).
#pragma once

#include "buildings/gunfamily.h"
#include "world/building.h"

#include <cstdint>

class oxCNode;
class turret;

class antiairgun : public building {
  public:
    static constexpr int32_t kType = 54;

    // For the archive only.
    antiairgun() = default;
    antiairgun(const objpos& at, player* newOwner);
    // Not when the archive deletes it: the turret goes, and the gun's cell (a command
    // centre's gun gives its place in its owner's counts back instead).
    ~antiairgun() override;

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

    // The gun's own turret, owned.
    turret* gunTurret = nullptr;
    // The command centre that mounts the gun; 0 for a gun standing alone.
    int32_t parentHandle = 0;
    // A command centre's gun read before its centre: the turret's saved spinners, until the
    // centre binds the gun to its node (bindToCentreNode).
    gunFamily::heldSpinners heldSpinners;

    void bindToCentreNode(oxCNode* target);

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
