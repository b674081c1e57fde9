// obj_index_list: the object handles, through which world objects refer to each other. Declared
// here as far as the shell uses it; its code comes with the world objects.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;

class obj_index_list : public poCPersistence {
  public:
    // The object of a live handle; null for 0 or a stale handle.
    static commandObj* getObject(int32_t handle);
};
