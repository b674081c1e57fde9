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

// A maker is handed only the owner, so the type id is fixed as a template argument and each id
// gets a function of its own.
template <int32_t Type> aiBoltOnManager* make(aiBoltOnManagerManager* owner) {
    return new testManager(owner, Type);
}

} // namespace

void testManager::serialize(poCArchive& archive, bool loading) {
    // The base part is written or read only when serializeBase answers true. The hook and the
    // territory are not archived, so a test must set them again on a loaded manager.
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
    // The note comes before the hook, so whatever the hook journals follows the run that caused
    // it. Without a hook the run is only journaled.
    note("testManager::process " + std::to_string(typeId) + " " + std::to_string(key));
    if (onRun)
        onRun(*this, p);
}

namespace {

// The test manager's maker for each type id it may stand in for.
aiBoltOnManagerManager::maker testMakerOf(int32_t type) {
    // Template arguments must be constants, so a type id known only at run time has to be mapped
    // case by case. An id not listed gives null, which both callers take as leave this id alone; a
    // new manager type needs a case here.
    switch (type) {
    case aiBoltOnManager::kBuilding:
        return make<aiBoltOnManager::kBuilding>;
    case aiBoltOnManager::kTerritoryDefence:
        return make<aiBoltOnManager::kTerritoryDefence>;
    case aiBoltOnManager::kTerritoryDefenceSpawner:
        return make<aiBoltOnManager::kTerritoryDefenceSpawner>;
    case aiBoltOnManager::kTerritoryAttack:
        return make<aiBoltOnManager::kTerritoryAttack>;
    case aiBoltOnManager::kTerritoryStartup:
        return make<aiBoltOnManager::kTerritoryStartup>;
    case aiBoltOnManager::kObjTypeAttack:
        return make<aiBoltOnManager::kObjTypeAttack>;
    case aiBoltOnManager::kTerritoryRaid:
        return make<aiBoltOnManager::kTerritoryRaid>;
    case aiBoltOnManager::kRecon:
        return make<aiBoltOnManager::kRecon>;
    case aiBoltOnManager::kTransport:
        return make<aiBoltOnManager::kTransport>;
    case aiBoltOnManager::kSkirmish:
        return make<aiBoltOnManager::kSkirmish>;
    default:
        return nullptr;
    }
}

} // namespace

void useTestManagers() {
    // The range includes kSkirmish itself. An id is filled only when a test maker exists for it
    // and no maker is registered yet, so the game's classes stay in place.
    for (int32_t type = 0; type <= aiBoltOnManager::kSkirmish; ++type)
        if (aiBoltOnManagerManager::maker stand = testMakerOf(type);
            stand && !aiBoltOnManagerManager::makerOf(type))
            aiBoltOnManagerManager::replaceMaker(type, stand);
}

testManagersFor::testManagersFor(std::initializer_list<int32_t> types) {
    for (int32_t type : types)
        if (aiBoltOnManagerManager::maker stand = testMakerOf(type))
            replaced.emplace_back(type, aiBoltOnManagerManager::replaceMaker(type, stand));
}

testManagersFor::~testManagersFor() {
    // Last first: a type given twice gets its game class back.
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
        aiBoltOnManagerManager::replaceMaker(it->first, it->second);
}

} // namespace jxtest
