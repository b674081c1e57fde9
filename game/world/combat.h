// combat: the fighting component of an armed command object, a persistent object its owner
// points to. Declared here as far as the order queue and the world's queries use it; its code comes
// with combat.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class combat : public poCPersistence {
  public:
    ~combat() override;
    void serialize(poCArchive& archive, bool loading) override;
    // Adds aggression bits (the order queue adds 1 when an attack order is replaced).
    void addAggression(int32_t bits);
    // The projectile type the component fires, 0 for none.
    virtual int32_t getWeaponType() = 0;
};
