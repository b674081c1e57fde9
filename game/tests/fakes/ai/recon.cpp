// Fake of the computer players' map survey (ai/recon.h) until it lands: journaled.
#include "ai/recon.h"

#include "tests/support/journal.h"
#include "world/objpos.h"

#include <string>

#include "oxlockstep.h"

void aiReconManager::evaluateMap() {
    jxtest::note("aiReconManager::evaluateMap");
}

void aiReconManager::addRadarSite(uint32_t handle, const objpos& at) {
    jxtest::note("aiReconManager::addRadarSite " + std::to_string(handle) + " " +
                 std::to_string(int(at.x)) + "," + std::to_string(int(at.z)));
}
