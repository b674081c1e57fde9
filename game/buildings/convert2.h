// converter2: a converter: a building without behaviour of its own beyond the frame.
#pragma once

#include "world/building.h"

#include <cstdint>

class converter2 : public building {
  public:
    static constexpr int32_t kType = 50;

    // For the archive only.
    converter2() = default;
    converter2(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
