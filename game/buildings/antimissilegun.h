// antimissilegun: the anti-missile gun. Its turret turns an instant beam onto the nearest enemy
// missile in range (or, with none, onto its combat component's pick) and damages it directly.
// Beside it the anti-missile gun's shot class, which the shot factory makes for shot type 137;
// the gun itself never fires it.
#pragma once

#include "world/building.h"
#include "world/shot.h"

#include <cstdint>

class commandObj;
class game_object;
class oxCNode;
class turret;

class antimissilegun : public building {
  public:
    static constexpr int32_t kType = 56;
    // Missiles the gun shoots down: the Samsite's, the Fighter's and the Stealth bomber's.
    static constexpr int32_t kMissileTypes[3] = {132, 127, 125};
    // Its beam's model, and the shot type whose damage the beam deals.
    static constexpr int kBeamModel = 286;
    static constexpr int32_t kBeamShotType = 137;

    // For the archive only.
    antimissilegun() = default;
    antimissilegun(const objpos& at, player* newOwner);
    // Not when the archive deletes it: the turret and the beam go.
    ~antimissilegun() override;

    void serialize(poCArchive& archive, bool loading) override;
    // The turret's nodes, the fire node, the turret set-up and a new beam.
    void restoreAfterLoad() override;
    int update() override;
    void applyPendingState() override;
    void setupTurret() override;
    // The anti-missile gun does not sweep.
    void releaseTurret() override {}
    void resetTurret() override;
    void clearTurretLock() override;
    void createCombat() override;
    void stun(int duration) override;
    void infect(int seconds) override;
    void cure() override;

    // The beam node (the ghost of the gun hides its copy of it).
    oxCNode* getBeamNode() const { return beamNode; }

    // GS_WORK: the missile defence; GS_DYING: the turret turns to rest.
    int defendState();
    int restState();
    // The nearest enemy missile within the weapon's range; null when none.
    game_object* findMissile();
    // The beam at the point when aimed and reloaded: true when it fired.
    bool beamAt(const objpos& point);
    // While infected the beam points along the barrel at every reload, harming nothing.
    void infectedShot();

    // The gun's own turret and beam, owned.
    turret* gunTurret = nullptr;
    oxCNode* beamNode = nullptr;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];

  private:
    void hideBeam();
    // The beam from fire node 0 stretched to the point and shown.
    void showBeamTo(const objpos& point);
    void makeBeam();
};

// Shot type 137.
class antimissilegunBullet : public genericBullet {
  public:
    antimissilegunBullet(commandObj* shooter, int32_t type, int32_t weapon);
    antimissilegunBullet() = default;
    // The shot's part, then its own object reference.
    void serialize(poCArchive& archive, bool loading) override;

    // Saved; nothing sets it.
    game_object* tracked = nullptr;
};
