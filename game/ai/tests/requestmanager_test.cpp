// The request manager: each kind of request served (or dropped, or handed back) as its rules
// say, read off what it leaves behind: the battalions, the action engine's queue, the resource
// manager's tables; requests queued while it works wait for the next frame; the queue and the
// home territory through the player's archive, and hostile archives refused.
#include "ai/requestmanager.h"

#include "ai/resourcetables.h"
#include "ai/tests/aiworld.h"
#include "tests/support/reconsightings.h"
#include "world/tests/testbuilding.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using aitest::kCommandCentre;
using aitest::kConstructionRobot;
using aitest::kRobot;
using aitest::kTank;
using aitest::unit;

constexpr int kPsycho = 2;
constexpr int kPyro = 3;
constexpr int kEngineer = 8;
constexpr int kHeavyTank = 10;
constexpr int kAttackCopter = 21;
constexpr int kWasp = 24;
constexpr int kWeaponsFactory = 33; // the tanks' factory class (5)
constexpr int kRobotFactory = 35;
constexpr int kTower = 40;
constexpr int kAntiTankGun = 52;
constexpr int kHeavyGun = 53;
constexpr int kAntiAirGun = 54;

// A building of the test whose upgrade is ready when it says so.
class building : public jxtest::testFactory {
  public:
    using testFactory::testFactory;
    bool canUpgrade() override { return upgradable; }
    bool upgradable = false;
};

class requests : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        manager = giveAi(red);
        queue = red->getRequestManager();
        engine = red->getActionEngine();
        pool = red->getNullBattalion();
        // Every type within reach at tech level 1 unless a case says otherwise.
        for (int type = 1; type <= 70; ++type)
            objectInfoTable[type]->setTechLevel(1);
        objectInfo::resetDerivedTables();
        objectInfo::buildUnitClassLists();
        objectInfo::buildBuildingClassLists();
        objectInfo::computeMinTechLevels();
        // Every type may still be ordered.
        for (int type = 1; type <= 70; ++type)
            red->setTypeLimit(type, 100);
    }
    void TearDown() override {
        buildings.clear();
        aitest::world::TearDown();
    }
    building* make(int type, const objpos& at, player* owner = nullptr) {
        buildings.push_back(std::make_unique<building>(type, at, owner ? owner : red));
        building* b = buildings.back().get();
        b->maxHealth = b->health = 100.0f;
        return b;
    }
    using aitest::world::make;
    building* centre() {
        building* c = make(kCommandCentre, objpos(8, 0, 8));
        red->noteCommandCentre(c);
        return c;
    }
    unitResourceTable* units() const {
        return static_cast<unitResourceTable*>(manager->table(resourceTable::kUnits));
    }
    // A wish of the resource manager turned into a request and served.
    void wishUnit(int type) {
        manager->requestBuildUnit(type, 1);
        manager->process();
        queue->process();
    }
    std::vector<aiActionPacket*> actions() const {
        std::vector<aiActionPacket*> out;
        for (int32_t i = 0; engine->queuedAt(i); ++i)
            out.push_back(engine->queuedAt(i));
        return out;
    }
    int battalions() const {
        int n = 0;
        for (battalion* b = red->getFirstBattalion(); b; b = b->next)
            ++n;
        return n;
    }
    aiResourceManager* manager = nullptr;
    aiRequestManager* queue = nullptr;
    aiActionEngine* engine = nullptr;
    nullBattalion* pool = nullptr;
    std::vector<std::unique_ptr<building>> buildings;
};

TEST_F(requests, AUnitIsBuiltByTheFactoryOfItsClassWithTheLowestScore) {
    struct Case {
        const char* what;
        std::function<std::vector<building*>()> factories;
        // The factory (index into the list) given the build order; -1 none.
        int builds;
        int repairs;
    } cases[] = {
        {"two idle factories: the one found later",
         [this] {
             return std::vector<building*>{make(kWeaponsFactory, objpos(20, 0, 10)),
                                           make(kWeaponsFactory, objpos(30, 0, 10))};
         },
         1, -1},
        {"a damaged one scores its repair",
         [this] {
             auto f = std::vector<building*>{make(kWeaponsFactory, objpos(20, 0, 10)),
                                             make(kWeaponsFactory, objpos(30, 0, 10))};
             f[1]->health = 50.0f;
             return f;
         },
         0, -1},
        {"a factory below the unit's level scores its upgrade",
         [this] {
             objectInfoTable[kTank]->setTechLevel(1);
             auto f = std::vector<building*>{make(kWeaponsFactory, objpos(20, 0, 10)),
                                             make(kWeaponsFactory, objpos(30, 0, 10))};
             f[0]->upgradeLevel = 1;
             f[1]->upgradeLevel = 0;
             return f;
         },
         0, -1},
        {"the only factory damaged: a repair action instead",
         [this] {
             auto f = std::vector<building*>{make(kWeaponsFactory, objpos(20, 0, 10))};
             f[0]->health = 50.0f;
             return f;
         },
         -1, 0},
        {"a factory under construction, a killed one: not candidates",
         [this] {
             auto f = std::vector<building*>{make(kWeaponsFactory, objpos(20, 0, 10)),
                                             make(kWeaponsFactory, objpos(30, 0, 10)),
                                             make(kWeaponsFactory, objpos(40, 0, 10))};
             f[0]->state = GS_BUILD;
             f[1]->flags |= game_object::kKilledFlag;
             return f;
         },
         2, -1},
        {"a robot factory is no tank factory",
         [this] { return std::vector<building*>{make(kRobotFactory, objpos(20, 0, 10))}; }, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        centre();
        const std::vector<building*> factories = c.factories();
        wishUnit(kTank);
        const std::vector<aiActionPacket*> queued = actions();
        if (c.builds >= 0) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0]->action, AP_ACTION_CONSTRUCT);
            EXPECT_EQ(queued[0]->context, AP_CTYPE_UNIT);
            EXPECT_EQ(queued[0]->data, uint32_t(factories[size_t(c.builds)]->handleRecord.handle));
            EXPECT_EQ(queued[0]->value, kTank);
            EXPECT_EQ(queued[0]->battalion, nullptr);
            // Served: the request stays pending until the unit is built.
            EXPECT_EQ(units()->entryOf(kTank)->pending, 1);
        } else if (c.repairs >= 0) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0]->action, AP_ACTION_REPAIR);
            EXPECT_EQ(queued[0]->context, AP_CTYPE_BUILDING);
            EXPECT_EQ(queued[0]->data, uint32_t(factories[size_t(c.repairs)]->handleRecord.handle));
            EXPECT_EQ(queued[0]->value, kWeaponsFactory);
            // The unit request is consumed.
            EXPECT_EQ(units()->entryOf(kTank)->pending, 1);
        } else {
            // No factory: one of the class is wished at the command centre, the tanks wait
            // for it, the request goes back.
            EXPECT_TRUE(queued.empty());
            EXPECT_EQ(manager->getBuildingValue(kWeaponsFactory), 1);
            EXPECT_TRUE(units()->entryOf(kTank)->waitingForFactory);
            EXPECT_EQ(units()->entryOf(kTank)->pending, 0);
        }
    }
}

TEST_F(requests, AMissingFactoryIsWishedOnlyOnce) {
    centre();
    wishUnit(kTank);
    EXPECT_EQ(manager->getBuildingValue(kWeaponsFactory), 1);
    // The tanks wait; another class's release lets them ask again: the factory is wished
    // already, no second one.
    manager->factoryAvailable(objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY);
    manager->process();
    queue->process();
    EXPECT_EQ(manager->getBuildingValue(kWeaponsFactory), 1);
}

TEST_F(requests, AUnitAboveThePlayersTechLevelAsksForTheCommandCentresUpgrade) {
    centre();
    make(kWeaponsFactory, objpos(20, 0, 10));
    objectInfoTable[kTank]->setTechLevel(3);
    wishUnit(kTank);
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(manager->isCommandCentreUpgradeWanted());
    EXPECT_TRUE(units()->entryOf(kTank)->waitingForTechLevel);
    EXPECT_EQ(units()->entryOf(kTank)->pending, 0);
    // Asked once only.
    const int32_t upgrades = manager->table(resourceTable::kUpgrades)->valueTotal;
    manager->clearUnitsWaiting(1);
    manager->process();
    queue->process();
    EXPECT_EQ(manager->table(resourceTable::kUpgrades)->valueTotal, upgrades);
}

TEST_F(requests, StaleOrMissingTargetsAndOtherCombinationsAreDropped) {
    unit* gone = make(blue, kTank, objpos(30, 0, 30));
    const uint32_t stale = uint32_t(gone->handleRecord.handle);
    removeUnit(gone);
    const struct {
        const char* what;
        int32_t kind, context;
        uint32_t target;
    } cases[] = {
        {"an attack on a stale unit", 3, AP_CTYPE_UNIT, stale},
        {"an attack on nothing", 3, AP_CTYPE_BUILDING, 0},
        {"a capture of a stale unit", 4, AP_CTYPE_UNIT, stale},
        {"a capture of a stale flag", 4, AP_CTYPE_FLAG, stale},
        {"a repair of a stale building", 5, AP_CTYPE_BUILDING, stale},
        {"an upgrade of a stale flag", 6, AP_CTYPE_FLAG, stale},
        {"a defence of a stale building", 7, AP_CTYPE_BUILDING, stale},
        {"an attack on a position", 3, AP_CTYPE_POSITION, stale},
        {"an unknown kind", 9, AP_CTYPE_UNIT, stale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue->queueTargetRequest(c.kind, c.context, c.target, -2);
        queue->process();
        EXPECT_EQ(queue->queued(), 0);
        EXPECT_EQ(battalions(), 0);
        EXPECT_TRUE(actions().empty());
    }
    // A capture of a robot is dropped too (traced), and of a flag with a type.
    unit* robot = make(blue, kRobot, objpos(30, 0, 30));
    queue->queueTargetRequest(4, AP_CTYPE_UNIT, uint32_t(robot->handleRecord.handle), -2);
    aiRequestPacket* typed =
        queue->queueTargetRequest(4, AP_CTYPE_FLAG, uint32_t(flagOf(3)->handleRecord.handle), -2);
    typed->objectType = 138;
    queue->process();
    EXPECT_EQ(battalions(), 0);
}

TEST_F(requests, AFlagUpgradeIsAnActionOnTheFlag) {
    terrFlag* flag = flagOf(1);
    queue->queueTargetRequest(6, AP_CTYPE_FLAG, uint32_t(flag->handleRecord.handle), -2);
    queue->process();
    const std::vector<aiActionPacket*> queued = actions();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->action, AP_ACTION_UPGRADE);
    EXPECT_EQ(queued[0]->context, AP_CTYPE_FLAG);
    EXPECT_EQ(queued[0]->data, uint32_t(flag->handleRecord.handle));
    EXPECT_EQ(queued[0]->value, 138);
}

TEST_F(requests, TheCommandCentreIsUpgradedOrItsRequiredBuildingWished) {
    // No command centre: the upgrade waits.
    manager->requestUpgrade(kCommandCentre);
    manager->process();
    queue->process();
    EXPECT_TRUE(actions().empty());
    auto* upgrades = manager->table(resourceTable::kUpgrades);
    EXPECT_EQ(upgrades->pendingTotal, 0);
    // A centre that cannot upgrade yet: the building the next level needs is wished (the
    // table's entry for level 1, a robot factory), unless one is owned or wished.
    building* c = centre();
    manager->refreshTables();
    manager->process();
    queue->process();
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(manager->getBuildingValue(kRobotFactory), 1);
    manager->refreshTables();
    manager->process();
    queue->process();
    EXPECT_EQ(manager->getBuildingValue(kRobotFactory), 1) << "wished once";
    // Ready: the upgrade order goes to the action engine.
    c->upgradable = true;
    manager->refreshTables();
    manager->process();
    queue->process();
    const std::vector<aiActionPacket*> queued = actions();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->action, AP_ACTION_UPGRADE);
    EXPECT_EQ(queued[0]->context, AP_CTYPE_BUILDING);
    EXPECT_EQ(queued[0]->data, uint32_t(c->handleRecord.handle));
    EXPECT_EQ(queued[0]->value, kCommandCentre);
}

TEST_F(requests, ARepairGoesToTheCheapestFreeConstructionRobotOfThePool) {
    building* site = make(kTower, objpos(40, 0, 40));
    site->state = GS_BUILD;
    // Near but busy in a battalion; near but dying; far; nearer.
    unit* inBattalion = make(red, kConstructionRobot, objpos(41, 0, 40));
    battalion* other =
        red->createBattalionAtPosition(AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 0);
    other->addUnitCount(kConstructionRobot, 1);
    other->takeUnit(inBattalion);
    unit* dying = make(red, kConstructionRobot, objpos(41, 0, 41));
    pool->takeUnit(dying);
    dying->state = GS_DYING;
    unit* far = make(red, kConstructionRobot, objpos(5, 0, 5));
    pool->takeUnit(far);
    unit* near = make(red, kConstructionRobot, objpos(30, 0, 40));
    pool->takeUnit(near);
    for (unit* u : {inBattalion, dying, far, near})
        red->storeObject(u);
    queue->queueTargetRequest(5, AP_CTYPE_BUILDING, uint32_t(site->handleRecord.handle), -2);
    queue->process();
    std::vector<aiActionPacket*> queued = actions();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->action, AP_ACTION_REPAIR);
    EXPECT_EQ(queued[0]->data, uint32_t(near->handleRecord.handle));
    EXPECT_EQ(queued[0]->target, uint32_t(site->handleRecord.handle));
    EXPECT_EQ(queued[0]->battalion, nullptr);
    engine->process();
    // A building that is not under construction is not repaired.
    site->state = GS_WORK;
    queue->queueTargetRequest(5, AP_CTYPE_BUILDING, uint32_t(site->handleRecord.handle), -2);
    queue->process();
    EXPECT_TRUE(actions().empty());
}

TEST_F(requests, WithoutAFreeRobotARepairWishesOneAndWaits) {
    building* site = make(kTower, objpos(40, 0, 40));
    site->state = GS_BUILD;
    centre();
    manager->requestRepair(resourceTable::kRepairs, 1, site);
    manager->process();
    ASSERT_EQ(queue->queued(), 1);
    const int32_t allowance = red->getAllowance(kConstructionRobot);
    queue->process();
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(manager->getUnitValue(kConstructionRobot), 1);
    EXPECT_EQ(red->getAllowance(kConstructionRobot), allowance - 1);
    auto* repairs = manager->table(resourceTable::kRepairs);
    EXPECT_EQ(repairs->pendingTotal, 0);
    EXPECT_EQ(repairs->pendingTotal, repairs->sumOfPending());
}

TEST_F(requests, ABuildingIsBuiltByAConstructionBattalionAtItsPlace) {
    unit* builder = nullptr;
    const struct {
        const char* what;
        std::function<void()> wish;
        int32_t action;
        bool byUnit, byTerritory;
    } cases[] = {
        {"by a unit",
         [&] {
             auto* sites =
                 static_cast<buildingResourceTable*>(manager->table(resourceTable::kBuildings));
             sites->addBuilder(kTower, builder->handleRecord.handle);
             sites->valueTotal += 1;
             sites->addValue(kTower, 1);
         },
         AP_ACTION_CONSTRUCT, true, false},
        {"in a territory", [this] { manager->requestBuildBuilding(kTower, 1, territories[2]); },
         AP_ACTION_CONSTRUCT, false, true},
        {"at a position",
         [this] { manager->requestBuildBuilding(kTower, 1, objpos(40, 0, 40), false); },
         AP_ACTION_CONSTRUCT, false, false},
        {"at an exact position",
         [this] { manager->requestBuildBuilding(kTower, 1, objpos(40, 0, 40), true); },
         AP_ACTION_CONSTRUCT_EXACT_POS, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        centre();
        builder = make(red, kConstructionRobot, objpos(20, 0, 20));
        c.wish();
        manager->process();
        queue->process();
        battalion* b = red->getFirstBattalion();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->action, c.action);
        EXPECT_EQ(b->kind, AP_CTYPE_BUILDING);
        EXPECT_EQ(b->buildingType, kTower);
        EXPECT_EQ(b->priority, 1);
        EXPECT_EQ(b->leaderType, kConstructionRobot);
        EXPECT_EQ(b->getWanted(kConstructionRobot), 1);
        EXPECT_EQ(b->targetHandle, c.byUnit ? builder->handleRecord.handle : 0);
        EXPECT_EQ(b->targetTerritory, c.byTerritory ? territories[2] : nullptr);
        // The pool has no robot: one is ordered.
        EXPECT_TRUE(b->isOrdered(kConstructionRobot));
    }
}

TEST_F(requests, ABuildingAboveThePlayersLevelGoesBackToWaitingForItsPlace) {
    centre();
    objectInfoTable[kTower]->setTechLevel(2);
    manager->requestBuildBuilding(kTower, 1, territories[1]);
    manager->process();
    queue->process();
    EXPECT_EQ(battalions(), 0);
    EXPECT_TRUE(manager->isCommandCentreUpgradeWanted());
    auto* table = static_cast<buildingResourceTable*>(manager->table(resourceTable::kBuildings));
    EXPECT_EQ(table->pendingTotal, 0);
    EXPECT_EQ(table->siteCount(kTower), 1);
}

TEST_F(requests, ACaptureTakesTheNearestRobotNotServingANearerCapture) {
    unit* prize = make(neutral, kTank, objpos(40, 0, 40));
    unit* other = make(neutral, kTank, objpos(60, 0, 10));
    // A robot of another capture, nearer to this prize than to its own: it moves over.
    battalion* old = red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, other, 0, 0);
    old->addUnitCount(kRobot, 1);
    unit* robot = make(red, kRobot, objpos(38, 0, 40));
    old->takeUnit(robot);
    red->storeObject(robot);
    const int32_t allowance = red->getAllowance(kRobot);
    queue->queueTargetRequest(4, AP_CTYPE_UNIT, uint32_t(prize->handleRecord.handle), -2);
    queue->process();
    battalion* b = red->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, prize);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->leaderHandle, robot->handleRecord.handle);
    EXPECT_EQ(b->leaderType, kRobot);
    EXPECT_EQ(red->getAllowance(kRobot), allowance + 1);
    // The old capture lost its only place: it asked for its prize again, which waits for the
    // next frame.
    EXPECT_EQ(red->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, other), nullptr);
    ASSERT_EQ(queue->queued(), 1);
    EXPECT_EQ(queue->queuedAt(0)->target, uint32_t(other->handleRecord.handle));
    // Next frame: no robot left (the only one serves the nearer capture), a type is picked.
    queue->process();
    battalion* again = red->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, other);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->leaderHandle, 0);
    EXPECT_EQ(objectInfo::getUnitClassOf(again->leaderType), objectInfo::UNIT_CLASS_GROUND_ROBOT);
    EXPECT_EQ(again->getWanted(again->leaderType), 1);
}

TEST_F(requests, ARobotPickComesByItsSixteenthTryOrTheWantedUnitIsDropped) {
    // Only the last robot of the class list is at the player's level: a draw reaches it only at
    // the generator's highest state, so most picks of 1,000 draws find nothing.
    const int cls = objectInfo::UNIT_CLASS_GROUND_ROBOT;
    const int32_t* list = objectInfo::getUnitClassList(cls);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list[0], 2);
    const int32_t onlyOne = list[list[0]];
    for (int32_t i = 1; i < list[0]; ++i)
        objectInfoTable[list[i]]->setTechLevel(2);
    objectInfo::resetDerivedTables();
    objectInfo::buildUnitClassLists();
    objectInfo::computeMinTechLevels();
    ASSERT_EQ(red->getTechLevel(), 1);
    // The picks a seed needs before one finds the robot (the capture's battalion draws its
    // formation kind first); 17 stands for more than 16.
    auto picksNeeded = [&](int seed) {
        oxCRandom r;
        r.setSeed(seed);
        r.get(6.99f);
        for (int picks = 1; picks <= 16; ++picks)
            if (objectInfo::pickRandomUnit(r, cls, 1) != 0)
                return picks;
        return 17;
    };
    int seedOf[18] = {};
    for (int seed = 1; seed < 65536 && (!seedOf[15] || !seedOf[16] || !seedOf[17]); ++seed)
        if (const int n = picksNeeded(seed); n >= 15 && !seedOf[n])
            seedOf[n] = seed;
    struct Case {
        int picks;
        int32_t wanted;
    } cases[] = {{15, 1}, {16, 1}, {17, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picks);
        ASSERT_NE(seedOf[c.picks], 0);
        unit* prize = make(neutral, kTank, objpos(40.0f + float(c.picks), 0, 40));
        gameRandom.setSeed(seedOf[c.picks]);
        queue->queueTargetRequest(4, AP_CTYPE_UNIT, uint32_t(prize->handleRecord.handle), -2);
        queue->process();
        battalion* b = red->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, prize);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getWanted(onlyOne), c.wanted);
        EXPECT_EQ(b->wantedCount, c.wanted);
        EXPECT_EQ(b->leaderType, c.wanted ? onlyOne : 0);
    }
}

// A flag's capture: who leads it and what comes against the guns the recon manager saw.
class flagCaptures : public requests {
  protected:
    battalion* capture(terrFlag* flag, int32_t persistent = -2) {
        queue->queueTargetRequest(4, AP_CTYPE_FLAG, uint32_t(flag->handleRecord.handle),
                                  persistent);
        queue->process();
        return red->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, flag);
    }
};

TEST_F(flagCaptures, AnUncontestedFlagIsTakenByAConstructionRobotAContestedOneByAFighter) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t leader;
    } cases[] = {
        {"uncontested", [] {}, kConstructionRobot},
        {"after the quiet opening", [] { runTo(60067); }, kPsycho},
        {"a taker at the flag",
         [this] {
             flagOf(3)->takerHandle = make(blue, kRobot, objpos(50, 0, 50))->handleRecord.handle;
         },
         kPsycho},
        {"a Psycho in the pool", [this] { pool->takeUnit(make(red, kPsycho, objpos(5, 0, 5))); },
         kPsycho},
        {"a robot factory owned", [this] { make(kRobotFactory, objpos(10, 0, 30)); }, kPsycho},
        // The idle robots choose: Pyro, Tough, Psycho, Sniper, Laser in turn, the last wins.
        {"idle lasers and pyros",
         [this] {
             runTo(60067);
             pool->takeUnit(make(red, kPyro, objpos(5, 0, 5)));
             pool->takeUnit(make(red, kRobot, objpos(6, 0, 5)));
         },
         kRobot},
        {"an idle pyro above the tech level",
         [this] {
             runTo(60067);
             objectInfoTable[kPyro]->setTechLevel(2);
             pool->takeUnit(make(red, kPyro, objpos(5, 0, 5)));
         },
         kPsycho},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.set();
        battalion* b = capture(flagOf(3), 7);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->leaderType, c.leader);
        EXPECT_GE(b->getWanted(c.leader), 1);
        EXPECT_EQ(b->buildingType, 138);
        EXPECT_EQ(b->persistent, 7);
        EXPECT_TRUE(b->spareByte) << "the flag is the neutral player's";
        // Without a recon manager nothing else is wanted.
        EXPECT_EQ(b->wantedCount, 1);
    }
}

TEST_F(flagCaptures, TheGunsSightedBringTheirCounterMeasures) {
    red->setBoltOns(new aiBoltOnManagerManager);
    aiReconManager* recon = jxtest::giveRecon(red);
    recon->territoryPriority[3] = 2;
    red->setCredits(10000); // rich
    // The guns of the flag's owner within the radius of stance 2 (15) around the flag, and what
    // the question leaves out: a gun 15.5 away and a neutral one at the flag.
    const objpos at = flagOf(3)->position;
    auto around = [&at](float d, int k) {
        return objpos(at.x + d * std::cos(float(k)), 0, at.z + d * std::sin(float(k)));
    };
    const int guns[] = {kAntiTankGun, kAntiTankGun, kAntiTankGun, kHeavyGun, kAntiAirGun};
    for (int k = 0; k < 5; ++k)
        jxtest::plantSighting(recon, guns[k], 900 + k, around(14.9f, k), 2);
    jxtest::plantSighting(recon, kAntiAirGun, 905, around(15.5f, 5), 2);
    jxtest::plantSighting(recon, kAntiAirGun, 906, at, 0);
    flagOf(3)->owner = blue;
    battalion* b = capture(flagOf(3));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->spareByte);
    // The sightings make the capture contested: a Psycho leads.
    EXPECT_EQ(b->leaderType, kPsycho);
    // Three anti-tank guns: (3 + 1) / 2 attack copters; rich with one heavy gun: (1 + 2) / 2
    // wasps; one anti-air gun: (1 + 1) / 2 heavy tanks; an engineer for a territory of
    // priority 2.
    EXPECT_GE(b->getWanted(kAttackCopter), 2);
    EXPECT_GE(b->getWanted(kWasp), 1);
    EXPECT_GE(b->getWanted(kHeavyTank), 1);
    EXPECT_GE(b->getWanted(kEngineer), 1);
    // The counters drawn for the sightings: at most six picks, at most one per sighting (5).
    int32_t wanted = 0;
    for (int type = 1; type <= 31; ++type)
        wanted += b->getWanted(type);
    EXPECT_EQ(wanted, b->wantedCount);
    EXPECT_LE(wanted, 1 + 5 + 2 + 1 + 1 + 1) << "no stand-ins: the pool is empty";
}

TEST_F(flagCaptures, GunsBeyondTheStancesRadiusOrNeutralOnesLeaveTheFlagUncontested) {
    red->setBoltOns(new aiBoltOnManagerManager);
    aiReconManager* recon = jxtest::giveRecon(red);
    const objpos at = flagOf(3)->position;
    jxtest::plantSighting(recon, kAntiTankGun, 900, objpos(at.x + 15.5f, 0, at.z), 2);
    jxtest::plantSighting(recon, kAntiTankGun, 901, at, 0);
    flagOf(3)->owner = blue;
    battalion* b = capture(flagOf(3));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->leaderType, kConstructionRobot);
    EXPECT_EQ(b->getWanted(kAttackCopter), 0);
}

// Every unit type the same fighter: one weapon of the test (damage 10 every second, no reach)
// and armour 10, speed 1; every entry among them 0.5.
void armAllAlike(int weapon, int first, int last) {
    for (int type = first; type <= last; ++type) {
        objectInfo& r = *objectInfoTable[type];
        r.setDefaultWeapon(weapon);
        r.setMaxWeapons(1);
        r.setArmour(10.0f);
        r.setMovementSpeed(1.0f);
        r.visibleRange = 10.0f;
    }
    objectInfo& w = *objectInfoTable[weapon];
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        w.setDamage(10.0f, slot);
        w.setFireRate(1000.0f, slot);
        w.setTargetMaxRange(0.0f, slot);
        w.setTargetMinRange(0.0f, slot);
        w.setMovementType(0, slot);
        w.setShotDamageRadius(0.0f, slot);
    }
}

constexpr int kWeaponA = 101;
constexpr int kWeaponB = 102;

TEST_F(requests, AnAttackForceIsComposedOfCountersUpToTheStancesStrength) {
    armAllAlike(kWeaponA, 1, 31);
    buildEffectivenessMatrix();
    unit* target = make(blue, kTank, objpos(50, 0, 50));
    oxCList<int32_t> counters;
    for (int stance : {1, 2, 3}) {
        SCOPED_TRACE(stance);
        red->aiAttackStance = stance;
        // The counters within the stance's slack (0.3, 0.2, 0.1 at difficulty 0).
        campaignDifficulty = 0;
        counters.count = 0;
        findCounterTypes(counters, kTank, 1, 0.05f, 0.4f - 0.1f * float(stance));
        queue->queueTargetRequest(3, AP_CTYPE_UNIT, uint32_t(target->handleRecord.handle), -1);
        queue->process();
        battalion* b = red->findBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT, target);
        ASSERT_NE(b, nullptr);
        // Counters are drawn until their strength meets the target's times (4 - stance): the
        // last one drawn (the leader) tipped it.
        const float wanted = getTypeEffectivenessAverage(kTank) * float(4 - stance);
        float sum = 0.0f;
        for (int type = 1; type <= 31; ++type) {
            sum += float(b->getWanted(type)) * getTypeEffectivenessAverage(type);
            if (b->getWanted(type) > 0)
                EXPECT_GE(counters.find(type), 0) << type << " is no counter";
        }
        ASSERT_NE(b->leaderType, 0);
        EXPECT_GE(b->getWanted(b->leaderType), 1);
        EXPECT_GE(sum, wanted);
        EXPECT_LT(sum - getTypeEffectivenessAverage(b->leaderType), wanted);
        EXPECT_EQ(b->persistent, -1) << "only a building's attack takes the request's value";
        red->removeBattalion(b, true);
    }
}

TEST_F(requests, AnAttackForceDropsCountersOfNoStrength) {
    // The counters (1..19) reach nothing while the types 20..31 reach 3 units further: against
    // them each counter's entry is 0.5 - 3, so every counter's average is below 0. The Psycho
    // reaches as far (its average is above 0) but is above the tech level: no counter gives
    // strength, and the wasp (unarmed) none either: the force stays empty, the loop ends.
    armAllAlike(kWeaponA, 1, 19);
    armAllAlike(kWeaponB, 20, 31);
    for (int slot = 0; slot < kWeaponSlots; ++slot)
        objectInfoTable[kWeaponB]->setTargetMaxRange(300.0f, slot);
    objectInfoTable[kPsycho]->setDefaultWeapon(kWeaponB);
    objectInfoTable[kPsycho]->setTechLevel(5);
    objectInfoTable[kWasp]->setMaxWeapons(0);
    buildEffectivenessMatrix();
    ASSERT_GT(getTypeEffectivenessAverage(kPsycho), 0.0f);
    ASSERT_LT(getTypeEffectivenessAverage(kRobot), 0.0f);
    ASSERT_EQ(getTypeEffectivenessAverage(kWasp), 0.0f);
    building* target = make(kTower, objpos(50, 0, 50), blue);
    queue->queueTargetRequest(3, AP_CTYPE_BUILDING, uint32_t(target->handleRecord.handle), 9);
    queue->process();
    battalion* b = red->findBattalion(AP_ACTION_ATTACK, AP_CTYPE_BUILDING, target);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->wantedCount, 0);
    EXPECT_EQ(b->leaderType, 0);
    EXPECT_EQ(b->persistent, 9);
}

TEST_F(requests, AnAttackForceStopsAt32Units) {
    // A gunboat nobody can hurt, a hundred times as fast: a ship has no counters, and its
    // strength times 3 asks for more than 32 wasps.
    constexpr int kGunboat = 27;
    armAllAlike(kWeaponA, 1, 31);
    objectInfoTable[kGunboat]->setArmour(10000.0f);
    objectInfoTable[kGunboat]->setMovementSpeed(100.0f);
    buildEffectivenessMatrix();
    ASSERT_GT(getTypeEffectivenessAverage(kGunboat) * 3.0f,
              33.0f * getTypeEffectivenessAverage(kWasp));
    unit* target = make(blue, kGunboat, objpos(50, 0, 50));
    red->aiAttackStance = 1;
    queue->queueTargetRequest(3, AP_CTYPE_UNIT, uint32_t(target->handleRecord.handle), -2);
    queue->process();
    battalion* b = red->findBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT, target);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->wantedCount, aiRequestManager::kMaxForce);
    EXPECT_EQ(b->getWanted(kWasp), aiRequestManager::kMaxForce);
    EXPECT_EQ(b->leaderType, kWasp);
}

TEST_F(requests, ADefenceDrawsItsNumberFromTheGameplayGenerator) {
    building* home = make(kTower, objpos(40, 0, 40));
    unit* enemy = make(blue, kTank, objpos(45, 0, 40));
    (void)enemy;
    const int effectSeed = effectRandom.getSeed();
    oxCRandom expected = gameRandom;
    expected.get(6.99f); // the battalion's formation kind
    const auto n = int32_t(expected.get(1.0f, 5.0f));
    queue->queueTargetRequest(7, AP_CTYPE_BUILDING, uint32_t(home->handleRecord.handle), -2);
    queue->process();
    EXPECT_EQ(effectRandom.getSeed(), effectSeed);
    battalion* b = red->findBattalion(AP_ACTION_DEFEND, AP_CTYPE_BUILDING, home);
    ASSERT_NE(b, nullptr);
    // n armed picks and one counter for the enemy tank within 25.
    EXPECT_EQ(b->wantedCount, n + 1);
    EXPECT_NE(b->leaderType, 0);
}

TEST_F(requests, TheHomeTerritoryIsTheCommandCentresOnceItStands) {
    queue->process();
    EXPECT_EQ(queue->getHomeTerritory(), nullptr);
    building* c = make(kCommandCentre, objpos(50, 0, 10));
    red->noteCommandCentre(c);
    queue->process();
    EXPECT_EQ(queue->getHomeTerritory(), territories[territory::findAt(objpos(50, 0, 10))]);
}

TEST_F(requests, TheQueueAndTheHomeComeBackWithThePlayer) {
    // (A unit of the command centre's type: the store keeps no building to save.)
    red->noteCommandCentre(make(red, kCommandCentre, objpos(50, 0, 10)));
    queue->process();
    queue->queueRequest(1, AP_CTYPE_UNIT, kTank);
    queue->queueRequestInTerritory(1, AP_CTYPE_BUILDING, kTower, territories[3]);
    queue->queueRequestAtPosition(2, AP_CTYPE_BUILDING, kTower, objpos(12, 0, 13));
    queue->queueTargetRequest(4, AP_CTYPE_FLAG, 4242, 5);
    std::string error;
    std::unique_ptr<player> read = load(save(red), &error);
    ASSERT_NE(read, nullptr) << error;
    aiRequestManager* readQueue = read->getRequestManager();
    ASSERT_NE(readQueue, nullptr);
    EXPECT_EQ(readQueue->getPlayer(), read.get());
    EXPECT_EQ(readQueue->getHomeTerritory(), queue->getHomeTerritory());
    ASSERT_EQ(readQueue->queued(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const aiRequestPacket &a = *queue->queuedAt(i), &b = *readQueue->queuedAt(i);
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.context, b.context) << i;
        EXPECT_EQ(a.objectType, b.objectType) << i;
        EXPECT_EQ(a.target, b.target) << i;
        EXPECT_EQ(a.where, b.where) << i;
        EXPECT_EQ(a.position.x, b.position.x) << i;
        EXPECT_EQ(a.persistent, b.persistent) << i;
    }
    ASSERT_NE(read->getActionEngine(), nullptr);
    EXPECT_EQ(read->getActionEngine()->getPlayer(), read.get());
}

TEST_F(requests, HostileRequestArchivesFailTheRead) {
    queue->queueRequestInTerritory(1, AP_CTYPE_BUILDING, kTower, territories[3]);
    const std::vector<unsigned char> sound = save(red);
    struct Case {
        const char* what;
        const char* after;
        int32_t value, with;
    } cases[] = {
        {"a kind of none", "aiRequestPacket", 1, 99},
        {"a territory the level has not", "aiRequestPacket", 3, 77},
        {"a queue longer than the archive", "aiRequestManager", 1, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = sound;
        ASSERT_TRUE(aitest::patchAfter(bytes, c.after, c.value, c.with));
        std::string error;
        EXPECT_EQ(load(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
