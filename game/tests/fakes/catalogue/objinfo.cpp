// Fake of the catalogue records (catalogue/objinfo.h) until the catalogue lands: one record per
// type, its tech level and model extents in the control state.
#include "catalogue/objinfo.h"

#include "tests/fakes/catalogue/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

namespace {

objectInfo records[kObjectTypes];

// Recovers the type from the record's place in the array: &records[3] gives 3. It is valid only
// for elements of records, so a separately made objectInfo must not reach the methods that use it.
int typeOf(const objectInfo* record) {
    return int(record - records);
}

} // namespace

objectInfo* objectInfoTable[kObjectTypes];

objectInfo::~objectInfo() = default;

uint8_t objectInfo::getTechLevel() {
    return fakes::catalogue::state().techLevel[typeOf(this)];
}

void objectInfo::setModelExtents(const objsize& size, const objsize& offset,
                                 const objsize& centre) {
    // The extents go to the control state, not into the record. The written flag lets a test tell
    // a call with zero sizes from no call at all.
    fakes::catalogue::Extents& e = fakes::catalogue::state().extents[typeOf(this)];
    e.written = true;
    e.size = size;
    e.offset = offset;
    e.centre = centre;
}

int32_t objectInfo::getObjectTypeByName(const char* name) {
    for (const auto& [known, type] : fakes::catalogue::state().typeNames) {
        if (known == name)
            return type;
    }
    return 0;
}

int32_t objectInfo::getWeatherIndex(const char* name) {
    const auto& names = fakes::catalogue::state().weatherNames;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return int32_t(i);
    }
    return 0;
}

void objectInfo::applyWeather(int32_t index) {
    fakes::catalogue::state().appliedWeather = index;
}

namespace fakes::catalogue {

// Built on first use, so static initialisers in other files can call it whatever their order.
State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
    // Points each entry back at its own record, undoing any replacement by a test. The contents of
    // the records themselves are not reset.
    for (int i = 0; i < kObjectTypes; ++i)
        objectInfoTable[i] = &records[i];
}

namespace {
jxtest::Reset registered("fakes::catalogue", reset);
} // namespace

} // namespace fakes::catalogue
