// senate: a mission structure that counts as a holder but has no room for anyone.
#pragma once

#include "world/cargobuilding.h"

#include <cstdint>

class senate : public cargoBuilding {
  public:
    static constexpr int32_t kType = 70;

    // For the archive only.
    senate() = default;
    senate(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
