// commandObjTimer: the work meter of a command object (manufacture, construction, selling,
// upgrade, repair, research). Declared here as far as the order queue's estimates use it; its
// code comes with the command objects.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObjTimer : public poCPersistence {
  public:
    // A timer of no object for estimates: the kind of job and its product type.
    commandObjTimer(int kind, int productType);
    ~commandObjTimer() override;
    void serialize(poCArchive& archive, bool loading) override;
    // The whole job's milliseconds.
    uint32_t getDuration(bool damageAdjusted);
    // The milliseconds left of the running job.
    uint32_t getRemaining();

    int32_t kind = 9;
    int32_t productType = 0;
};
