// airhanger: the air hangar, which makes helicopters and planes for its owner; its doors take 2.5 s
// to move.
#pragma once

#include "world/building.h"

#include <cstdint>

class airhanger : public building {
  public:
    static constexpr int32_t kType = 34;

    // For the archive only.
    airhanger() = default;
    airhanger(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    // The door set-up.
    void restoreAfterLoad() override;
    int update() override;
    // Its slot in the command centre's table.
    int getCentreSlot() override { return 3; }
    // Starting work tells the owner's computer player that the factory is available.
    void applyPendingState() override;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
