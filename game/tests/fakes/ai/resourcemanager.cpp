// Fake of the computer players' resource manager (ai/resourcemanager.h) until it lands.
#include "ai/resourcemanager.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void aiResourceManager::cancelBuildRequest(int32_t table, int32_t request) {
    jxtest::note("aiResourceManager::cancelBuildRequest " + std::to_string(table) + " " +
                 std::to_string(request));
}
