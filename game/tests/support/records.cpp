// A plain command-object record put into the catalogue table.
#include "tests/support/records.h"

#include "catalogue/objinfo.h"

namespace jxtest {

comInfo& placeRecord(OBJ_TYPE type, uint8_t techLevel) {
    const comInfo part(0.0f, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0, techLevel, false, 0, -1);
    auto* record = new timebombInfo(objectInfo(), part);
    delete objectInfoTable[type];
    objectInfoTable[type] = record;
    return *record;
}

} // namespace jxtest
