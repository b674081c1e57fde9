// crashHeli: the wreck of an attack helicopter that a mission level places: it stands until
// destroyed.
#pragma once

#include "world/building.h"

#include <cstdint>

class crashHeli : public building {
  public:
    static constexpr int32_t kType = 60;

    // For the archive only.
    crashHeli() = default;
    crashHeli(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 2;
    static const stateHandler kStates[kStateCount];
};
