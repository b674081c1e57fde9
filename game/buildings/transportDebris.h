// trDebris: the wreck of a transport helicopter that a mission level places: it stands until
// destroyed.
#pragma once

#include "world/building.h"

#include <cstdint>

class trDebris : public building {
  public:
    static constexpr int32_t kType = 61;

    // For the archive only.
    trDebris() = default;
    trDebris(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 2;
    static const stateHandler kStates[kStateCount];
};
