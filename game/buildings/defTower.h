// defTower: a defence tower, a garrison of six robots; it clears its footprint when it goes and
// the wall pieces beside it mark theirs again.
#pragma once

#include "world/cargobuilding.h"

#include <cstdint>

class defTower : public cargoBuilding {
  public:
    static constexpr int32_t kType = 40;

    // For the archive only.
    defTower() = default;
    defTower(const objpos& at, player* newOwner);
    ~defTower() override;

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    void restoreAfterLoad() override;

    static constexpr int kStateCount = 5;
    static const stateHandler kStates[kStateCount];
};
