// mine2: the second kind of mine: a plain building that keeps a countdown nothing uses.
#pragma once

#include "world/building.h"

#include <cstdint>

class mine2 : public building {
  public:
    static constexpr int32_t kType = 58;

    // For the archive only.
    mine2() = default;
    mine2(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;

    // Saved; nothing reads it.
    int32_t countdown = 0;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
