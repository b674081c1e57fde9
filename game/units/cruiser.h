// cruiser: the mine ship (object type 28). A gun on turret A (weapon slot 0) and sea mines
// (weapon slot 1), switched from the command panel; a mine laid where a move in mine mode ends;
// enemy sea mines swept into its own stock; a detection field that uncloaks enemy units and
// buildings and shows enemy sea mines near it. cruiserBullet2: the shell that sinks where it
// lands (object type 118), which no factory makes.
#pragma once

#include "units/ship.h"
#include "world/shot.h"

#include <cstdint>
#include <vector>

class turret;

class cruiser : public ship {
  public:
    static constexpr int32_t kType = 28;
    // The sea mine: the cruiser's own shot type fired with weapon slot 1.
    static constexpr int32_t kMineShot = 117;
    static constexpr int kGun = 0;
    static constexpr int kMines = 1;
    // Move order options (payload word 7): lay a mine, sweep mines, on arrival.
    static constexpr int32_t kLayOnArrival = 8;
    static constexpr int32_t kSweepOnArrival = 16;
    // The command panel's mine and gun modes.
    static constexpr int kMineModeButton = 0x803E;
    static constexpr int kGunModeButton = 0x8040;
    // The sweep's reach around the ship, the mine-laying sound, the gun's sound.
    static constexpr float kSweepReach = 1.0f;
    static constexpr int32_t kLaySound = 323;
    static constexpr int32_t kGunSound = 112;
    // An idle cruiser queues sweeps to at most so many mines at once.
    static constexpr int kSweepsQueued = 3;
    static constexpr int kStateCount = 7;

    cruiser(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    cruiser();
    // Deletes both turrets (not while the archive deletes what it made).
    ~cruiser() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int executeOrder() override;
    bool isRadar() override { return true; }
    void restoreAfterLoad() override;
    int update() override;
    void panelOrder(int kind, int code, int argument, bool alternative, int index) override;
    // Turret A from weapon slot 0; turret B is bound and saved but never used.
    void setupTurret() override;
    // Unless neutral or resting: turret A turns round and round, the barrel level.
    void releaseTurret() override;
    void stun(int duration) override;
    bool onPathEnd() override;
    void aimAt(const objpos& target) override;
    // The gun fires along the water: the target at the ship's own height.
    void aimAndFire(const objpos& target) override;

    // ---- What the pointer uses ----
    // The selection's click on the ground: in mine mode a move that lays a mine on arrival,
    // else an attack on the position.
    static void sendPositionOrder(const objpos& position);
    // ---- End of the pointer ----

    // GS_STAND: a target taken starts the attack; else sweeps toward enemy mines nearby are
    // queued. A pursuit target is followed once the idle countdown allows.
    int shipStand();
    // Up to three moves that sweep on arrival, toward enemy sea mines within half the field's
    // radius (compared squared with the square of that bound).
    void queueMineSweeps();
    // Enemy sea mines within the sweep's reach leave the world; each tops up the stock to the
    // catalogue's number of shots.
    void sweepMines();
    // The mine stock: the shot count of weapon slot 1.
    int32_t mineStock() const { return ammo[kMines]; }
    // An enemy's sea mine.
    bool isEnemyMine(game_object* o) const;
    float detectionRadius() const;

    static const stateHandler kStates[kStateCount];

    turret* turretA = nullptr;
    turret* turretB = nullptr;

  private:
    // Marks the enemy sea mines in the field as seen for this tick.
    void detectMines();
    // The enemy sea mines within the radius, collected before anything is done to them.
    std::vector<game_object*> enemyMinesWithin(float radius) const;
};

class cruiserBullet2 : public genericBullet {
  public:
    static constexpr int32_t kType = 118;
    // The depth it sinks to, by so much a tick.
    static constexpr float kSinkDepth = 0.5f;
    static constexpr float kSinkStep = 0.01f;

    cruiserBullet2(commandObj* shooter, int32_t type, int32_t weapon)
        : genericBullet(shooter, type, weapon) {}
    cruiserBullet2() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // Flies; once landed loses its trail and sinks, then reports its deletion.
    int update() override;

    int32_t landed = 0;
    float sunk = 0.0f;
};
