// forcegenerator: keeps an energy shield over its surroundings that its owner switches on and
// off.
#pragma once

#include "world/building.h"

#include <cstdint>

class forcegenerator : public building {
  public:
    static constexpr int32_t kType = 49;
    static constexpr float kShieldRadius = 20.0f;
    static constexpr float kShieldStrength = 5000.0f;

    // For the archive only.
    forcegenerator() = default;
    forcegenerator(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    // The shield order toggles the shield (when there is one); others go to the building.
    int executeOrder() override;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
