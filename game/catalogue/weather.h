// The weather sets of the object types: five sets of two percentages per type, read from
// "weather.qed" at every game start (loadWeather, declared with the tuning object in
// catalogue/options.h); the level's weather makes one current (objectInfo::applyWeather, by the
// index objectInfo::getWeatherIndex gives the level's weather name). No game rule reads the
// current set yet.
#pragma once

#include "catalogue/objinfo.h"

class oxCScript;

constexpr int kWeatherSets = 5;

struct weatherModifier {
    int32_t first = 100;
    int32_t second = 100;
    float firstFraction = 1.0f;
    float secondFraction = 1.0f;
};

// Reads the open weather file into the sets; false when it breaks the grammar (what was stored
// before the break stays).
bool parseWeather(oxCScript* script);
// Every percentage of every set back to 100.
void resetWeatherSets();
// The sets and the current set back to 100, and no set applied: a new program's state.
void resetWeather();
// The set last made current, -1 before any.
int32_t getAppliedWeatherIndex();
// The two percentages of a type in a set; null outside 0..4 / 0..168.
const int32_t* getWeatherSetEntry(int32_t set, OBJ_TYPE type);
// The current set's entry of a type; null outside 0..168.
const weatherModifier* getCurrentWeather(OBJ_TYPE type);
