// The gun ships: the battlecruiser (object type 30, four turrets), the destroyer (29, two) and the
// gunboat (27, one, with a machine gun's firing loop). Each turret fires its own weapon slot
// within its arc of the hull, reloads on its own and sweeps while the ship is idle.
#pragma once

#include "units/firingloop.h"
#include "units/ship.h"

#include <cstdint>

class turret;

// One turret of a class: the node it is bound to, its arc (degrees from the hull) and, for the
// destroyer, the angle its node starts turned to.
struct shipTurretSpec {
    const char* pattern;
    float yawMin;
    float yawMax;
    bool setsSpin;
    float spinAngle;
};

class gunShip : public ship {
  public:
    static constexpr int kMaxTurrets = 4;
    static constexpr int kStateCount = 7;

    // The ship of the type with the class's turrets (specs, count), idle countdown base and
    // the turret step of its idle turrets.
    gunShip(int32_t type, const objpos& position, player* owner, const shipTurretSpec* specs,
            int count);
    // For the archive only; anywhere else it reports the misuse.
    gunShip() = default;
    // Deletes the turrets (not while the archive deletes what it made).
    ~gunShip() override;

    void serialize(poCArchive& archive, bool loading) override;
    void restoreAfterLoad() override;
    int update() override;
    // Turret n from weapon slot n of the type's default weapon.
    void setupTurret() override;
    void stun(int duration) override;
    // Each turret toward the point with its own slot, without firing.
    void aimAt(const objpos& target) override;
    // Each turret on target with its slot reloaded fires a shot from each of its fire nodes.
    void aimAndFire(const objpos& target) override;

    // The GS_STAND handler: a target taken puts every turret to tracking and starts the attack;
    // a pursuit target is followed once the idle countdown allows.
    int shipStand();

    static const stateHandler kStates[kStateCount];

    turret* turrets[kMaxTurrets] = {};
    int32_t turretCount = 0;
    const shipTurretSpec* specs = nullptr;

  protected:
    // The class's idle countdown base (seconds).
    virtual float idleBase() const = 0;
    // The class's step for a turret that neither rests nor tracks.
    virtual void idleTurret(turret* t) = 0;
    // Before the state handlers and the stand; the gunboat stops its firing loop.
    virtual void beforeState() {}
    // After the idle turrets; the gunboat keeps its loop at its place.
    virtual void afterTurrets() {}
    // The turrets bound to the model and the fire node found.
    virtual void bindTurrets();
};

class battlecruiser : public gunShip {
  public:
    static constexpr int32_t kType = 30;
    battlecruiser(const objpos& position, player* owner);
    battlecruiser();
    short version() const override { return 0; }

  protected:
    float idleBase() const override { return 80.0f; }
    // Swings back and forth between its arc's limits, the barrel level.
    void idleTurret(turret* t) override;
};

class destroyer : public gunShip {
  public:
    static constexpr int32_t kType = 29;
    destroyer(const objpos& position, player* owner);
    destroyer();
    short version() const override { return 0; }

  protected:
    float idleBase() const override { return 60.0f; }
    // Idle turrets stay where they are.
    void idleTurret(turret* t) override;
};

class gunboat : public gunShip {
  public:
    static constexpr int32_t kType = 27;
    gunboat(const objpos& position, player* owner);
    gunboat();
    ~gunboat() override;
    short version() const override { return 0; }

    void serialize(poCArchive& archive, bool loading) override;
    // The one turret from weapon slot 0, bound to the whole model.
    void setupTurret() override;
    // Unless neutral or resting: turns round and round, the barrel level.
    void releaseTurret() override;
    void stun(int duration) override;
    // One shot a reload from the next fire node, its flash, and the loop begun.
    void aimAndFire(const objpos& target) override;

    static loopSamples samples;
    // Not saved.
    firingLoop loop;

  protected:
    float idleBase() const override { return 50.0f; }
    void idleTurret(turret* t) override;
    void beforeState() override;
    void afterTurrets() override;
    void bindTurrets() override;
};
