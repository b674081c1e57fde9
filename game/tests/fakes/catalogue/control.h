// Control of the catalogue's fakes until the catalogue lands: every type has a record whose tech
// level a test sets (1 by default), and the model extents written into the records are kept.
#pragma once

#include "catalogue/objinfo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fakes::catalogue {

struct Extents {
    bool written = false;
    objsize size, offset, centre;
};

struct State {
    uint8_t techLevel[kObjectTypes];
    Extents extents[kObjectTypes];
    // The type names getObjectTypeByName knows (anything else is 0), the weather names
    // getWeatherIndex knows (their index; anything else 0), and the weather last applied.
    std::vector<std::pair<std::string, int32_t>> typeNames;
    std::vector<std::string> weatherNames;
    int32_t appliedWeather = -1;
    State() {
        for (uint8_t& t : techLevel)
            t = 1;
    }
};

State& state();
void reset();

} // namespace fakes::catalogue
