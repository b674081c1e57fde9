// Fake of the computer players' recon manager (ai/recon.h) until it lands: journaled.
#include "ai/recon.h"

#include "tests/support/journal.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <string>

#include "oxlockstep.h"

void aiReconManager::evaluateMap() {
    jxtest::note("aiReconManager::evaluateMap");
}

void aiReconManager::recordUnitLost(sob* unit) {
    jxtest::note("aiReconManager::recordUnitLost " + std::to_string(unit->handleRecord.handle));
}

void aiReconManager::scanAround(sob* unit) {
    jxtest::note("aiReconManager::scanAround " + std::to_string(unit->handleRecord.handle));
}

void aiReconManager::addRadarSite(uint32_t handle, const objpos& at) {
    jxtest::note("aiReconManager::addRadarSite " + std::to_string(handle) + " " +
                 std::to_string(int(at.x)) + "," + std::to_string(int(at.z)));
}
