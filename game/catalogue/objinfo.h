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
    // The type's model extents, which the model cache takes from the model's box: the size, the
    // offset of the model from its position and its centre.
    void setModelExtents(const objsize& size, const objsize& offset, const objsize& centre);

    // The OBJ_TYPE of a name: the 169 type names compared exactly, then the legacy aliases;
    // 0 for an unknown name.
    static int32_t getObjectTypeByName(const char* name);
    // The weather set (0..4) of a weather name; a name that names none gives 0.
    static int32_t getWeatherIndex(const char* name);
    // Makes the weather set current (indices 0..4).
    static void applyWeather(int32_t index);
    // The type's extents: x the width, y the height, z the depth.
    objsize size;
};

constexpr int kObjectTypes = 169;

// Null where a type has no record.
extern objectInfo* objectInfoTable[kObjectTypes];
