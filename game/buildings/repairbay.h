// repairbay: a repair bay: a building without behaviour of its own beyond the frame.
#pragma once

#include "world/building.h"

#include <cstdint>

class repairbay : public building {
  public:
    static constexpr int32_t kType = 45;

    // For the archive only.
    repairbay() = default;
    repairbay(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
