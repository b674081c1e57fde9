// shockv: the shock vehicle (object type 18), its projectile and the shock wave the projectile
// leaves. The vehicle charges and fires as the disrupter does, straight at the target; its
// projectile's end makes an expanding ring that hurts every command object its edge passes over
// (once, as the edge sweeps past) and spends the mines lying within it.
#pragma once

#include "units/chargevehicle.h"
#include "world/gameobject.h"
#include "world/shot.h"

#include <cstdint>

class commandObj;

class shockv : public chargeVehicle {
  public:
    static constexpr int32_t kType = 18;

    shockv(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    shockv() = default;
    // 1: the roller's run is saved.
    short version() const override { return 1; }

    // The fire node, the roller held (5 s a turn), the tracks.
    void restoreAfterLoad() override;

  protected:
    objpos aimPoint(const objpos& target) override { return target; }

  private:
    // The roller held, a turn taking 5 s.
    void holdRoller();
};

// Shot type 115: ends in a shock wave.
class shockvBullet : public genericBullet {
  public:
    static constexpr int32_t kType = 115;

    shockvBullet(commandObj* shooter, int32_t type, int32_t weapon);
    shockvBullet() = default;
    // Leaves a shock wave where it ended (not while the archive deletes what it made).
    ~shockvBullet() override;
    void serialize(poCArchive& archive, bool loading) override;
};

// The ring: object type 0, its model the effect model 247 (an exploder over a scaler that grows
// the ring's object node).
class shockWave : public game_object {
  public:
    static constexpr int kModel = 247;
    // The mines it spends: the explosives expert's and the cruiser's.
    static constexpr int32_t kLandMine = 97;
    static constexpr int32_t kSeaMine = 117;

    shockWave(const objpos& position, player* owner, int32_t shooterHandle);
    // For the archive only.
    shockWave() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The model made again and detonated.
    void restoreAfterLoad() override;
    float getVisibleRange() override { return 0.0f; }
    int executeOrder() override { return 0; }
    // 1 (delete) once the scaler has finished, or at once without one.
    int update() override;

    // The damage of one hit: half the weapon-0 damage of the shock vehicle's projectile type.
    static float ringDamage();

    // Damages, once, the command objects between the previous radius (excluded) and r
    // (included) and spends the mines lying within r.
    void sweep(float r, float previous);

    float radius = 0.1f;
    float previousRadius = 0.0f;
    int32_t shooterHandle = -1;

  private:
    // The effect model as the node, its grounding option cleared, detonated.
    void makeModel();
};
