// bunker: a garrison of four robots who fight from inside; it belongs to whoever occupies it.
#pragma once

#include "world/cargobuilding.h"

#include <cstdint>

class bunker : public cargoBuilding {
  public:
    static constexpr int32_t kType = 46;

    // For the archive only.
    bunker() = default;
    bunker(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    void restoreAfterLoad() override {}

    static constexpr int kStateCount = 5;
    static const stateHandler kStates[kStateCount];
};
