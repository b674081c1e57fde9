// A test-only bolt-on manager for the type ids whose manager classes come later, or in place of the
// game's classes for the manager framework's tests: a test program that registers it
// (useTestManagers, testManagersFor) sees addBoltOn make one for those ids. Its runs and parameters
// go to the journal; what a run does and the territory it answers are the test's.
#pragma once

#include "ai/aimanagers.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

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

// Registers the test manager for every id addBoltOn knows that no class of the game makes yet.
void useTestManagers();

// While it lives, the test manager stands in for the game's class of each type id given (the
// manager framework's tests, which journal what the managers are asked); the game's classes come
// back at its end.
class testManagersFor {
  public:
    explicit testManagersFor(std::initializer_list<int32_t> types);
    ~testManagersFor();
    testManagersFor(const testManagersFor&) = delete;
    testManagersFor& operator=(const testManagersFor&) = delete;

  private:
    std::vector<std::pair<int32_t, aiBoltOnManagerManager::maker>> replaced;
};

} // namespace jxtest
