// wasp: the wasp (object type 24). No rotors: an engine that tilts forward once it flies; two
// guns fired together, their charge spent a unit a pair; empty, or partly empty while it stands,
// it recharges itself at 4 a second of game time (GS_RECHARGE).
#pragma once

#include "units/armedheli.h"

#include <cstdint>

class wasp : public armedHeli {
  public:
    static constexpr int32_t kType = 24;
    // The wasp's bullet: its shots of weapon 0 are the full charge.
    static constexpr int32_t kBulletType = 108;
    static constexpr float kRechargePerSecond = 4.0f;
    static constexpr int kGuns = 2;
    static constexpr int kStateCount = 10;

    wasp(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    wasp() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override { return updateWith(kStates, kStateCount); }
    void bindModelNodes(bool loading) override;
    // ORDER_RECHARGE enters GS_RECHARGE; the rest is the helicopter's.
    int executeOrder() override;

    int stand();
    int attack();
    int fire();
    int recharge();

    static float maxCharge();

    static const stateHandler kStates[kStateCount];
    static loopSamples samples;

    // Its whole part is the ammunition of weapon 0 while it recharges.
    float charge = 0.0f;
    // The engine has been tilted forward (loading clears it, so a loaded wasp tilts again).
    bool engineForward = false;
    // The "s_engine*" spinner; not saved.
    oxCNode* engineNode = nullptr;

  private:
    // In the air with the engine upright: it turns from 0 to -90 degrees once, in a second.
    void tiltEngine();
    void queueRecharge();
};
