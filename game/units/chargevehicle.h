// chargeVehicle: what the disrupter and the shock vehicle share. Both are turretless ground
// vehicles that turn their whole body toward the target, charge their weapon while they attack
// (the roller on the model spins up as the charge builds), fire one projectile per attack order
// and stand again; any change of state empties the charge. The classes differ in where they aim:
// the disrupter three units ahead of itself, the shock vehicle at the target.
#pragma once

#include "world/vehicle.h"

#include <cstdint>

class oxCSpinner;

class chargeVehicle : public vehicle {
  public:
    // What every entry into GS_STAND writes into the saved word.
    static constexpr int32_t kStandWord = 16;
    static constexpr int kStateCount = 6;
    // The body fires once it faces the target within this many degrees.
    static constexpr float kAimTolerance = 1.0f;
    // While charging the roller's turn takes this factor of its time each update; after a shot
    // it runs down over kRollerSeconds.
    static constexpr float kSpinUp = 0.98f;
    static constexpr float kRollerSeconds = 5.0f;

    // The vehicle, the gradient, the place, the combat component, GS_STAND, the live-object list
    // and the model's nodes.
    chargeVehicle(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    chargeVehicle();

    // The vehicle, the stand word and the roller's run (its turning and its part's turn).
    void serialize(poCArchive& archive, bool loading) override;

    // ---- overrides ----
    int executeOrder() override;
    // The fire node, the roller, the tracks.
    void restoreAfterLoad() override;
    int update() override;
    void aimAndFire(const objpos& target) override;
    void createCombat() override;
    // No turret.
    void setupTurret() override {}
    void resetTurret() override {}
    void clearTurretLock() override {}

    // The GS_STAND handler: a target taken starts the attack; a pursuit goes on either way.
    int vehStand();

    static const stateHandler kStates[kStateCount];

    // Saved; set to kStandWord on every entry into GS_STAND and read by nothing else.
    int32_t standWord = 0;
    // The model's first "s_roll*" spinner, whose turning shows the charge; null none.
    oxCSpinner* roller = nullptr;

  protected:
    // Where the shot goes for a target position (the guard point is set to it).
    virtual objpos aimPoint(const objpos& target) = 0;

  private:
    void enterState(uint16_t newState);
    // The body still turning: false once it faces the heading within the tolerance.
    bool turnToward(float heading);
};
