// The test-only bolt-on manager and its registration.
#include "tests/support/testmanagers.h"

#include "tests/support/journal.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <string>

#include "oxlockstep.h"

namespace jxtest {

namespace {

poNDynCreate::factory<testManager> factory("jxtest::testManager");

template <int32_t Type> aiBoltOnManager* make(aiBoltOnManagerManager* owner) {
    return new testManager(owner, Type);
}

} // namespace

void testManager::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        aiBoltOnManager::serialize(archive, loading);
}

void testManager::restartTimer() {
    startTimer(typeId == kSkirmish ? 4369 : 1000);
}

void testManager::setParameter(int32_t index, int32_t value) {
    note("testManager::setParameter " + std::to_string(typeId) + " " + std::to_string(index) + " " +
         std::to_string(value));
}

void testManager::process(player* p) {
    note("testManager::process " + std::to_string(typeId) + " " + std::to_string(key));
    if (onRun)
        onRun(*this, p);
}

void useTestManagers() {
    static const bool registered = [] {
        static const aiBoltOnManagerManager::registration all[] = {
            {aiBoltOnManager::kBuilding, make<aiBoltOnManager::kBuilding>},
            {aiBoltOnManager::kTerritoryDefence, make<aiBoltOnManager::kTerritoryDefence>},
            {aiBoltOnManager::kTerritoryDefenceSpawner,
             make<aiBoltOnManager::kTerritoryDefenceSpawner>},
            {aiBoltOnManager::kTerritoryAttack, make<aiBoltOnManager::kTerritoryAttack>},
            {aiBoltOnManager::kTerritoryStartup, make<aiBoltOnManager::kTerritoryStartup>},
            {aiBoltOnManager::kObjTypeAttack, make<aiBoltOnManager::kObjTypeAttack>},
            {aiBoltOnManager::kTerritoryRaid, make<aiBoltOnManager::kTerritoryRaid>},
            {aiBoltOnManager::kSkirmish, make<aiBoltOnManager::kSkirmish>},
        };
        return sizeof all > 0;
    }();
    (void)registered;
}

} // namespace jxtest
