// The weather sets of the object types: five sets of two percentages per type, read from
// "weather.qed" at every game start; the level's weather makes one current. The operations are
// objectInfo's (catalogue/objinfo.h: getWeatherIndex, applyWeather); their code comes with the
// weather tables.
#pragma once

#include "catalogue/objinfo.h"

constexpr int kWeatherSets = 5;
