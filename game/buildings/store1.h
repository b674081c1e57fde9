// store1: a store: its catalogue storage raises its owner's credit maximum while it stands
// complete.
#pragma once

#include "world/building.h"

#include <cstdint>

class store1 : public building {
  public:
    static constexpr int32_t kType = 59;

    // For the archive only.
    store1() = default;
    store1(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
