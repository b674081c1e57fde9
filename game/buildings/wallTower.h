// wallTower: the post a wall line runs between. It blocks its cell and can be rebuilt in place
// into another building.
#pragma once

#include "world/building.h"

#include <cstdint>

class wallTower : public building {
  public:
    static constexpr int32_t kType = 39;

    // For the archive only.
    wallTower() = default;
    wallTower(const objpos& at, player* newOwner);
    // Not when the archive deletes it: the buildings around mark their cells again.
    ~wallTower() override;

    void serialize(poCArchive& archive, bool loading) override;
    // The node set-up again.
    void restoreAfterLoad() override;
    int update() override;
    // The command object's panel: no building orders.
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    // Rebuilding in place: the ordered building stands where the tower stood, which is killed.
    void processManufacture() override;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
