// Fake of the catalogue records (catalogue/objinfo.h) until the catalogue lands: one record per
// type, its tech level and model extents in the control state.
#include "catalogue/objinfo.h"

#include "tests/fakes/catalogue/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

namespace {

objectInfo records[kObjectTypes];

int typeOf(const objectInfo* record) {
    return int(record - records);
}

} // namespace

objectInfo* objectInfoTable[kObjectTypes];

objectInfo::~objectInfo() = default;

uint8_t objectInfo::getTechLevel() {
    return fakes::catalogue::state().techLevel[typeOf(this)];
}

int32_t objectInfo::getUnitClassType() {
    return fakes::catalogue::state().unitClass[typeOf(this)];
}

void objectInfo::setModelExtents(const objsize& size, const objsize& offset,
                                 const objsize& centre) {
    fakes::catalogue::Extents& e = fakes::catalogue::state().extents[typeOf(this)];
    e.written = true;
    e.size = size;
    e.offset = offset;
    e.centre = centre;
}

namespace fakes::catalogue {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
    for (int i = 0; i < kObjectTypes; ++i)
        objectInfoTable[i] = &records[i];
}

namespace {
jxtest::Reset registered("fakes::catalogue", reset);
} // namespace

} // namespace fakes::catalogue
