// Control of the catalogue's fakes until the catalogue lands: every type has a record whose tech
// level and unit class a test sets (1 and 0 by default), and the model extents written into the
// records are kept.
#pragma once

#include "catalogue/objinfo.h"

#include <cstdint>

namespace fakes::catalogue {

struct Extents {
    bool written = false;
    objsize size, offset, centre;
};

struct State {
    uint8_t techLevel[kObjectTypes];
    Extents extents[kObjectTypes];
    // What getUnitClassType answers per type (0 by default).
    int32_t unitClass[kObjectTypes] = {};
    State() {
        for (uint8_t& t : techLevel)
            t = 1;
    }
};

State& state();
void reset();

} // namespace fakes::catalogue
