// SpyVirus: the infection a spy leaves in a building: it counts its seconds down and then cures
// the building. Declared here as far as the buildings use it; its code comes with the units.
#pragma once

#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class oxCNode;

class SpyVirus : public poCPersistence {
  public:
    // For loading only.
    SpyVirus();
    // A virus that lasts the seconds in the object of the handle.
    SpyVirus(int seconds, int32_t handle);
    ~SpyVirus() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The model and the position the virus is shown with.
    oxCNode* model = nullptr;
    objpos position;
    int32_t handle = 0;
};
