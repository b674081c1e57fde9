/*
 * Prepares each heap record before adding it, so the list never receives one without its level
 * file.
 */
#include "tests/support/levelrecords.h"

#include "shell/jx.h"
#include "shell/levellist.h"

#include "oxlockstep.h"

namespace jxtest {

levelData& addLevel(const char* fileName) {
    auto* record = new levelData();
    record->prepare(fileName);
    theJx.levels.add(record);
    return *record;
}

} // namespace jxtest
