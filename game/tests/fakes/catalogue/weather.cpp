// Fake of the weather sets (catalogue/weather.h) until the weather tables land: the names and the
// applied set are the control state's.
#include "catalogue/weather.h"

#include "tests/fakes/catalogue/control.h"

#include "oxlockstep.h"

int32_t objectInfo::getWeatherIndex(const char* name) {
    const auto& names = fakes::catalogue::state().weatherNames;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty() && names[i] == name)
            return int32_t(i);
    }
    return 1;
}

void objectInfo::applyWeather(int32_t index) {
    fakes::catalogue::state().appliedWeather = index;
}

namespace fakes::catalogue {

State& state() {
    static State s;
    return s;
}

} // namespace fakes::catalogue
