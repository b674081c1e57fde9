// The shock vehicle's projectile. Declared here as far as the shots make it; its code comes
// with the units.
#pragma once

#include "world/shot.h"

#include <cstdint>

class commandObj;

// Shot type 115: ends in a shock wave.
class shockvBullet : public genericBullet {
  public:
    shockvBullet(commandObj* shooter, int32_t type, int32_t weapon);
    shockvBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
};
