// Control of the catalogue's weather fakes until the weather tables land: the weather names
// getWeatherIndex knows (their index; anything else 1, as the table's "any other name") and the
// weather last applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fakes::catalogue {

struct State {
    std::vector<std::string> weatherNames = {"Stormy", "", "Foggy", "Windy", "Cloudy"};
    int32_t appliedWeather = -1;
};

State& state();
void reset();

} // namespace fakes::catalogue
