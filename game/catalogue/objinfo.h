// objectInfo: the static record of one object type, and the catalogue table of the 169 records
// indexed by OBJ_TYPE. Declared here as far as the shell uses it; its code comes with the
// catalogue.
#pragma once

#include "catalogue/objsize.h"

#include <cstdint>

class objectInfo {
  public:
    virtual ~objectInfo();
    virtual uint8_t getTechLevel();
    // 0 N/A, 1 Air, 2 Ground, 3 Ground Vehicle, 4 Ground Robot, 5 Sea, 6 Construction.
    virtual int32_t getUnitClassType();
    // The type's model extents, which the model cache takes from the model's box: the size, the
    // offset of the model from its position and its centre.
    void setModelExtents(const objsize& size, const objsize& offset, const objsize& centre);

    // The type's extents: x the width, y the height, z the depth.
    objsize size;
};

constexpr int kObjectTypes = 169;

// Null where a type has no record.
extern objectInfo* objectInfoTable[kObjectTypes];
