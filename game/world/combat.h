// combat: the fighting component of an armed command object, a persistent object its owner
// points to. Declared here as far as the order queue uses it; its code comes with combat.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class combat : public poCPersistence {
  public:
    ~combat() override;
    void serialize(poCArchive& archive, bool loading) override;
    // Adds aggression bits (the order queue adds 1 when an attack order is replaced).
    void addAggression(int32_t bits);
};
