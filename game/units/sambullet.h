// The guided surface-to-air missile. Declared here as far as the shots make it; its code comes
// with the units.
#pragma once

#include "world/shot.h"

#include <cstdint>

class commandObj;

// Shot types 129 and 132: a missile of type 132 on a curved flight path of its own.
class samBullet : public genericBullet {
  public:
    samBullet(commandObj* shooter, int32_t weapon);
    samBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
    void createFlightPath() override;
};
