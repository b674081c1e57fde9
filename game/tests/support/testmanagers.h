// A test-only bolt-on manager for the type ids whose manager classes come later (the building,
// territory, object-type attack, transport and skirmish managers): a test program that
// registers it (useTestManagers) sees addBoltOn make one for those ids. Its runs and parameters go
// to the journal; what a run does and the territory it answers are the test's.
#pragma once

#include "ai/aimanagers.h"

#include <functional>

namespace jxtest {

class testManager : public aiBoltOnManager {
  public:
    // For the archive's factory only.
    testManager() = default;
    testManager(aiBoltOnManagerManager* owner, int32_t type) : aiBoltOnManager(owner, type) {}
    void serialize(poCArchive& archive, bool loading) override;

    const char* getName() const override { return "Test Manager"; }
    // The class default: 4369 ms for the skirmish manager's id, else 1000 ms.
    void restartTimer() override;
    // Journaled "testManager::setParameter <type> <index> <value>".
    void setParameter(int32_t index, int32_t value) override;
    territory* getTerritory() override { return land; }
    void setTerritory(territory* t) override { land = t; }
    // Journaled "testManager::process <type> <key>", then the test's run.
    void process(player* p) override;

    std::function<void(testManager&, player*)> onRun;
    territory* land = nullptr;
};

// Registers the test manager for every id addBoltOn knows whose class has not landed (once per
// program).
void useTestManagers();

} // namespace jxtest
