// The territory attack and start-up managers: which flags they ask to capture, the start-up
// manager's early and late phases by the player's share, their periods and their archive forms.
#include "ai/territorymanagers.h"

#include "ai/tests/aiworld.h"
#include "world/tflag.h"

#include "poArchive.h"

#include <string>
#include <vector>

namespace {

using aitest::kCommandCentre;
using aitest::unit;

class territoryManagers : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        resources = giveAi(red);
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
    }
    // A level of columns x rows territories owned as the letters say in table order (column by
    // column; R red, B blue, anything else the neutral player), red's AI made anew for it.
    void level(int columns, int rows, const char* owners) {
        resetTerritories();
        territory::layoutGrid(oxCBox2d(0, 0, float(aitest::kSide), float(aitest::kSide)), columns,
                              rows);
        // As a level's load makes them: the shared iterators and the neighbours.
        terrIterator::createAll();
        territory::buildJoinedLists();
        territory::linkNeighbours();
        territory::linkAdjacentGroups();
        freshAi();
        for (int i = 0; i < columns * rows; ++i)
            territories[i]->setOwner(owners[i] == 'R'   ? red
                                     : owners[i] == 'B' ? blue
                                                        : neutral,
                                     false);
    }
    void level(int n, int reds, int blues) {
        std::string owners(size_t(n), 'N');
        for (int i = 0; i < n; ++i)
            owners[size_t(i)] = i < reds ? 'R' : i >= n - blues ? 'B' : 'N';
        level(n, 1, owners.c_str());
    }
    // The AI a level's start gives red: its tables sized to the level's territories.
    void freshAi() {
        delete red->getActionEngine();
        red->setActionEngine(nullptr);
        delete red->getRequestManager();
        red->setRequestManager(nullptr);
        delete red->getResourceManager();
        red->setResourceManager(nullptr);
        delete red->getNullBattalion();
        red->setNullBattalion(nullptr);
        resources = giveAi(red);
    }
    // The territories whose flag red now wants to capture, in table order.
    std::vector<int> wanted() {
        std::vector<int> out;
        for (int i = 0; i < numTerritories; ++i)
            if (resources->isFlagCaptureRequested(territories[i]->homeFlag))
                out.push_back(i);
        return out;
    }
    template <class M> M* add(int32_t type) {
        auto* m = dynamic_cast<M*>(managers->addBoltOn(type, 0, 0));
        EXPECT_NE(m, nullptr);
        return m;
    }
    aiResourceManager* resources = nullptr;
    aiBoltOnManagerManager* managers = nullptr;
};

// The attack manager asks for count captures a run among the territories next to red's land and,
// enemy only, among other players' land alone; it stops at the first run of the chain that finds
// nothing. A 3 x 3 level, red in the middle.
TEST_F(territoryManagers, TheAttackManagerTakesNeighboursUpToItsCount) {
    const struct {
        const char* what;
        const char* owners;
        int32_t count;
        bool enemyOnly;
        std::vector<int> wanted;
    } cases[] = {
        {"one", "NNNNRNNNN", 1, false, {1}},
        {"three of four neighbours", "NNNNRNNNN", 3, false, {1, 3, 5}},
        {"neighbours only", "NNNNRNNNN", 6, false, {1, 3, 5, 7}},
        {"enemy land only", "NBNNRNNNB", 3, true, {1}},
        {"no enemy", "NNNNRNNNN", 3, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        level(3, 3, c.owners);
        managers->removeBoltOn(aiBoltOnManager::kTerritoryAttack);
        auto* m = add<aiTerritoryAttackManager>(aiBoltOnManager::kTerritoryAttack);
        m->setParameter(1, c.count);
        m->setParameter(2, c.enemyOnly ? 1 : 0);
        m->process(red);
        EXPECT_EQ(wanted(), c.wanted);
    }
}

TEST_F(territoryManagers, WithOneEligibleTerritoryTheAttackManagerAsksOnceARun) {
    level(4, 3, 0);
    auto* m = add<aiTerritoryAttackManager>(aiBoltOnManager::kTerritoryAttack);
    m->setParameter(1, 3);
    m->process(red);
    EXPECT_EQ(wanted(), std::vector<int>{3});
    EXPECT_EQ(resources->getCapturesWanted(), 1);
}

// The command centre's nearest flag comes first among the neighbours.
TEST_F(territoryManagers, TheNearestFlagToTheCommandCentreIsTakenFirst) {
    level(3, 3, "NNNNRNNNN");
    unit* centre = make(red, kCommandCentre, territories[7]->homeFlag->position);
    red->setCommandCentreHandle(centre->handleRecord.handle);
    auto* m = add<aiTerritoryAttackManager>(aiBoltOnManager::kTerritoryAttack);
    m->process(red);
    EXPECT_EQ(wanted(), std::vector<int>{7});
}

// The period parameter changes the next period only; a run sets it.
TEST_F(territoryManagers, APeriodParameterTakesEffectAtTheNextRun) {
    level(4, 1, 0);
    auto* attack = add<aiTerritoryAttackManager>(aiBoltOnManager::kTerritoryAttack);
    attack->setParameter(0, 4);
    EXPECT_EQ(attack->timer.getPeriod(), 1000);
    attack->process(red);
    EXPECT_EQ(attack->timer.getPeriod(), 4000);
    attack->setParameter(0, -1);
    attack->process(red);
    EXPECT_EQ(attack->timer.getPeriod(), 1000);
}

// The share of owned plus wanted territories against the threshold: below it a capture pass
// follows; an odd total counts the threshold itself as below.
TEST_F(territoryManagers, TheStartupManagerGrabsLandUntilItsShareIsReached) {
    const struct {
        const char* what;
        int territories;
        int32_t threshold;
        int owned;
        int extraWanted; // captures already wanted beyond the owned land
        size_t asked;
    } cases[] = {
        {"7 territories, 3 owned: 42 %", 7, 50, 3, 0, 1},
        {"7 territories, 4 owned: 57 %", 7, 50, 4, 0, 0},
        {"8 territories, 4 owned: 50 %", 8, 50, 4, 0, 0},
        {"8 territories, 3 owned: 37 %", 8, 50, 3, 0, 1},
        {"8 territories, 3 owned, 1 wanted: 50 %", 8, 50, 3, 1, 0},
        {"7 territories, 2 owned, 1 wanted: 42 %", 7, 50, 2, 1, 1},
        {"5 territories, 2 owned, threshold 40: odd, the threshold is below", 5, 40, 2, 0, 1},
        {"4 territories, 2 owned, threshold 50: even, the threshold is reached", 4, 50, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        level(c.territories, c.owned, 0);
        for (int i = 0; i < c.extraWanted; ++i)
            resources->requestCaptureFlag(territories[c.territories - 1 - i]->homeFlag, -2);
        const size_t before = wanted().size();
        managers->removeBoltOn(aiBoltOnManager::kTerritoryStartup);
        auto* m = add<aiTerritoryStartupManager>(aiBoltOnManager::kTerritoryStartup);
        m->setParameter(0, c.threshold);
        m->process(red);
        EXPECT_EQ(wanted().size() - before, c.asked);
        EXPECT_FALSE(m->lateArmed);
    }
}

// A capture pass: a neutral neighbour first, then the first neutral territory, then another
// player's.
TEST_F(territoryManagers, ACapturePassFallsBackFromNeighboursToAnyNeutralToEnemyLand) {
    const struct {
        const char* what;
        const char* owners;
        int expected;
    } cases[] = {
        {"a neutral neighbour", "RNBBBBBB", 1},
        {"no neutral neighbour: the first neutral one", "RBBNNNNN", 3},
        {"nothing neutral: another player's", "RBBBBBBB", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        level(8, 1, c.owners);
        managers->removeBoltOn(aiBoltOnManager::kTerritoryStartup);
        auto* m = add<aiTerritoryStartupManager>(aiBoltOnManager::kTerritoryStartup);
        m->setParameter(0, 90);
        m->process(red);
        EXPECT_EQ(wanted(), std::vector<int>{c.expected});
    }
}

// Late phase (lateCount 2, gap 10 s): the first late run starts the countdown, its first expiry
// only arms the manager, the next one runs two passes; with lateCount 0 nothing is asked and the
// periodic timer keeps its period.
TEST_F(territoryManagers, TheLatePhaseArmsAtItsFirstExpiryThenPassesEveryGap) {
    level(8, 4, 0);
    // With a command centre every chain narrows, which leaves out the flags already wanted.
    unit* centre = make(red, kCommandCentre, territories[0]->homeFlag->position);
    red->setCommandCentreHandle(centre->handleRecord.handle);
    auto* m = add<aiTerritoryStartupManager>(aiBoltOnManager::kTerritoryStartup);
    m->setParameter(0, 50);
    m->setParameter(1, 2);
    m->setParameter(2, 10);
    m->setParameter(3, 3);
    std::vector<std::pair<int64_t, size_t>> asks;
    size_t seen = 0;
    while (gameClock.getTime() < 30000) {
        gameClock.update(false);
        managers->process(red);
        if (wanted().size() != seen) {
            asks.emplace_back(gameClock.getTime(), wanted().size() - seen);
            seen = wanted().size();
        }
    }
    // The late runs leave the periodic timer alone (a run a second): the countdown starts at the
    // first run (1056 ms), expires at 11 s (armed, restarted) and at 21 s (two passes).
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_TRUE(m->lateArmed);
    EXPECT_EQ(asks[0].second, 2u);
    EXPECT_GE(asks[0].first, 21056);
    EXPECT_LT(asks[0].first, 22200);
    EXPECT_EQ(m->timer.getPeriod(), 3000);

    managers->removeBoltOn(aiBoltOnManager::kTerritoryStartup);
    auto* idle = add<aiTerritoryStartupManager>(aiBoltOnManager::kTerritoryStartup);
    idle->setParameter(3, 7);
    const int64_t period = idle->timer.getPeriod();
    idle->process(red);
    EXPECT_EQ(idle->timer.getPeriod(), period);
    EXPECT_EQ(idle->lateTimer.getDuration(), 0);
}

TEST_F(territoryManagers, WithoutATerritoryTheStartupManagerAsksNothing) {
    resetTerritories();
    auto* m = add<aiTerritoryStartupManager>(aiBoltOnManager::kTerritoryStartup);
    m->process(red);
    EXPECT_EQ(resources->getCapturesWanted(), 0);
}

// Through an archive of the player's AI and back in place: the fields and the late countdown come
// back, and a run on asks what the written managers would have asked.
TEST_F(territoryManagers, BothComeBackThroughAnArchiveAndGoOnAlike) {
    level(8, 4, 0);
    auto* startup = add<aiTerritoryStartupManager>(aiBoltOnManager::kTerritoryStartup);
    startup->setParameter(1, 1);
    startup->setParameter(2, 5);
    auto* attack = add<aiTerritoryAttackManager>(aiBoltOnManager::kTerritoryAttack);
    attack->setParameter(1, 2);
    attack->setParameter(2, 1);
    runTo(1000);
    managers->process(red);
    ASSERT_EQ(startup->lateTimer.getDuration(), 5000);
    poCArchive out;
    out.openMemory();
    out.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(out, false));
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    in.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(in, true)) << in.getError();
    ASSERT_TRUE(in.close()) << in.getError();
    resources = red->getResourceManager();
    auto* startupBack = dynamic_cast<aiTerritoryStartupManager*>(red->getBoltOns()->first());
    ASSERT_NE(startupBack, nullptr);
    auto* attackBack = dynamic_cast<aiTerritoryAttackManager*>(startupBack->next);
    ASSERT_NE(attackBack, nullptr);
    EXPECT_EQ(startupBack->lateCount, 1);
    EXPECT_EQ(startupBack->lateGap, 5000);
    EXPECT_EQ(startupBack->lateTimer.getDuration(), 5000);
    EXPECT_EQ(attackBack->count, 2);
    EXPECT_TRUE(attackBack->enemyOnly);
    // Run on: the late countdown arms at 6 s, passes at 11 s.
    std::vector<int64_t> asks;
    size_t seen = wanted().size();
    while (gameClock.getTime() < 13000) {
        gameClock.update(false);
        red->getBoltOns()->process(red);
        if (wanted().size() != seen) {
            asks.push_back(gameClock.getTime());
            seen = wanted().size();
        }
    }
    EXPECT_EQ(asks.size(), 1u);
    EXPECT_TRUE(startupBack->lateArmed);
}

} // namespace
