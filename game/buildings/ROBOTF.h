// robotf: the robot factory, which makes robots for its owner; its door leaves swing -90 degrees.
#pragma once

#include "world/building.h"

#include <cstdint>

class robotf : public building {
  public:
    static constexpr int32_t kType = 35;

    // For the archive only.
    robotf() = default;
    robotf(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    // The door set-up.
    void restoreAfterLoad() override;
    int update() override;
    // Its slot in the command centre's table.
    int getCentreSlot() override { return 1; }
    // Starting work tells the owner's computer player that the factory is available.
    void applyPendingState() override;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
