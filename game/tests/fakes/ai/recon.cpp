// Fake of the recon manager (ai/recon.h) until Computer player AI III lands: whether players have
// one, its sightings and its territory priority are the test's; calls are journaled. The control
// state of the AI's fakes lives here.
#include "ai/recon.h"

#include "ai/aimanagers.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/objpos.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

// Replaces the recon manager with one shared object that players get only while State's
// reconManager flag is set. Notifications go to the journal, and the sightings and the territory
// priority come from State, whatever area or flag is asked about. State itself is defined here and
// is put back to its defaults by the registered reset.
aiReconManager* aiBoltOnManagerManager::getReconManager() {
    static aiReconManager shared;
    return fakes::ai::state().reconManager ? &shared : nullptr;
}

void aiReconManager::evaluateMap() {
    jxtest::note("aiReconManager::evaluateMap");
}

// The unit must not be null, since its handle is read without a check.
void aiReconManager::recordUnitLost(sob* unit) {
    jxtest::note("aiReconManager::recordUnitLost " + std::to_string(unit->handleRecord.handle));
}

void aiReconManager::scanAround(sob* unit) {
    jxtest::note("aiReconManager::scanAround " + std::to_string(unit->handleRecord.handle));
}

// Coordinates are cut towards zero to whole numbers, unlike the %g entries: 12.9 and -3.7 are
// written as "12,-3".
void aiReconManager::addRadarSite(uint32_t handle, const objpos& at) {
    jxtest::note("aiReconManager::addRadarSite " + std::to_string(handle) + " " +
                 std::to_string(int(at.x)) + "," + std::to_string(int(at.z)));
}

void aiReconManager::radarBuilt(uint32_t handle, const objpos& at) {
    jxtest::note("aiReconManager::radarBuilt " + std::to_string(handle) + " " +
                 std::to_string(int(at.x)) + "," + std::to_string(int(at.z)));
}

void aiReconManager::radarDestroyed(uint32_t handle) {
    jxtest::note("aiReconManager::radarDestroyed " + std::to_string(handle));
}

// Centre, radius and the two switches are only journaled; they filter nothing, so all sightings in
// State come back.
oxCList<reconDataStruct*>& aiReconManager::findSightings(const objpos& centre, float radius,
                                                         bool withBuildings, bool withNeutral) {
    char text[128];
    std::snprintf(text, sizeof text, "aiReconManager::findSightings %g %g %g %d %d",
                  double(centre.x), double(centre.z), double(radius), int(withBuildings),
                  int(withNeutral));
    jxtest::note(text);
    static oxCList<reconDataStruct*> answer;
    // The list is static and still holds the last call's answer, which would be repeated without
    // this. For the same reason a caller's reference shows new contents after the next call.
    answer.count = 0;
    // Binding by reference matters: the list stores addresses of the elements in State, which hold
    // only until the test changes that container or reset() runs.
    for (reconDataStruct& s : fakes::ai::state().sightings)
        answer.add(&s);
    return answer;
}

// A null flag is allowed and journaled as 0.
int32_t aiReconManager::getBestTerritoryPriority(terrFlag* flag) {
    jxtest::note("aiReconManager::getBestTerritoryPriority " +
                 std::to_string(flag ? flag->handleRecord.handle : 0));
    return fakes::ai::state().bestTerritoryPriority;
}

namespace fakes::ai {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::ai", reset);
} // namespace

} // namespace fakes::ai
