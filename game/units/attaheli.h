// attaheli: the attack helicopter (object type 21). Four missile mounts fired in the salvo order
// A, D, B, C; out of missiles it flies to an Air Hanger to rearm (a human player's helicopter
// then flies back to where it stood).
#pragma once

#include "units/armedheli.h"

#include <cstdint>

class attaheli : public armedHeli {
  public:
    static constexpr int32_t kType = 21;
    static constexpr int kGuns = 4;
    static constexpr int kStateCount = 9;

    attaheli(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    attaheli() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override { return updateWith(kStates, kStateCount); }
    void bindModelNodes(bool loading) override;

    int stand();
    int attack();
    int fire();

    static const stateHandler kStates[kStateCount];

    // The next mount of the salvo: 0 A, 1 D, 2 B, 3 C.
    int32_t salvoIndex = 0;
};
