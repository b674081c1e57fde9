// The territory defence managers on the shipped catalogue, tuning and matrix, over a 64 x 64 level
// of land in 2 x 2 territories: the spawner's choice of territories and its last ten minutes, the
// defence need, the DEFEND battalion made, grown and trimmed, a lost territory's battalion and
// bunkers, the tactics against an intruder, and both archive forms.
#include "ai/defencemanager.h"

#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/recon.h"
#include "ai/skirmish.h"
#include "ai/tests/aiworld.h"
#include "catalogue/options.h"
#include "gui/lobbysettings.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "tests/support/landmap.h"
#include "tests/support/reconsightings.h"
#include "world/combat.h"
#include "world/shield.h"

#include "oxfile.h"
#include "testutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using aitest::kTank;
using aitest::unit;

constexpr int kPsycho = 2;
constexpr int kLimitUnit = 4;
constexpr int kBunker = 46;

// A bunker holding the passengers the test gives it.
class bunker : public unit {
  public:
    bunker(player* owner, const objpos& at, int held) : unit(owner, kBunker, at), held(held) {}
    int getCargoCount() override { return held; }
    int getCargoLimit() override { return 4; }
    int held;
};

class defence : public aitest::worldOn<oxtest::GameRootTest> {
  protected:
    void SetUp() override {
        worldOn::SetUp();
        ASSERT_TRUE(aitest::loadShippedTuning());
        buildEffectivenessMatrix();
        ground = std::make_unique<jxtest::landMap>(aitest::kSide);
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        saved = {gameType, lobbyGameType, lobbyTimeLimit, campaignDifficulty};
        gameType = 1;
        lobbyGameType = 0;
        campaignDifficulty = 0;
        terrIterator::createAll();
        territory::buildJoinedLists();
        territory::linkNeighbours();
        territory::linkAdjacentGroups();
        resources = giveAi(red);
        red->setBoltOns(new aiBoltOnManagerManager);
        red->setTechLevel(objectInfo::getMaxTechLevel());
        red->setMaxUnits(100);
        for (int type = 1; type <= 70; ++type)
            red->setTypeLimit(type, 100);
        red->setCredits(10000);
        recon = jxtest::giveRecon(red);
        for (int32_t& priority : recon->territoryPriority)
            priority = 3;
        own({0}, red);
        own({3}, blue);
    }
    void TearDown() override {
        gameType = saved.gameType;
        lobbyGameType = saved.lobbyGameType;
        lobbyTimeLimit = saved.lobbyTimeLimit;
        campaignDifficulty = saved.difficulty;
        ground.reset();
        worldOn::TearDown();
        delete theTuning;
        theTuning = nullptr;
    }
    // Red's pool, resource manager, request manager and action engine made anew.
    void freshAi() { resources = renewAi(red); }
    static void own(std::initializer_list<int> entries, player* owner) {
        for (int i : entries)
            territories[i]->setOwner(owner, false);
    }
    template <class M> M* add(int32_t type) {
        auto* m = dynamic_cast<M*>(red->getBoltOns()->addBoltOn(type, 0, 0));
        EXPECT_NE(m, nullptr);
        return m;
    }
    aiTerritoryDefenceManager* defenderOf(int entry) {
        auto* m = add<aiTerritoryDefenceManager>(aiBoltOnManager::kTerritoryDefence);
        m->setParameter(1, entry);
        return m;
    }
    battalion* defendersOf(int entry) {
        return red->findBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, territories[entry]);
    }
    static int32_t wantedUnits(const battalion* b) {
        int32_t n = 0;
        for (int type = 1; type <= 31; ++type)
            n += b->getWanted(type);
        return n;
    }
    // The territories the player's defence managers guard, in list order.
    std::vector<int> guarded() {
        std::vector<int> out;
        for (aiBoltOnManager* m = red->getBoltOns()->first(); m; m = m->next)
            if (m->typeId == aiBoltOnManager::kTerritoryDefence)
                out.push_back(territory::indexOf(m->getTerritory()));
        return out;
    }

    struct {
        int32_t gameType, lobbyGameType;
        int64_t lobbyTimeLimit;
        int32_t difficulty;
    } saved{};
    std::unique_ptr<jxtest::landMap> ground;
    aiResourceManager* resources = nullptr;
    aiReconManager* recon = nullptr;
};

TEST_F(defence, NamesDefaultsAndParameters) {
    auto* spawner =
        add<aiTerritoryDefenceManagerSpawner>(aiBoltOnManager::kTerritoryDefenceSpawner);
    auto* m = add<aiTerritoryDefenceManager>(aiBoltOnManager::kTerritoryDefence);
    ASSERT_TRUE(spawner && m);
    EXPECT_STREQ(spawner->getName(), "Territory Defence Manager Spawner");
    EXPECT_STREQ(m->getName(), "Territory Defence Manager");
    EXPECT_EQ(spawner->childPeriod, 1000);
    EXPECT_EQ(spawner->periodMs, 1000);
    EXPECT_EQ(spawner->priorityLimit, 3);
    EXPECT_TRUE(spawner->priorityFlag);
    EXPECT_EQ(m->periodMs, 1000);
    EXPECT_EQ(m->getTerritory(), nullptr);

    spawner->setParameter(0, 7);
    spawner->setParameter(1, 12);
    spawner->setParameter(2, 2);
    spawner->setParameter(3, 0);
    EXPECT_EQ(spawner->periodMs, 7000);
    EXPECT_EQ(spawner->childPeriod, 12);
    EXPECT_EQ(spawner->priorityLimit, 2);
    EXPECT_FALSE(spawner->priorityFlag);
    spawner->setParameter(0, 0);
    EXPECT_EQ(spawner->periodMs, 1000);

    m->setParameter(0, 4);
    EXPECT_EQ(m->periodMs, 4000);
    m->setParameter(1, 2);
    EXPECT_EQ(m->getTerritory(), territories[2]);
    // Entries outside the table name nothing and keep what was set.
    for (int32_t outside : {-1, 4, 1000}) {
        m->setParameter(1, outside);
        EXPECT_EQ(m->getTerritory(), territories[2]) << outside;
    }
    m->setTerritory(territories[1]);
    EXPECT_EQ(m->getTerritory(), territories[1]);
}

// The spawner starts one manager per owned territory of a mark within its limit, never a second
// one, and none in the last ten minutes of a timed game.
TEST_F(defence, TheSpawnerStartsOneManagerPerMarkedTerritoryOnce) {
    own({0, 1, 2}, red);
    territories[0]->priority = 1;
    territories[1]->priority = 4;
    territories[2]->priority = 3;
    territories[3]->priority = 1;
    auto* spawner =
        add<aiTerritoryDefenceManagerSpawner>(aiBoltOnManager::kTerritoryDefenceSpawner);
    spawner->setParameter(1, 9);
    spawner->process(red);
    EXPECT_EQ(guarded(), (std::vector<int>{0, 2}));
    for (aiBoltOnManager* m = red->getBoltOns()->first(); m; m = m->next)
        if (m->typeId == aiBoltOnManager::kTerritoryDefence)
            EXPECT_EQ(static_cast<aiTerritoryDefenceManager*>(m)->periodMs, 9000);
    spawner->process(red);
    EXPECT_EQ(guarded(), (std::vector<int>{0, 2}));

    // Only the exact mark without the flag.
    spawner->setParameter(3, 0);
    spawner->setParameter(2, 4);
    spawner->process(red);
    EXPECT_EQ(guarded(), (std::vector<int>{0, 2, 1}));

    territories[1]->priority = 1;
    red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
    spawner->setParameter(3, 1);
    gameType = 0;
    lobbyGameType = 3;
    const struct {
        int64_t limitMinutes;
        bool starts;
    } cases[] = {{11, true}, {10, true}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limitMinutes);
        red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
        lobbyTimeLimit = c.limitMinutes;
        spawner->process(red);
        EXPECT_EQ(guarded().size(), c.starts ? 3u : 0u);
    }
}

// The need against the formula worked by hand: each row's expectation in units of the strengths
// of the Psycho (s2) and of type 4 (s4).
TEST_F(defence, TheNeedFollowsAreaThreatSettingsWealthAndTime) {
    const float s2 = getTypeEffectivenessAverage(kPsycho);
    const float s4 = getTypeEffectivenessAverage(kLimitUnit);
    ASSERT_GT(s2, 0.0f);
    ASSERT_GT(s4, 0.0f);
    // The unit-limit rows need a need above their limit.
    ASSERT_GT(4.0f * s2 / s4, 1.25f);
    ASSERT_GT(10.0f * s2 / s4, 6.0f);
    const struct Case {
        const char* what;
        int32_t area;
        float mean;
        int32_t stance, difficulty, credits, maxUnits, owned, kind, timeLimit;
        float inS2, inS4;
    } cases[] = {
        {"4 blocks of 225 at mean 3", 1024, 3, 3, 0, 10000, 100, 1, 1, 0, 4, 0},
        {"mean 1 is capped at 6 at stance 3", 1024, 1, 3, 0, 10000, 100, 1, 1, 0, 6, 0},
        {"stance 2 x 1.25", 1024, 3, 2, 0, 10000, 100, 1, 1, 0, 5, 0},
        {"stance 1 x 1.5", 1024, 3, 1, 0, 10000, 100, 1, 1, 0, 6, 0},
        {"difficulty 2 x 1.3", 1024, 3, 1, 2, 10000, 100, 1, 1, 0, 7.8f, 0},
        {"capped at 10 at stance 1", 1024, 1, 1, 2, 10000, 100, 1, 1, 0, 10, 0},
        {"capped at 8 at stance 2", 1024, 1, 2, 0, 10000, 100, 1, 1, 0, 8, 0},
        {"bankrupt x 0.3", 1024, 3, 3, 0, 0, 100, 1, 1, 0, 1.2f, 0},
        {"poor x 0.6", 1024, 3, 3, 0, 600, 100, 1, 1, 0, 2.4f, 0},
        {"average x 0.8", 1024, 3, 3, 0, 3000, 100, 1, 1, 0, 3.2f, 0},
        {"an area below one block", 224, 3, 3, 0, 10000, 100, 1, 1, 0, 0, 0},
        {"mean 5", 1024, 5, 3, 0, 10000, 100, 1, 1, 0, 0, 0},
        {"a skirmish halves it", 1024, 3, 3, 0, 10000, 100, 1, 0, 0, 2, 0},
        {"a network game too", 1024, 3, 3, 0, 10000, 100, 1, 2, 0, 2, 0},
        {"10 minutes left: still half", 1024, 3, 3, 0, 10000, 100, 1, 0, 10, 2, 0},
        {"less than 10 minutes: a quarter", 1024, 3, 3, 0, 10000, 100, 1, 0, 9, 1, 0},
        {"10 units over 4 territories: 1.25 of type 4", 1024, 3, 3, 0, 10000, 10, 4, 1, 0, 0,
         1.25f},
        {"a limit of 40 counts 0.6 of it", 1024, 1, 1, 2, 10000, 40, 4, 1, 0, 0, 6},
        {"a limit of 39 counts 0.5 of it", 1024, 1, 1, 2, 10000, 39, 4, 1, 0, 0, 4.875f},
        {"no territory: no unit-limit cap", 1024, 3, 3, 0, 10000, 10, 0, 1, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        red->aiDefenceStance = c.stance;
        campaignDifficulty = c.difficulty;
        red->setCredits(c.credits);
        red->setMaxUnits(c.maxUnits);
        own({0, 1, 2, 3}, neutral);
        for (int i = 0; i < c.owned; ++i)
            own({i}, red);
        ASSERT_EQ(red->getTerritoryCount(), c.owned);
        gameType = c.kind;
        lobbyGameType = c.timeLimit > 0 ? 3 : 0;
        lobbyTimeLimit = c.timeLimit;
        const float expected = c.inS2 * s2 + c.inS4 * s4;
        EXPECT_NEAR(aiTerritoryDefenceManager::defenceNeed(red, c.area, c.mean), expected,
                    1e-4f * (1.0f + expected));
    }
}

// After the opening minute a run makes the battalion, working at once at the flag, wanting the
// need in units that stand against the Psycho; a threat mark of 4 or more never grows it, and a
// surplus loses one unit a run.
TEST_F(defence, TheBattalionIsMadeGrownAndTrimmed) {
    aiTerritoryDefenceManager* m = defenderOf(0);
    m->process(red);
    EXPECT_EQ(defendersOf(0), nullptr) << "nothing but tactics in the opening minute";

    runTo(aiTerritoryDefenceManager::kOpeningMs);
    m->process(red);
    battalion* b = defendersOf(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(m->defenders, b);
    EXPECT_TRUE(b->actionQueued);
    EXPECT_EQ(b->actionQueuedTime, int32_t(gameClock.getTime()));
    EXPECT_EQ(b->formationKind, 3);
    EXPECT_EQ(b->targetHandle, territories[0]->currentFlag->handleRecord.handle);
    const float s2 = getTypeEffectivenessAverage(kPsycho);
    const float need = aiTerritoryDefenceManager::defenceNeed(red, 32 * 32, 3.0f);
    const auto n = int32_t(need / s2 + 0.5f);
    ASSERT_GT(n, 0);
    EXPECT_EQ(wantedUnits(b), n);
    oxCList<int32_t> counters;
    findCounterTypes(counters, kPsycho, player::getMaxTechLevel(), 0.05f, 0.2f);
    for (int type = 1; type <= 31; ++type)
        if (b->getWanted(type) > 0) {
            bool listed = type == kPsycho && counters.count == 0;
            for (int i = 0; i < counters.count; ++i)
                listed = listed || counters[i] == type;
            EXPECT_TRUE(listed) << type;
        }

    // Already as strong as needed: unchanged.
    m->process(red);
    float have = 0.0f;
    for (int type = 1; type <= 31; ++type)
        have += float(b->getWanted(type)) * getTypeEffectivenessAverage(type);
    EXPECT_EQ(defendersOf(0), b);
    EXPECT_GE(have, need);
    const int32_t full = wantedUnits(b);

    // A threat mark of 4: the need falls to 0.5 of it and the surplus goes one unit a run.
    for (int32_t& priority : recon->territoryPriority)
        priority = 4;
    m->process(red);
    EXPECT_EQ(wantedUnits(b), full - 1);
    m->process(red);
    EXPECT_EQ(wantedUnits(b), full - 2);

    // A new battalion under a mark of 4 wants nothing.
    red->removeBattalion(b, false);
    m->process(red);
    ASSERT_NE(defendersOf(0), nullptr);
    EXPECT_EQ(wantedUnits(defendersOf(0)), 0);
}

// Guns for the territory: anti-tank and anti-air up to their limits from the flag and the
// factories around it, heavy guns where the land is half water; none while the player is poor,
// lacks a factory it could build, sees little threat or has 7 minutes left, or while the guns
// wished for already reach the limit.
TEST_F(defence, GunsAreAskedForUpToTheLimitsTheTerritoryGives) {
    constexpr int kWeapons = 33, kAntiTank = 52, kHeavy = 53, kAntiAir = 54;
    const struct Case {
        const char* what;
        int32_t stance, difficulty, credits, mark;
        int factories;
        bool halfWater, noRobotFactory;
        int64_t timeLimit;
        bool wishedBefore;
        std::vector<int> asked;
    } cases[] = {
        {"one factory at stance 3: one anti-tank gun",
         3,
         0,
         10000,
         3,
         1,
         false,
         false,
         0,
         false,
         {kAntiTank}},
        {"stance 1 at difficulty 2: anti-air too",
         1,
         2,
         10000,
         3,
         1,
         false,
         false,
         0,
         false,
         {kAntiTank, kAntiAir}},
        {"an average player still asks", 3, 0, 3000, 3, 1, false, false, 0, false, {kAntiTank}},
        {"a poor one does not", 3, 0, 600, 3, 1, false, false, 0, false, {}},
        {"a threat mark of 4", 3, 0, 10000, 4, 1, false, false, 0, false, {}},
        {"a robot factory it could build comes first",
         3,
         0,
         10000,
         3,
         1,
         false,
         true,
         0,
         false,
         {}},
        {"8 minutes of a timed game left", 3, 0, 10000, 3, 1, false, false, 9, false, {kAntiTank}},
        {"7 minutes left", 3, 0, 10000, 3, 1, false, false, 8, false, {}},
        {"a gun already wished for here", 3, 0, 10000, 3, 1, false, false, 0, true, {}},
        {"half water, four factories, mark 1: every kind",
         1,
         2,
         10000,
         1,
         4,
         true,
         false,
         0,
         false,
         {kAntiTank, kHeavy, kAntiAir}},
    };
    runTo(aiTerritoryDefenceManager::kOpeningMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshAi();
        own({0, 1}, red);
        for (int type : {33, 34, 35})
            red->setTypeCount(type, 1);
        if (c.noRobotFactory)
            red->setTypeCount(35, 0);
        red->aiDefenceStance = c.stance;
        campaignDifficulty = c.difficulty;
        red->setCredits(c.credits);
        for (int32_t& priority : recon->territoryPriority)
            priority = c.mark;
        gameType = c.timeLimit > 0 ? 0 : 1;
        lobbyGameType = c.timeLimit > 0 ? 3 : 0;
        lobbyTimeLimit = c.timeLimit;
        ground->fill(attributeMap::kLand);
        if (c.halfWater)
            for (int x = 0; x < 16; ++x)
                for (int z = 0; z < 32; ++z)
                    ground->set(x, z, attributeMap::kWater);
        aiReconManager::evaluateMap();
        std::vector<std::unique_ptr<unit>> factories;
        for (int i = 0; i < c.factories; ++i)
            factories.push_back(
                std::make_unique<unit>(red, kWeapons, objpos(20.0f + 3.0f * float(i), 0, 24)));
        if (c.wishedBefore)
            resources->requestBuildBuilding(kAntiTank, 1, territories[0]);
        const int32_t allowance = red->getAllowance(kAntiTank);

        aiTerritoryDefenceManager* m = defenderOf(0);
        m->process(red);
        std::vector<int> asked;
        for (int type : {kAntiTank, kHeavy, kAntiAir}) {
            const int32_t before = c.wishedBefore && type == kAntiTank ? 1 : 0;
            const int32_t wished = resources->getBuildingValue(type) - before;
            EXPECT_LE(wished, 1) << type;
            if (wished > 0) {
                asked.push_back(type);
                EXPECT_EQ(resources->countBuildingsInTerritory(type, territories[0]), 1 + before);
            }
        }
        EXPECT_EQ(asked, c.asked);
        const bool antiTank = !c.asked.empty() && c.asked.front() == kAntiTank;
        EXPECT_EQ(red->getAllowance(kAntiTank), allowance - (antiTank ? 1 : 0));
        red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
        red->removeBattalion(defendersOf(0), false);
    }
    ground->fill(attributeMap::kLand);
}

// A territory taken away loses its battalion; taken by an enemy, the player's bunkers there with
// occupants are emptied, and sold when the player is broke.
TEST_F(defence, ALostTerritoryLosesItsBattalionAndItsBunkersAreEmptied) {
    const struct {
        const char* what;
        bool byEnemy;
        int32_t credits;
        std::vector<int32_t> orders;
    } cases[] = {
        {"an enemy takes it from a rich player", true, 10000, {ORDER_UNLOAD}},
        {"an enemy takes it from a poor player", true, 600, {ORDER_UNLOAD}},
        {"an enemy takes it from a broke player", true, 0, {ORDER_SELL, ORDER_UNLOAD}},
        {"it falls to the neutral player", false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        own({0}, red);
        runTo(gameClock.getTime() + aiTerritoryDefenceManager::kOpeningMs);
        red->setCredits(10000);
        aiTerritoryDefenceManager* m = defenderOf(0);
        m->process(red);
        ASSERT_NE(defendersOf(0), nullptr);
        auto full = std::make_unique<bunker>(red, objpos(8, 0, 8), 2);
        bunker empty(red, objpos(20, 0, 8), 0);
        auto foreign = std::make_unique<bunker>(blue, objpos(24, 0, 24), 3);
        aitest::takeOrders();

        own({0}, c.byEnemy ? blue : neutral);
        red->setCredits(c.credits);
        m->process(red);
        EXPECT_EQ(defendersOf(0), nullptr);
        EXPECT_EQ(m->defenders, nullptr);
        std::vector<int32_t> sent;
        for (const aitest::order& o : aitest::takeOrders()) {
            EXPECT_EQ(o.unit, full->handleRecord.handle);
            sent.push_back(o.type);
        }
        EXPECT_EQ(sent, c.orders);
        red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
    }
}

// An enemy unit sighted in the territory is engaged by the battalion's members that can hit it
// and have nothing queued, until their worth against it reaches 1.5 times its strength at
// stance 2; the skirmish manager hears of it.
TEST_F(defence, AnIntruderIsEngagedUntilTheNeedIsCommitted) {
    auto* skirmish = dynamic_cast<aiSkirmishManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
    ASSERT_NE(skirmish, nullptr);
    // Its stored alert has long lost its urgency: a level-5 report replaces it.
    skirmish->alertLevel = 9;
    red->aiDefenceStance = 2;
    // In the opening minute the run is the tactics alone: the battalion keeps its members.
    aiTerritoryDefenceManager* m = defenderOf(0);
    battalion* b =
        red->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, territories[0], 0, 0);
    ASSERT_NE(b, nullptr);
    std::vector<unit*> members;
    for (int i = 0; i < 6; ++i) {
        members.push_back(make(red, kTank, objpos(4.0f + float(i), 0, 4)));
        b->addUnit(members.back());
    }
    // The first member is busy: it is passed over.
    members[0]->orders.add(orderPacket(ORDER_MOVE), 0);
    unit* intruder = make(blue, kTank, objpos(16, 0, 16));
    jxtest::plantSighting(recon, kTank, intruder->handleRecord.handle, intruder->position, 2);
    aitest::takeOrders();
    jxtest::clearJournal();

    m->process(red);
    const float need = getTypeEffectivenessAverage(kTank) * 1.5f;
    const float each = getTypeEffectiveness(kTank, kTank);
    ASSERT_GT(each, 0.0f);
    auto expected = size_t(std::ceil(need / each));
    expected = expected > 5 ? 5 : expected;
    std::vector<int32_t> attackers;
    for (const aitest::order& o : aitest::takeOrders()) {
        EXPECT_EQ(o.type, ORDER_ATTACK_NME);
        EXPECT_EQ(o.target, intruder->handleRecord.handle);
        attackers.push_back(o.unit);
    }
    ASSERT_EQ(attackers.size(), expected);
    for (size_t i = 0; i < attackers.size(); ++i)
        EXPECT_EQ(attackers[i], members[i + 1]->handleRecord.handle);
    // The intruder's place reaches the skirmish manager as an alert of level 5.
    EXPECT_FALSE(skirmish->alertHandled);
    EXPECT_EQ(skirmish->alertLevel, 5);
    EXPECT_FLOAT_EQ(skirmish->alertPosition.x, 16.0f);
    EXPECT_FLOAT_EQ(skirmish->alertPosition.z, 16.0f);
    red->getBoltOns()->removeScript(aiBoltOnManager::kSkirmish, 0);
}

// The tactics take the first that applies: a wreck's repair (rich players only), the intruder,
// an enemy building (an engineer sent against a factory it can take, or asked for), a neutral
// bunker boarded, then the shields raised against a visible enemy.
TEST_F(defence, TheTacticsTakeTheFirstThatApplies) {
    constexpr int kEngineer = 8, kRadar = 32, kWeapons = 33, kShipyard = 51, kShieldGen = 49;
    // Members of the first of the types that board bunkers (1..5) armed against all the targets
    // and worth something against the intruder.
    int kMember = 0;
    for (int type = 5; type >= 1; --type)
        if (selectWeaponIndex(OBJ_TYPE(type), OBJ_TYPE(kTank)) != -1 &&
            getTypeEffectiveness(type, kTank) > 0.0f &&
            selectWeaponIndex(OBJ_TYPE(type), OBJ_TYPE(kRadar)) != -1 &&
            selectWeaponIndex(OBJ_TYPE(type), OBJ_TYPE(kWeapons)) != -1)
            kMember = type;
    ASSERT_NE(kMember, 0);
    const struct Case {
        const char* what;
        bool wreck;
        int32_t credits;
        bool intruder;
        int building;
        bool engineer, bunker, shield;
        std::vector<std::string> done;
    } cases[] = {
        {"a wreck and a rich player: the repair alone",
         true,
         10000,
         true,
         kRadar,
         false,
         true,
         true,
         {"repair"}},
        {"a poor player leaves the wreck to the intruder",
         true,
         600,
         true,
         0,
         false,
         false,
         false,
         {"engage"}},
        {"the intruder before an enemy building",
         false,
         10000,
         true,
         kRadar,
         false,
         true,
         true,
         {"engage"}},
        {"an enemy building", false, 10000, false, kRadar, false, true, false, {"attack"}},
        {"an enemy factory and an engineer",
         false,
         10000,
         false,
         kWeapons,
         true,
         false,
         false,
         {"engineer", "attack"}},
        {"an enemy factory and no engineer",
         false,
         10000,
         false,
         kWeapons,
         false,
         false,
         false,
         {"ask engineer", "attack"}},
        {"a neutral bunker before the shields",
         false,
         10000,
         false,
         0,
         false,
         true,
         true,
         {"board"}},
        {"the shields", false, 10000, false, 0, false, false, true, {"shield"}},
        {"nothing to do", false, 10000, false, 0, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshAi();
        jxtest::clearSightings(recon);
        red->setCredits(c.credits);
        red->setTypeCount(kEngineer, c.engineer ? 1 : 0);
        red->setTypeCount(kWeapons, 0);
        std::vector<std::unique_ptr<unit>> made;
        auto put = [&](player* owner, int type, const objpos& at) {
            made.push_back(std::make_unique<unit>(owner, type, at));
            return made.back().get();
        };
        auto pooled = [&](int type, const objpos& at) {
            unit* u = put(red, type, at);
            red->getNullBattalion()->addUnit(u);
            return u;
        };
        auto sighted = [&](unit* u) {
            jxtest::plantSighting(recon, u->objType, u->handleRecord.handle, u->position,
                                  u->owner ? u->owner->getPlayerNumber() : 0);
        };

        // In the opening minute: the run is the tactics alone.
        aiTerritoryDefenceManager* m = defenderOf(0);
        battalion* b =
            red->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, territories[0], 0, 0);
        ASSERT_NE(b, nullptr);
        std::vector<unit*> members;
        for (int i = 0; i < 3; ++i) {
            members.push_back(put(red, kMember, objpos(4.0f + float(i), 0, 4)));
            b->addUnit(members.back());
            members.back()->state = GS_STAND;
            b->findMember(members.back())->arrived = true;
        }
        unit* robot = pooled(aitest::kConstructionRobot, objpos(28, 0, 28));
        unit* wreck = nullptr;
        if (c.wreck) {
            wreck = put(neutral, kShipyard, objpos(24, 0, 8));
            wreck->state = GS_DESTROYED;
            sighted(wreck);
        }
        unit* intruder = c.intruder ? put(blue, kTank, objpos(16, 0, 16)) : nullptr;
        if (intruder)
            sighted(intruder);
        unit* building = c.building ? put(blue, c.building, objpos(12, 0, 24)) : nullptr;
        if (building)
            sighted(building);
        unit* engineer = c.engineer ? pooled(kEngineer, objpos(8, 0, 28)) : nullptr;
        std::unique_ptr<bunker> shelter;
        if (c.bunker) {
            shelter = std::make_unique<bunker>(neutral, objpos(20, 0, 20), 0);
            shelter->health = shelter->getMaxHealth();
            sighted(shelter.get());
        }
        unit* generator = nullptr;
        if (c.shield) {
            generator = put(red, kShieldGen, objpos(10, 0, 14));
            generator->addShield(10.0f, 100.0f);
            generator->shield->strength = 100.0f;
            // An enemy the player sees, near the generator but not sighted by the recon manager.
            unit* near = put(blue, kTank, objpos(10, 0, 30));
            near->perPlayer[red->getPlayerNumber()] = 2;
        }
        aitest::takeOrders();

        m->process(red);
        std::vector<std::string> done;
        bool attacked = false, engaged = false, sentEngineer = false;
        for (const aitest::order& o : aitest::takeOrders()) {
            if (o.type == ORDER_REPAIR_BUILDING && o.unit == robot->handleRecord.handle && wreck &&
                o.target == wreck->handleRecord.handle)
                done.push_back("repair");
            else if (o.type == ORDER_ATTACK_NME && intruder &&
                     o.target == intruder->handleRecord.handle)
                engaged = true;
            else if (o.type == ORDER_ATTACK_NME && engineer &&
                     o.unit == engineer->handleRecord.handle)
                sentEngineer = true;
            else if (o.type == ORDER_ATTACK_NME && building &&
                     o.target == building->handleRecord.handle)
                attacked = true;
            else
                ADD_FAILURE() << "order " << o.type << " of " << o.unit;
        }
        if (engaged)
            done.push_back("engage");
        if (sentEngineer)
            done.push_back("engineer");
        if (resources->getUnitValue(kEngineer) > 0)
            done.push_back("ask engineer");
        if (attacked)
            done.push_back("attack");
        for (unit* member : members)
            if (member->orders.head && member->orders.head->packet.type == ORDER_BOARD)
                done.push_back("board");
        if (generator && generator->orders.head &&
            generator->orders.head->packet.type == ORDER_SHIELD)
            done.push_back("shield");
        EXPECT_EQ(done, c.done);
        red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
        red->removeBattalion(b, false);
    }
}

TEST_F(defence, BothComeBackThroughAnArchiveAndForeignOnesFailTheRead) {
    // Alone, outside a player's list (a listed one writes the managers after it too).
    auto spawner = std::make_unique<aiTerritoryDefenceManagerSpawner>(nullptr);
    spawner->setParameter(0, 3);
    spawner->setParameter(1, 5);
    spawner->setParameter(2, 2);
    spawner->setParameter(3, 0);
    auto m = std::make_unique<aiTerritoryDefenceManager>(nullptr);
    m->setParameter(1, 2);
    m->setParameter(0, 6);

    auto readSpawner =
        aitest::archiveIn<aiTerritoryDefenceManagerSpawner>(aitest::archiveOut(spawner.get()));
    ASSERT_NE(readSpawner, nullptr);
    EXPECT_EQ(readSpawner->typeId, aiBoltOnManager::kTerritoryDefenceSpawner);
    EXPECT_EQ(readSpawner->periodMs, 3000);
    EXPECT_EQ(readSpawner->childPeriod, 5);
    EXPECT_EQ(readSpawner->priorityLimit, 2);
    EXPECT_FALSE(readSpawner->priorityFlag);

    const std::vector<unsigned char> bytes = aitest::archiveOut(m.get());
    auto read = aitest::archiveIn<aiTerritoryDefenceManager>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getTerritory(), territories[2]);
    EXPECT_EQ(read->periodMs, 6000);

    const struct {
        const char* what;
        int32_t from, to;
    } hostile[] = {
        {"another type id", aiBoltOnManager::kTerritoryDefence, aiBoltOnManager::kTerritoryRaid},
        {"a territory past the table", 2, 4},
        {"a territory before it", 2, -2},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.what);
        std::vector<unsigned char> bad = bytes;
        ASSERT_TRUE(aitest::patchAfter(bad, "aiTerritoryDefenceManager", h.from, h.to));
        std::string error;
        EXPECT_EQ(aitest::archiveIn<aiTerritoryDefenceManager>(bad, &error), nullptr);
        EXPECT_NE(error.find("aiTerritoryDefenceManager"), std::string::npos) << error;
    }
}

// Joining moves territories past the level's own count in the table; a manager guarding the last
// of them still reads back.
TEST_F(defence, AManagerOnATerritoryPastTheOwnCountAfterAJoinReadsBack) {
    const int32_t own = numTerritories;
    const int32_t list[] = {0, 1, -1};
    territory::joinTerritories(list);
    ASSERT_EQ(numTerritories, own - 1);
    ASSERT_EQ(numJoinedTerritories, 1);
    auto m = std::make_unique<aiTerritoryDefenceManager>(nullptr);
    m->setParameter(1, own - 1);
    ASSERT_EQ(m->getTerritory(), territories[own - 1]);
    std::string error;
    auto read = aitest::archiveIn<aiTerritoryDefenceManager>(aitest::archiveOut(m.get()), &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->getTerritory(), territories[own - 1]);
}

// Mid-game through the AI's archive and back: the read manager guards the same territory with the
// same period, finds the read battalion again and runs on as the written one would have.
TEST_F(defence, MidGameTheManagerComesBackAndRunsOnAlike) {
    runTo(aiTerritoryDefenceManager::kOpeningMs);
    aiTerritoryDefenceManager* m = defenderOf(0);
    m->setParameter(0, 2);
    m->process(red);
    ASSERT_NE(defendersOf(0), nullptr);
    const int32_t wanted = wantedUnits(defendersOf(0));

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

    aiTerritoryDefenceManager* back = nullptr;
    for (aiBoltOnManager* b = red->getBoltOns()->first(); b; b = b->next)
        if (b->typeId == aiBoltOnManager::kTerritoryDefence)
            back = dynamic_cast<aiTerritoryDefenceManager*>(b);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTerritory(), territories[0]);
    EXPECT_EQ(back->periodMs, 2000);
    EXPECT_EQ(back->timer.getPeriod(), 2000);
    battalion* read = defendersOf(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(wantedUnits(read), wanted);

    // A threat mark of 4 now: the read manager trims the read battalion by one unit.
    aiReconManager* readRecon = red->getBoltOns()->getReconManager();
    ASSERT_NE(readRecon, nullptr);
    for (int32_t& priority : readRecon->territoryPriority)
        priority = 4;
    back->process(red);
    EXPECT_EQ(back->defenders, read);
    EXPECT_EQ(wantedUnits(read), wanted - 1);
}

// Without a recon manager every territory reads as priority 5 and nothing is seen: the battalion is
// made but wants nobody, no gun is asked for and an intruder goes unnoticed.
TEST_F(defence, WithoutAReconManagerNothingGrowsAndNothingIsSeen) {
    for (int type : {33, 34, 35})
        red->setTypeCount(type, 1);
    unit* intruder = make(blue, kTank, objpos(16, 0, 16));
    jxtest::plantSighting(recon, kTank, intruder->handleRecord.handle, intruder->position, 2);
    ASSERT_TRUE(red->getBoltOns()->removeBoltOn(aiBoltOnManager::kRecon));
    ASSERT_EQ(red->getBoltOns()->getReconManager(), nullptr);
    runTo(aiTerritoryDefenceManager::kOpeningMs);
    aiTerritoryDefenceManager* m = defenderOf(0);
    aitest::takeOrders();
    m->process(red);
    battalion* b = defendersOf(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(wantedUnits(b), 0);
    EXPECT_TRUE(aitest::takeOrders().empty());
    for (int type : {52, 53, 54})
        EXPECT_EQ(resources->getBuildingValue(type), 0) << type;
}

} // namespace

// Defenders free for more than ten seconds of game time walk to their territory's centre or
// towards one of its edges; busy ones, carried ones and those free for less stay, and a member
// standing outside every territory ends the pass.
TEST_F(defence, IdleDefendersPatrolTheirTerritory) {
    // Territory 0 spans 0..32 on both axes: its centre and the eight points 11 from it.
    std::vector<objpos> goals{objpos(16, 0, 16)};
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx != 0 || dz != 0)
                goals.emplace_back(16.0f + 11.0f * float(dx), 0.0f, 16.0f + 11.0f * float(dz));
    const struct Case {
        const char* what;
        int64_t freeMs;
        bool busy, carried, outsideFirst;
        bool walks;
    } cases[] = {
        {"free for 10.5 s", 10500, false, false, false, true},
        {"free for 9.9 s", 9900, false, false, false, false},
        {"an order queued", 10500, true, false, false, false},
        {"carried", 10500, false, true, false, false},
        {"a member outside every territory first", 10500, false, false, true, false},
    };
    aiTerritoryDefenceManager* m = defenderOf(0);
    unit* carrier = make(red, kTank, objpos(30, 0, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battalion* b =
            red->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, territories[0], 0, 0);
        ASSERT_NE(b, nullptr);
        if (c.outsideFirst) {
            unit* outsider = make(red, kTank, objpos(-20, 0, -20));
            outsider->state = GS_STAND;
            b->addUnit(outsider);
        }
        unit* walker = make(red, kTank, objpos(6, 0, 6));
        b->addUnit(walker);
        walker->state = GS_STAND;
        if (c.busy)
            walker->orders.add(orderPacket(ORDER_GUARD), 0);
        walker->carrierHandle = c.carried ? carrier->handleRecord.handle : 0;
        for (battalionObject* r = b->firstMember; r; r = r->next)
            obj_index_list::getObject(r->handle)->updateBusyWord();
        runTo(gameClock.getTime() + c.freeMs);
        if (c.busy) {
            EXPECT_EQ(walker->busyWord, commandObj::kBusyOrders);
            EXPECT_EQ(walker->idleWatch.getElapsed(), 0);
        } else {
            EXPECT_GE(walker->idleWatch.getElapsed(), c.freeMs - 66);
        }
        aitest::takeOrders();

        // A walker stays free while its move is on its way: every run sends it on anew, so the
        // runs show the spread of the goals (the free spot lies within 2 cells of a goal).
        std::vector<aitest::order> moves;
        const int runs = c.walks ? 8 : 1;
        for (int run = 0; run < runs; ++run) {
            m->process(red);
            for (const aitest::order& o : aitest::takeOrders())
                if (o.type == ORDER_MOVE)
                    moves.push_back(o);
        }
        if (!c.walks) {
            EXPECT_TRUE(moves.empty());
        } else {
            ASSERT_EQ(moves.size(), size_t(runs));
            bool offCentre = false;
            for (const aitest::order& o : moves) {
                EXPECT_EQ(o.unit, walker->handleRecord.handle);
                EXPECT_EQ(territory::findAt(o.a), 0);
                float nearest = 1e9f;
                for (const objpos& g : goals)
                    nearest = std::min(nearest, std::hypot(o.a.x - g.x, o.a.z - g.z));
                EXPECT_LE(nearest, 3.0f) << o.a.x << " " << o.a.z;
                offCentre = offCentre || std::hypot(o.a.x - 16.0f, o.a.z - 16.0f) > 5.0f;
            }
            EXPECT_TRUE(offCentre);
        }
        walker->orders.clear();
        red->removeBattalion(b, false);
    }
}
