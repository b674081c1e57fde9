// attaheli: the attack helicopter (object type 21). Four missile mounts fired in the salvo order
// A, D, B, C; out of missiles it flies to an Air Hanger to rearm (a human player's helicopter
// then flies back to where it stood).
#pragma once

#include "units/heli.h"

#include <cstdint>

class gun;

class attaheli : public heli {
  public:
    static constexpr int32_t kType = 21;
    static constexpr int kGuns = 4;
    static constexpr int kStateCount = 9;

    attaheli(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    attaheli();
    ~attaheli() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override;
    void bindModelNodes(bool loading) override;
    void pursueTarget(bool force) override { pursueTargetDirect(force); }
    void checkPursuit() override { checkPursuitDirect(); }

    int stand();
    int attack();
    int fire();

    static const stateHandler kStates[kStateCount];

    // The next mount of the salvo: 0 A, 1 D, 2 B, 3 C.
    int32_t salvoIndex = 0;
    // Guns A, B, C, D on "d_FireNodeA*" .. "d_FireNodeD*"; owned.
    gun* guns[kGuns] = {};

  private:
    void enterState(uint16_t newState);
};
