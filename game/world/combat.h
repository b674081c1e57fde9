// combat: the fighting component of an armed command object, a persistent object its owner
// points to. Declared here as far as the world's queries use it; its code comes with combat.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class combat : public poCPersistence {
  public:
    ~combat() override = default;
    // The projectile type the component fires, 0 for none.
    virtual int32_t getWeaponType() = 0;
};
