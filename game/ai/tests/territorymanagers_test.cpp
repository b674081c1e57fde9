// The territory attack, start-up and raid managers: which flags they ask to capture, the start-up
// manager's early and late phases by the player's share, the raid manager's pruning of capture
// battalions, their periods and their archive forms.
#include "ai/territorymanagers.h"

#include "ai/battalion.h"
#include "ai/raidmanager.h"
#include "ai/recon.h"
#include "shell/jx.h"

#include "ai/tests/aiworld.h"
#include "world/tflag.h"

#include "poArchive.h"

#include <memory>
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
    void freshAi() { resources = renewAi(red); }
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

// ---- the raid manager ----------------------------------------------------------------------

// A 5 x 5 level, red at its middle (entry 12) with its command centre there and a recon manager
// whose priorities the tests set (all 5 to begin with).
class raidManager : public territoryManagers {
  protected:
    void SetUp() override {
        territoryManagers::SetUp();
        savedGameType = gameType;
        savedColumns = territoryGridColumns;
        savedRows = territoryGridRows;
        gameType = 0;
        territoryGridColumns = territoryGridRows = 5;
        std::string owners(25, 'N');
        owners[12] = 'R';
        level(5, 5, owners.c_str());
        unit* centre = make(red, kCommandCentre, territories[12]->homeFlag->position);
        red->setCommandCentreHandle(centre->handleRecord.handle);
        recon = add<aiReconManager>(aiBoltOnManager::kRecon);
        for (int i = 0; i < 25; ++i)
            recon->territoryPriority[i] = 5;
        red->setCredits(10000);
        raid = add<aiTerritoryRaidManager>(aiBoltOnManager::kTerritoryRaid);
    }
    void TearDown() override {
        gameType = savedGameType;
        territoryGridColumns = savedColumns;
        territoryGridRows = savedRows;
        territoryManagers::TearDown();
    }
    void own(std::initializer_list<int> entries, player* owner) {
        for (int i : entries)
            territories[i]->setOwner(owner, false);
    }
    // The whole near block red's.
    void ownNearBlock() { own({6, 7, 8, 11, 13, 16, 17, 18}, red); }
    battalion* gathering(int entry, int32_t units) {
        battalion* b = red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_FLAG,
                                                      territories[entry]->currentFlag, 0, 1);
        EXPECT_NE(b, nullptr);
        if (b)
            b->addUnitCount(1, units);
        resources->requestCaptureFlag(territories[entry]->currentFlag, -2);
        return b;
    }
    bool hasCapture(int entry) {
        return red->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_FLAG,
                                  territories[entry]->currentFlag) != nullptr;
    }
    int32_t savedGameType = 0, savedColumns = 0, savedRows = 0;
    aiReconManager* recon = nullptr;
    aiTerritoryRaidManager* raid = nullptr;
};

TEST_F(raidManager, FieldsDefaultsAndParameters) {
    EXPECT_STREQ(raid->getName(), "Territory Raid Manager");
    EXPECT_EQ(raid->mode, 0);
    EXPECT_TRUE(raid->option);
    EXPECT_EQ(raid->setting, 1);
    EXPECT_EQ(raid->periodMs, 1000);
    EXPECT_EQ(raid->lastRaidTime, 0);
    EXPECT_EQ(raid->timer.getPeriod(), 1000);
    raid->setParameter(0, 7);
    EXPECT_EQ(raid->periodMs, 7000);
    EXPECT_EQ(raid->timer.getPeriod(), 1000) << "the running timer keeps its period";
    raid->setParameter(0, 0);
    EXPECT_EQ(raid->periodMs, 1000);
    raid->setParameter(1, 3);
    EXPECT_EQ(raid->mode, 3);
    raid->setParameter(1, 4);
    EXPECT_EQ(raid->mode, 0);
    raid->setParameter(1, -1);
    EXPECT_EQ(raid->mode, 0);
    raid->setParameter(2, 0);
    EXPECT_FALSE(raid->option);
    raid->setParameter(3, -9);
    EXPECT_EQ(raid->setting, -9);
    raid->setParameter(4, 5);
    EXPECT_EQ(raid->setting, -9);
}

// The near block comes before the rest of the map whatever the priorities; within it the lowest
// priority, then the nearest flag; without a near candidate the far choice follows distance, or
// priority as well when the player still lacks the production the far raids are for. Owners in
// table order (R red, anything else the neutral player); red's base is entry 12.
TEST_F(raidManager, TheChoiceOfTheFlagToCapture) {
    const struct {
        const char* what;
        const char* owners;
        std::vector<std::pair<int, int32_t>> priorities;
        bool ownsProduction;
        int wanted;
    } cases[] = {
        {"a neighbour over a better far territory",
         "NNNNN"
         "NNNRR"
         "RRRRR"
         "RRRRR"
         "RRRRR",
         {{0, 1}},
         false,
         7},
        {"the best neighbour",
         "NNNNN"
         "NNNNN"
         "NNRNN"
         "NNNNN"
         "NNNNN",
         {{0, 1}, {18, 3}, {16, 2}},
         false,
         16},
        {"a corner below worse edges",
         "NNNNN"
         "NNNNN"
         "NNRNN"
         "NNNNN"
         "NNNNN",
         {{7, 6}, {11, 6}, {13, 6}, {17, 6}, {18, 4}},
         false,
         18},
        {"far: the nearest without the production",
         "RRNRR"
         "RRRRR"
         "RRRRR"
         "RRRRR"
         "RRRRN",
         {{24, 1}},
         false,
         2},
        {"far: the best priority with the production",
         "RRNRR"
         "RRRRR"
         "RRRRR"
         "RRRRR"
         "RRRRN",
         {{24, 1}},
         true,
         24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 25; ++i) {
            recon->territoryPriority[i] = 5;
            if (resources->isFlagCaptureRequested(territories[i]->currentFlag))
                resources->withdrawFlagCapture(territories[i]->currentFlag);
            territories[i]->setOwner(c.owners[i] == 'R' ? red : neutral, false);
        }
        for (const auto& [entry, priority] : c.priorities)
            recon->territoryPriority[entry] = priority;
        red->setTechLevel(player::getMaxTechLevel());
        for (int32_t type : {33, 34, 35})
            red->setTypeCount(type, c.ownsProduction ? 1 : 0);
        raid->process(red);
        EXPECT_EQ(wanted(), std::vector<int>{c.wanted});
    }
}

// Outside the campaign a guarded flag next to the base is left alone for the first five minutes:
// the farther corner neighbour is taken instead.
TEST_F(raidManager, GuardedNeighboursWaitFiveMinutesOutsideTheCampaign) {
    for (int i = 0; i < 25; ++i)
        territories[i]->setOwner(i == 6 || i == 7 ? neutral : red, false);
    territories[7]->currentFlag->guardHandle = 99;
    const struct {
        const char* what;
        int32_t gameType;
        int32_t atMs;
        int wanted;
    } cases[] = {
        {"a game set up slot by slot", 0, 0, 6},
        {"the campaign", 1, 0, 7},
        {"a network game before five minutes", 2, aiTerritoryRaidManager::kGuardedGraceMs - 1000,
         6},
        {"after five minutes", 2, aiTerritoryRaidManager::kGuardedGraceMs, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameType = c.gameType;
        runTo(c.atMs);
        raid->process(red);
        EXPECT_EQ(wanted(), std::vector<int>{c.wanted});
        resources->withdrawFlagCapture(territories[c.wanted]->currentFlag);
    }
}

// A near choice drops the gathering captures of counted flags farther out (their requests
// withdrawn); one whose job is queued, and those inside the near block, stay.
TEST_F(raidManager, ANearChoiceDropsFartherGatheringCaptures) {
    own({6, 8, 11, 13, 16, 18}, red);
    gathering(0, 2);
    battalion* queued = gathering(4, 2);
    queued->actionQueued = true;
    gathering(17, 2);
    raid->process(red);
    EXPECT_FALSE(hasCapture(0));
    EXPECT_FALSE(resources->isFlagCaptureRequested(territories[0]->currentFlag));
    EXPECT_TRUE(hasCapture(4));
    EXPECT_TRUE(hasCapture(17));
    EXPECT_EQ(wanted(), (std::vector<int>{4, 7, 17}));
}

// A poor player with gathering captures asks for no more; after the waiting time (50 s at attack
// stance 2) the one of the worst mean priority goes. Wanting 12 units stops requests even rich.
TEST_F(raidManager, GatheringCapturesHoldBackAPoorPlayerAndAManyUnitsOne) {
    ownNearBlock();
    recon->territoryPriority[4] = 3;
    recon->territoryPriority[20] = 4;
    gathering(4, 2);
    gathering(20, 2);
    red->setCredits(0);
    ASSERT_EQ(red->getCreditRating(), 0);
    raid->process(red);
    EXPECT_EQ(wanted(), (std::vector<int>{4, 20})) << "no further request";
    EXPECT_TRUE(hasCapture(4));
    EXPECT_TRUE(hasCapture(20));
    runTo(50000);
    raid->process(red);
    EXPECT_TRUE(hasCapture(4)) << "not more than the waiting time yet";
    runTo(51000);
    raid->process(red);
    EXPECT_TRUE(hasCapture(4));
    EXPECT_FALSE(hasCapture(20)) << "the worse mean priority goes";
    EXPECT_EQ(wanted(), std::vector<int>{4}) << "still gathering one: no request";

    red->setCredits(10000);
    raid->process(red);
    EXPECT_EQ(wanted().size(), 2u) << "a rich player asks again";
    gathering(24, 10);
    const size_t before = wanted().size();
    raid->process(red);
    EXPECT_EQ(wanted().size(), before) << "12 units wanted";
}

// Without a recon manager every territory reads the middle priority: distance alone decides.
TEST_F(raidManager, WithoutAReconManagerTheNearestNeighbourIsTaken) {
    for (int i = 0; i < 25; ++i)
        territories[i]->setOwner(i == 6 || i == 7 ? neutral : red, false);
    recon->territoryPriority[6] = 1;
    raid->process(red);
    EXPECT_EQ(wanted(), std::vector<int>{6});
    resources->withdrawFlagCapture(territories[6]->currentFlag);
    managers->removeBoltOn(aiBoltOnManager::kRecon);
    raid->process(red);
    EXPECT_EQ(wanted(), std::vector<int>{7});
}

// A level without a territory grid has no near block: the far choice alone, here by priority.
TEST_F(raidManager, WithoutATerritoryGridThereIsNoNearBlock) {
    for (int i = 0; i < 25; ++i)
        territories[i]->setOwner(i == 7 || i == 24 ? neutral : red, false);
    recon->territoryPriority[24] = 1;
    for (int32_t type : {33, 34, 35})
        red->setTypeCount(type, 1);
    territoryGridColumns = 0;
    raid->process(red);
    EXPECT_EQ(wanted(), std::vector<int>{24}) << "a grid would have taken neighbour 7";
}

// Through the in-place archive of red's AI: the fields and the period come back.
TEST_F(raidManager, ItComesBackThroughAnArchive) {
    raid->setParameter(0, 3);
    raid->setParameter(1, 2);
    raid->setParameter(2, 0);
    raid->setParameter(3, 7);
    runTo(2000);
    raid->process(red);
    const int32_t raidAt = int32_t(gameClock.getTime());
    ASSERT_EQ(raid->lastRaidTime, raidAt);
    managers->removeBoltOn(aiBoltOnManager::kRecon);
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
    auto* back = dynamic_cast<aiTerritoryRaidManager*>(red->getBoltOns()->first());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->periodMs, 3000);
    EXPECT_EQ(back->mode, 2);
    EXPECT_FALSE(back->option);
    EXPECT_EQ(back->setting, 7);
    EXPECT_EQ(back->lastRaidTime, raidAt);
    EXPECT_EQ(back->timer.getPeriod(), 3000);
}

// A raid manager's archive naming another manager's type id fails the read cleanly.
TEST_F(raidManager, AnArchiveOfAnotherTypeIdFailsTheRead) {
    // Alone, outside a player's list (a listed one writes the managers after it too).
    auto alone = std::make_unique<aiTerritoryRaidManager>(nullptr);
    alone->setParameter(1, 2);
    std::vector<unsigned char> bytes = aitest::archiveOut(alone.get());
    ASSERT_NE(aitest::archiveIn<aiTerritoryRaidManager>(bytes), nullptr);
    for (int32_t other : {int32_t(aiBoltOnManager::kTerritoryAttack),
                          int32_t(aiBoltOnManager::kTerritoryDefence)}) {
        SCOPED_TRACE(other);
        std::vector<unsigned char> bad = bytes;
        ASSERT_TRUE(aitest::patchAfter(bad, "aiTerritoryRaidManager",
                                       aiBoltOnManager::kTerritoryRaid, other));
        std::string error;
        EXPECT_EQ(aitest::archiveIn<aiTerritoryRaidManager>(bad, &error), nullptr);
        EXPECT_NE(error.find("aiTerritoryRaidManager"), std::string::npos) << error;
    }
}

} // namespace
