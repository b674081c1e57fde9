// vault: a mission structure that holds four robots by the holders' own rule.
#pragma once

#include "world/cargobuilding.h"

#include <cstdint>

class vault : public cargoBuilding {
  public:
    static constexpr int32_t kType = 67;

    // For the archive only.
    vault() = default;
    vault(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
