// The weather modifiers: five sets read from "weather.qed", one of them current.
#include "catalogue/weather.h"

#include "catalogue/options.h"
#include "catalogue/optionsymbols.h"
#include "shell/trace.h"

#include "oxscript.h"

#include <cmath>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

// Keeps a table of percentages per weather set and object type, fills it from a script and copies
// one set out as the current weather. Loading puts the table back to 100 and then parses over it,
// so types the file does not name stay at 100. Applying a set copies its numbers, so a later load
// does not reach the current weather through the table.
int32_t sets[kWeatherSets][kObjectTypes][2];
// Static storage starts as zeros, so this fills in the 100s during start-up; it has to stay below
// the table it writes.
[[maybe_unused]] const bool setsReady = [] {
    resetWeatherSets();
    return true;
}();
weatherModifier current[kObjectTypes];
int32_t appliedIndex = -1;

// A number token as an integer; a number that is not finite reads 0.
bool readWhole(oxCScript* script, int32_t& out) {
    if (script->readTokenType() != oxTOKEN_NUMBER)
        return false;
    // Tests the float form first, so that infinity or NaN is never read as an integer.
    out = std::isfinite(script->readFloat()) ? script->readInt() : 0;
    return true;
}

struct WeatherName {
    const char* name;
    int32_t index;
};
// Index 1 has no name here because getWeatherIndex returns it for every name not listed.
constexpr WeatherName kNames[] = {{"Stormy", 0}, {"Foggy", 2}, {"Windy", 3}, {"Cloudy", 4}};

} // namespace

void resetWeatherSets() {
    for (auto& set : sets)
        for (auto& entry : set)
            entry[0] = entry[1] = 100;
}

void resetWeather() {
    resetWeatherSets();
    for (weatherModifier& m : current)
        m = weatherModifier();
    appliedIndex = -1;
}

int32_t getAppliedWeatherIndex() {
    return appliedIndex;
}

const int32_t* getWeatherSetEntry(int32_t set, OBJ_TYPE type) {
    // Type 0 passes here although parseWeather refuses to store it, so its entry reads 100 in each
    // set.
    if (set < 0 || set >= kWeatherSets || type < 0 || type >= kObjectTypes)
        return nullptr;
    return sets[set][type];
}

const weatherModifier* getCurrentWeather(OBJ_TYPE type) {
    return type >= 0 && type < kObjectTypes ? &current[type] : nullptr;
}

int32_t objectInfo::getWeatherIndex(const char* name) {
    // The match is exact and case-sensitive: "foggy" gives 1, not 2, and so does a null name.
    if (name)
        for (const WeatherName& w : kNames)
            if (std::strcmp(name, w.name) == 0)
                return w.index;
    return 1;
}

void objectInfo::applyWeather(int32_t index) {
    // A bad index returns before anything is written, so the previous weather and its index both
    // stay.
    if (index < 0 || index >= kWeatherSets)
        return;
    appliedIndex = index;
    for (int t = 0; t < kObjectTypes; ++t) {
        current[t].first = sets[index][t][0];
        current[t].second = sets[index][t][1];
        // A percentage of 50 becomes 0.5.
        current[t].firstFraction = float(current[t].first) / 100.0f;
        current[t].secondFraction = float(current[t].second) / 100.0f;
    }
}

bool parseWeather(oxCScript* script) {
    script->setUserPtr(nullptr);
    // Each test reads the next token, so the order of the conditions is the grammar itself.
    if (script->readTokenType() != oxTOKEN_SYMBOL || script->readSymbol() != QOPT_WEATHER ||
        script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        const oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return true;
        if (token != oxTOKEN_SYMBOL)
            return false;
        const int id = script->readSymbol();
        // An unknown set symbol selects the current set itself (-1).
        int32_t set = -1;
        // The symbol's distance from the first weather symbol is the set number, so the symbol ids
        // must run in the order of the sets.
        if (id >= QOPT_WEATHER_STORMY && id <= QOPT_WEATHER_CLOUDY)
            set = id - QOPT_WEATHER_STORMY;
        else
            trace("Caution:Unknown weather type found....");
        if (script->readTokenType() != oxTOKEN_OPEN)
            return false;
        for (;;) {
            const oxTokenType entry = script->readTokenType();
            if (entry == oxTOKEN_CLOSE)
                break;
            if (entry != oxTOKEN_SYMBOL || script->readSymbol() != QOPT_TYPE_NAME ||
                script->readTokenType() != oxTOKEN_OPEN ||
                script->readTokenType() != oxTOKEN_STRING)
                return false;
            const std::string name(script->readString());
            int32_t first, second;
            if (!readWhole(script, first) || !readWhole(script, second) ||
                script->readTokenType() != oxTOKEN_CLOSE)
                return false;
            const OBJ_TYPE type = objectInfo::getObjectTypeByName(name.c_str());
            // The entry has been read up to its closing bracket by now, so skipping it leaves the
            // script at the next one.
            if (type <= 0 || type >= kObjectTypes) {
                trace("Caution:Unknown object type found....");
                continue;
            }
            if (set >= 0) {
                sets[set][type][0] = first;
                sets[set][type][1] = second;
            } else {
                current[type].first = first;
                current[type].second = second;
            }
        }
    }
}

void loadWeather() {
    // Comes before the open, so a missing file leaves 100s rather than the last game's numbers.
    resetWeatherSets();
    // Kept for the program: a script unloads the symbols when it goes, and the option symbols
    // stay loaded after the read.
    static oxCScript script;
    if (!script.openRead("weather.qed", false))
        return;
    // parseWeather compares symbol ids, so the symbols must be loaded first.
    options::loadOptionSymbols();
    parseWeather(&script);
    script.close();
}
