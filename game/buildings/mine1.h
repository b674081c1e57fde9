// mine1: a mine that pays its owner credits at a fixed pace while it works, counted in updates:
// every extraction rate updates the type's extraction amount.
#pragma once

#include "world/building.h"

#include <cstdint>

class mine1 : public building {
  public:
    static constexpr int32_t kType = 57;

    // For the archive only.
    mine1() = default;
    mine1(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    // The GS_WORK handler: one update of the countdown, a payment when it runs out.
    int extractStep();

    // Updates until the next payment.
    int32_t countdown = 0;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
