// Control of the catalogue's fakes (the tuning object and the weather) until they land: calls go
// to the journal; the weather names getWeatherIndex knows (their index; anything else 1, as the
// table's "any other name") and the weather last applied.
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
