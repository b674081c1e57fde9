// refinery: a refinery: its owner's income step raises the territory income while one works.
#pragma once

#include "world/building.h"

#include <cstdint>

class refinery : public building {
  public:
    static constexpr int32_t kType = 48;

    // For the archive only.
    refinery() = default;
    refinery(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
