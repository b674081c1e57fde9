// manF: the manufacture facility of the mission levels, built from five part types (164..168,
// each with its own model) that all count as the facility (type 68). It makes nothing.
#pragma once

#include "world/building.h"

#include <cstdint>

class manF : public building {
  public:
    static constexpr int32_t kType = 68;

    // For the archive only.
    manF() = default;
    // partType: 164..168.
    manF(const objpos& at, player* newOwner, int32_t partType);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 2;
    static const stateHandler kStates[kStateCount];
};
