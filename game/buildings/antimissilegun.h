// The anti-missile gun's projectile. Declared here as far as the shots make it; its code comes
// with the buildings.
#pragma once

#include "world/shot.h"

#include <cstdint>

class commandObj;

// Shot type 137.
class antimissilegunBullet : public genericBullet {
  public:
    antimissilegunBullet(commandObj* shooter, int32_t type, int32_t weapon);
    antimissilegunBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
};
