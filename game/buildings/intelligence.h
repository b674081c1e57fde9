// intelligence: a mission structure that holds two robots not hostile to its owner.
#pragma once

#include "world/cargobuilding.h"

#include <cstdint>

class intelligence : public cargoBuilding {
  public:
    static constexpr int32_t kType = 65;

    // For the archive only.
    intelligence() = default;
    intelligence(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    // A robot whose owner is not an enemy of the structure's owner.
    bool canCarry(game_object* object) override;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};
