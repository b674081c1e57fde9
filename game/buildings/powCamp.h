// powCamp: a prisoner-of-war camp of the mission levels: it stands until destroyed.
#pragma once

#include "world/building.h"

#include <cstdint>

class powCamp : public building {
  public:
    static constexpr int32_t kType = 63;

    // For the archive only.
    powCamp() = default;
    powCamp(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    static constexpr int kStateCount = 2;
    static const stateHandler kStates[kStateCount];
};
