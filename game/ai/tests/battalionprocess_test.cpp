// A battalion's own work on the shipped catalogue and matrix, over 64 x 64 cells of land: filling
// from the pool and by orders (one order per type at a time), the pool's ranking, the rally
// point, the members' orders, the frame step's guards (250, 500 and 2,500 ms) and the capture's
// stall limits by stance, the nearest defence, a stalled capture's reinforcement (air and ground
// lists, regions, units that fit no transport), the flag grab's hand-over and a construction's
// end. Orders are read off the order messages the battalion queued.
#include "ai/battalion.h"

#include "ai/actionengine.h"
#include "ai/battalionprocess.h"
#include "ai/effectiveness.h"
#include "ai/tests/aiworld.h"
#include "catalogue/options.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "tests/support/landmap.h"
#include "world/combat.h"

#include "oxfile.h"
#include "testutil.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using aitest::kConstructionRobot;
using aitest::kRobot;
using aitest::kTank;
using aitest::order;
using aitest::unit;

constexpr int kFactory = 35;
// A frame of the fixture's clock: running to a time ends less than this past it.
constexpr int kFrameMs = 66;

// A unit carrying the catalogue's weapon of its type, looking for targets on its own.
class armedUnit : public unit {
  public:
    armedUnit(player* owner, int type, const objpos& at) : unit(owner, type, at) {
        auto* c = new ::combat;
        c->attachTo(this);
        c->weaponType = objectInfoTable[type]->getDefaultWeapon();
        c->aggression = AGGRESSION_AUTO_TARGET;
    }
};

class process : public aitest::worldOn<oxtest::GameRootTest> {
  protected:
    void SetUp() override {
        worldOn::SetUp();
        ASSERT_TRUE(aitest::loadShippedTuning());
        buildEffectivenessMatrix();
        ground = std::make_unique<jxtest::landMap>(aitest::kSide);
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        manager = giveAi(red);
        pool = red->getNullBattalion();
        for (int type = 1; type <= 70; ++type)
            red->setTypeLimit(type, 100);
    }
    void TearDown() override {
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        ground.reset();
        worldOn::TearDown();
        delete theTuning;
        theTuning = nullptr;
    }
    battalion* group(int32_t action, int32_t kind, std::vector<std::pair<int, int>> wants = {}) {
        battalion* b = red->createBattalionAtPosition(action, kind, objpos(), 0, 0);
        for (auto [type, n] : wants)
            b->addUnitCount(type, n);
        return b;
    }
    unit* pooled(int type, const objpos& at) {
        unit* u = make(red, type, at);
        pool->addUnit(u);
        return u;
    }
    armedUnit* armed(player* owner, int type, const objpos& at) {
        units.push_back(std::make_unique<armedUnit>(owner, type, at));
        return static_cast<armedUnit*>(units.back().get());
    }
    int32_t unitsWished(int type) { return manager->table(resourceTable::kUnits)->getValue(type); }
    // Zones 1 (x below 32) and 2 (the rest) on the region map.
    static void splitRegions() {
        for (int x = 0; x < aitest::kSide; ++x)
            for (int z = 0; z < aitest::kSide; ++z)
                attributeMap::zoneGrid[x * attributeMap::kGridSide + z] = x < 32 ? 1 : 2;
    }
    static int h(const commandObj* o) { return o->handleRecord.handle; }
    // A unit's queue holds one move to the place.
    static void moving(unit* u, const objpos& to) {
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, to);
        u->orders.append(move);
    }

    std::unique_ptr<jxtest::landMap> ground;
    aiResourceManager* manager = nullptr;
    nullBattalion* pool = nullptr;
};

TEST_F(process, AShortTypeIsOrderedOnceAndAgainOnlyAfterItsUnitJoined) {
    battalion* b = group(AP_ACTION_RECON, AP_CTYPE_POSITION, {{kTank, 2}});
    const int32_t allowance = red->getAllowance(kTank);
    EXPECT_FALSE(b->primaryProcess(objpos(20, 0, 20)));
    EXPECT_EQ(unitsWished(kTank), 1);
    EXPECT_TRUE(b->isOrdered(kTank));
    EXPECT_EQ(red->getAllowance(kTank), allowance - 1);
    // Still on order: nothing more is asked for.
    EXPECT_FALSE(b->primaryProcess(objpos(20, 0, 20)));
    b->update();
    EXPECT_EQ(unitsWished(kTank), 1);
    // The ordered tank arrives in the pool and is taken; the second is ordered now.
    pooled(kTank, objpos(10, 0, 10));
    EXPECT_FALSE(b->primaryProcess(objpos(20, 0, 20)));
    EXPECT_EQ(b->getHave(kTank), 1);
    EXPECT_EQ(unitsWished(kTank), 2);
    EXPECT_EQ(red->getAllowance(kTank), allowance - 2);
    pooled(kTank, objpos(12, 0, 10));
    EXPECT_TRUE(b->primaryProcess(objpos(20, 0, 20)));
    EXPECT_EQ(b->memberCount, 2);

    // A type the owner may have no more of is not ordered: the battalion waits for the pool.
    red->setTypeLimit(kRobot, 0);
    battalion* waiting = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kRobot, 1}});
    EXPECT_FALSE(waiting->primaryProcess(objpos(20, 0, 20)));
    EXPECT_EQ(unitsWished(kRobot), 0);
    EXPECT_FALSE(waiting->isOrdered(kRobot));
}

TEST_F(process, ThePoolGivesItsNearestIdleUnitsAndThePoolOrderBreaksTies) {
    // Idle tanks at 10 and 5 units from (30, 30), one at 5 found later, one busy on a patrol
    // that would be nearest.
    unit* far = pooled(kTank, objpos(20, 0, 30));
    unit* nearFirst = pooled(kTank, objpos(25, 0, 30));
    unit* nearSecond = pooled(kTank, objpos(35, 0, 30));
    unit* busy = pooled(kTank, objpos(30, 0, 31));
    busy->awaitingBattalion = true;
    const struct {
        const char* what;
        objpos at;
        int n;
        std::vector<unit*> taken;
    } cases[] = {
        {"the nearest, the first found of two equal", objpos(30, 0, 30), 1, {nearFirst}},
        {"both equal ones before the far one", objpos(30, 0, 30), 2, {nearFirst, nearSecond}},
        {"more than there are", objpos(30, 0, 30), 5, {nearFirst, nearSecond, far}},
        // Without a position every unit ranks at 500: the pool's order.
        {"no position", objpos(), 2, {far, nearFirst}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pool in its first order again.
        pool->handUnitsTo(true);
        for (unit* u : {far, nearFirst, nearSecond, busy})
            pool->addUnit(u);
        battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_POSITION, {{kTank, c.n}});
        objpos at = c.at;
        EXPECT_TRUE(b->getUnitsFromNullBattalion(kTank, c.n, at));
        ASSERT_EQ(b->memberCount, int32_t(c.taken.size()));
        for (unit* u : c.taken)
            EXPECT_NE(b->findMember(u), nullptr) << u->position.x;
        EXPECT_EQ(b->findMember(busy), nullptr);
        red->removeBattalion(b, true);
    }
    // Nothing idle of the type: false and nothing taken.
    battalion* none = group(AP_ACTION_ATTACK, AP_CTYPE_POSITION, {{kRobot, 1}});
    objpos at(30, 0, 30);
    EXPECT_FALSE(none->getUnitsFromNullBattalion(kRobot, 1, at));
    EXPECT_EQ(none->memberCount, 0);
}

TEST_F(process, ConstructionRobotsRankByTheirWayToTheTargetWhichFillsAnEmptyPosition) {
    unit* farRobot = pooled(kConstructionRobot, objpos(5, 0, 5));
    unit* nearRobot = pooled(kConstructionRobot, objpos(50, 0, 50));
    unit* site = make(red, kFactory, objpos(55, 0, 55));
    battalion* b = group(AP_ACTION_CONSTRUCT, AP_CTYPE_BUILDING, {{kConstructionRobot, 1}});
    b->targetHandle = h(site);
    objpos at;
    EXPECT_TRUE(b->getUnitsFromNullBattalion(kConstructionRobot, 1, at));
    EXPECT_NE(b->findMember(nearRobot), nullptr);
    EXPECT_EQ(b->findMember(farRobot), nullptr);
    // The target's position was used and written back.
    EXPECT_FLOAT_EQ(at.x, 55.0f);
    EXPECT_FLOAT_EQ(at.z, 55.0f);
    // Without a target and a position the queues alone rank them (both empty: the pool's order).
    red->removeBattalion(b, false);
    battalion* blind = group(AP_ACTION_CONSTRUCT, AP_CTYPE_POSITION, {{kConstructionRobot, 1}});
    objpos none;
    EXPECT_TRUE(blind->getUnitsFromNullBattalion(kConstructionRobot, 1, none));
    EXPECT_NE(blind->findMember(farRobot), nullptr);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(process, TheRallyPointIsAFreeSpotByTheNearestFriendlyTerritoryThirtyUnitsAway) {
    // Territories: 0 (0..32, 0..32), 1 (0..32, 32..64), 2 (32..64, 0..32), 3 (32..64, 32..64).
    // Red holds 0 and 3, blue 1, the neutral player 2; the target stands in territory 2.
    player* holders[] = {red, blue, neutral, red};
    for (int i = 0; i < 4; ++i) {
        territories[i]->currentFlag->owner = holders[i];
        if (territories[i]->homeFlag)
            territories[i]->homeFlag->shareCount = 0;
    }
    const objpos target(50, 0, 10);
    const struct {
        const char* what;
        bool regions;
        bool nearBase;
        bool found;
        objpos candidate;
    } cases[] = {
        // Territory 0's centre (16, 16) is 34.5 away, 3's (48, 48) 38.1: the first wins.
        {"nearest", false, false, true, objpos(16, 0, 16)},
        // On another region than the target's, territory 0 gives way to 3.
        {"region", true, false, true, objpos(48, 0, 48)},
        // A quarter of the way to the command centre at (8, 56): 0 gives (14, 26) (37.9 away),
        // 3 gives (38, 50) (41.8 away).
        {"near the base", false, true, true, objpos(14, 0, 26)},
    };
    unit* centre = make(red, aitest::kCommandCentre, objpos(8, 0, 56));
    red->setCommandCentreHandle(h(centre));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.regions)
            splitRegions();
        battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_POSITION);
        b->counters[0] = 7;
        EXPECT_EQ(b->chooseReccePoint(3, target, c.nearBase), c.found);
        // The free spot lies on the search's first ring around the candidate.
        EXPECT_NEAR(std::sqrt(b->reccePoint.distanceSquaredXZ(c.candidate)), 5.0f, 0.05f);
        EXPECT_EQ(b->formationKind, 3);
        EXPECT_FLOAT_EQ(b->formationDirection, direction::headingBetween(b->reccePoint, target));
        EXPECT_EQ(b->counters[0], 0);
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
    }
    // A territory that keeps its flag offers the flag's place instead of its centre.
    ASSERT_NE(territories[0]->homeFlag, nullptr);
    territories[0]->homeFlag->shareCount = 1;
    territories[0]->homeFlag->position = objpos(10, 0, 20);
    territories[3]->currentFlag->owner = blue;
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_POSITION);
    ASSERT_TRUE(b->chooseReccePoint(1, target, false));
    EXPECT_NEAR(std::sqrt(b->reccePoint.distanceSquaredXZ(objpos(10, 0, 20))), 5.0f, 0.05f);
    // Every friendly candidate nearer than 30 units: nothing chosen, the point unchanged.
    battalion* none = group(AP_ACTION_ATTACK, AP_CTYPE_POSITION);
    none->reccePoint = objpos(1, 0, 2);
    EXPECT_FALSE(none->chooseReccePoint(1, objpos(30, 0, 30), false));
    EXPECT_FLOAT_EQ(none->reccePoint.x, 1.0f);
}

TEST_F(process, AMemberIsSentToGrabToAttackOrToItsPlace) {
    unit* enemy = make(blue, kTank, objpos(40, 0, 40));
    unit* friendTank = make(red, kTank, objpos(41, 0, 40));
    terrFlag* flag = flagOf(3);
    const struct {
        const char* what;
        int32_t action, kind;
        bool queued;
        int32_t target;
        int32_t memberTarget;
        bool rally;
        int kind_sent;
        int32_t aimed;
    } cases[] = {
        {"the capture's leader grabs the flag", AP_ACTION_CAPTURE, AP_CTYPE_FLAG, true, h(flag), 0,
         true, OM_GRABFLAG, h(flag)},
        {"an own target is attacked", AP_ACTION_ATTACK, AP_CTYPE_POSITION, false, 0, h(enemy), true,
         OM_SENDATTACK_NME, h(enemy)},
        {"a queued attack's target", AP_ACTION_ATTACK, AP_CTYPE_UNIT, true, h(enemy), 0, true,
         OM_SENDATTACK_NME, h(enemy)},
        {"an unqueued attack gathers", AP_ACTION_ATTACK, AP_CTYPE_UNIT, false, h(enemy), 0, true,
         OM_SENDMOVE, 0},
        {"a friend is no target", AP_ACTION_ATTACK, AP_CTYPE_POSITION, false, 0, h(friendTank),
         true, OM_SENDMOVE, 0},
        {"no rally point: arrived at once", AP_ACTION_ATTACK, AP_CTYPE_UNIT, false, h(enemy), 0,
         false, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        battalion* b = group(c.action, c.kind);
        unit* member = make(red, kRobot, objpos(10, 0, 10));
        b->addUnitCount(kRobot, 1);
        b->leaderType = kRobot;
        b->takeUnit(member);
        aitest::takeOrders();
        b->targetHandle = c.target;
        b->actionQueued = c.queued;
        b->reccePoint = c.rally ? objpos(30, 0, 30) : objpos(0.4f, 0, 30);
        b->arrivedCount = 0;
        b->firstMember->arrived = false;
        b->firstMember->memberTarget = c.memberTarget;
        b->orderMember(b->firstMember);
        const std::vector<order> sent = aitest::takeOrders();
        if (c.kind_sent < 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(b->arrivedCount, 1);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].kind, c.kind_sent);
            EXPECT_EQ(sent[0].unit, h(member));
            if (c.kind_sent == OM_SENDMOVE) {
                // A free spot by the rally point, kept as the member's place.
                EXPECT_LT(sent[0].a.distanceSquaredXZ(objpos(30, 0, 30)), 9.0f);
                EXPECT_FLOAT_EQ(b->firstMember->place.x, sent[0].a.x);
                EXPECT_EQ(b->firstMember->memberTarget, 0);
            } else {
                EXPECT_EQ(sent[0].target, c.aimed);
            }
        }
        red->removeBattalion(b, true);
    }
}

TEST_F(process, ARegroupSendsEveryMemberToANewPlaceAndPlacesTheOpenOnes) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_POSITION, {{kTank, 2}, {kRobot, 1}});
    b->reccePoint = objpos(30, 0, 30);
    unit* a = make(red, kTank, objpos(10, 0, 10));
    unit* c = make(red, kRobot, objpos(12, 0, 10));
    b->takeUnit(a);
    b->takeUnit(c);
    aitest::takeOrders();
    for (battalionObject* r = b->firstMember; r; r = r->next)
        r->place = objpos(60, 0, 60);
    b->arrivedCount = 2;
    b->counters[1] = 4;
    b->regroup();
    EXPECT_EQ(b->arrivedCount, 0);
    EXPECT_EQ(b->counters[1], 0);
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 2u);
    for (const order& o : sent) {
        EXPECT_EQ(o.kind, OM_SENDMOVE);
        EXPECT_LT(o.a.distanceSquaredXZ(b->reccePoint), 9.0f);
    }
    // A lost member's open place is placed anew without an order.
    removeUnit(a);
    ASSERT_NE(b->spareRecords, nullptr);
    b->spareRecords->place = objpos();
    b->regroup();
    EXPECT_LT(b->spareRecords->place.distanceSquaredXZ(b->reccePoint), 9.0f);
    EXPECT_EQ(aitest::takeOrders().size(), 1u);
}

TEST_F(process, AnAttackEndsWithItsTargetAndSendsIdleMembersAfterTwoSeconds) {
    unit* enemy = make(blue, kTank, objpos(50, 0, 50));
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 1}});
    b->targetHandle = h(enemy);
    b->reccePoint = objpos(0.5f, 0, 0);
    unit* member = make(red, kTank, objpos(10, 0, 10));
    b->takeUnit(member);
    aitest::takeOrders();
    // Complete and arrived: the job is queued.
    EXPECT_EQ(b->update(), 0);
    ASSERT_TRUE(b->actionQueued);
    const int32_t queuedAt = b->actionQueuedTime;
    aitest::takeOrders();
    // Within 2,000 ms an idle member waits; after them it is sent at the target.
    runTo(queuedAt + battalionProcess::kAttackStragglersMs - kFrameMs);
    b->update();
    EXPECT_TRUE(aitest::takeOrders().empty());
    runTo(queuedAt + battalionProcess::kAttackStragglersMs + 1);
    b->update();
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SENDATTACK_NME);
    EXPECT_EQ(sent[0].target, h(enemy));
    // The target gone: the battalion removes itself and says so.
    removeUnit(enemy);
    EXPECT_EQ(b->update(), 1);
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    EXPECT_EQ(pool->firstOfType(kTank), member);
}

TEST_F(process, AGatheringStragglerNearTheEnemyIsHaltedOncePer250Ms) {
    unit* enemy = make(blue, kTank, objpos(40, 0, 40));
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 2}});
    b->targetHandle = h(enemy);
    b->reccePoint = objpos(10, 0, 10);
    unit* first = make(red, kTank, objpos(30, 0, 40));
    unit* second = make(red, kTank, objpos(31, 0, 40));
    b->takeUnit(first);
    b->takeUnit(second);
    aitest::takeOrders();
    // Both run past the enemy towards a far end: one is halted per period, the first first.
    moving(first, objpos(60, 0, 60));
    moving(second, objpos(60, 0, 60));
    runTo(4000);
    b->lastRetargetTime = int32_t(gameClock.getTime());
    b->update();
    EXPECT_TRUE(aitest::takeOrders().empty());
    runTo(b->lastRetargetTime + battalionProcess::kGatheringGuardMs + 1);
    b->update();
    std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SENDMOVE);
    EXPECT_EQ(sent[0].unit, h(first));
    EXPECT_FLOAT_EQ(sent[0].a.x, 30.0f);
    EXPECT_FLOAT_EQ(sent[0].a.z, 40.0f);
    // A move that ends where it stands is no run: the next straggler is not looked at either.
    first->orders.clear();
    moving(first, objpos(32, 0, 41));
    runTo(b->lastRetargetTime + battalionProcess::kGatheringGuardMs + 1);
    b->update();
    EXPECT_TRUE(aitest::takeOrders().empty());
    // Far from the enemy, or with two orders, a member is left alone.
    first->orders.clear();
    second->position = second->centre = objpos(5, 0, 40);
    runTo(gameClock.getTime() + 500);
    b->update();
    EXPECT_TRUE(aitest::takeOrders().empty());
}

TEST_F(process, AnIdleArmedMemberStrikesTheNearestEnemyDefenceEvery2500Ms) {
    // The first armed unit type of the catalogue that can shoot at a defence, and that defence.
    int shooter = 0, defence = 0;
    for (int type = 1; type <= 19 && !defence; ++type)
        for (int target : {33, 34, 35, 40, 46, 51, 52, 53, 54, 55, 56})
            if (!defence && objectInfoTable[type]->getDefaultWeapon() &&
                selectWeaponIndex(type, target) != -1) {
                shooter = type;
                defence = target;
            }
    ASSERT_NE(defence, 0);
    battalion* b = group(AP_ACTION_RECON, AP_CTYPE_POSITION, {{shooter, 1}});
    b->reccePoint = objpos(0.5f, 0, 0);
    armedUnit* member = armed(red, shooter, objpos(20, 0, 20));
    b->takeUnit(member);
    aitest::takeOrders();
    const float reach = aiActionEngine::getTargetMaxRangeByType(member->combat->weaponType, 0);
    ASSERT_GT(reach, 2.0f);
    // In reach: an enemy tank (no defence), a friendly defence, then an enemy one.
    make(blue, kTank, objpos(21, 0, 20));
    make(red, defence, objpos(20, 0, 21));
    unit* tower = make(blue, defence, objpos(20 + reach * 0.5f, 0, 20));
    // Out of reach: another enemy defence.
    make(blue, defence, objpos(20, 0, 20 + reach + member->info->visibleRange + 2));
    // Red sees them all.
    for (const auto& u : units)
        u->perPlayer[red->getPlayerNumber()] = 1;
    runTo(10000);
    b->lastRetargetTime = int32_t(gameClock.getTime());
    runTo(b->lastRetargetTime + battalionProcess::kOpportunisticAttackMs - kFrameMs);
    b->update();
    EXPECT_TRUE(aitest::takeOrders().empty());
    runTo(b->lastRetargetTime + battalionProcess::kOpportunisticAttackMs + 1);
    b->update();
    std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SENDATTACK_NME);
    EXPECT_EQ(sent[0].target, h(tower));
    EXPECT_EQ(b->lastRetargetTime, int32_t(gameClock.getTime()));
    // Without its own search for targets a member waits.
    member->combat->aggression = 0;
    runTo(gameClock.getTime() + battalionProcess::kOpportunisticAttackMs + 100);
    b->update();
    EXPECT_TRUE(aitest::takeOrders().empty());
    // attackNearestDefence alone: nothing within a small radius.
    EXPECT_FALSE(b->attackNearestDefence(member, 0.5f));
    EXPECT_TRUE(b->attackNearestDefence(member, reach));
}

TEST_F(process, AStalledFlagCaptureReinforcesAfterItsStancesLimit) {
    const struct {
        int32_t stance;
        int32_t limit;
    } cases[] = {{1, 60000}, {2, 120000}, {3, 180000}, {0, 120000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stance);
        EXPECT_EQ(battalionProcess::captureStallLimitMs(c.stance), c.limit);
        gameClock.init();
        red->aiAttackStance = c.stance;
        terrFlag* flag = flagOf(2);
        battalion* b = group(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, {{kRobot, 1}, {kTank, 1}});
        b->targetHandle = h(flag);
        b->leaderType = kRobot;
        b->reccePoint = objpos(30, 0, 30);
        b->takeUnit(make(red, kRobot, objpos(28, 0, 30)));
        // No more tanks may be had, and the pool holds none; it holds an idle robot.
        red->setTypeLimit(kTank, 0);
        unit* idle = pooled(kRobot, objpos(20, 0, 20));
        runTo(c.limit - kFrameMs);
        EXPECT_EQ(b->update(), 0);
        EXPECT_EQ(b->memberCount, 1);
        runTo(c.limit + 100);
        b->update();
        EXPECT_NE(b->findMember(idle), nullptr);
        red->removeBattalion(b, true);
        red->setTypeLimit(kTank, 100);
    }
}

TEST_F(process, AReinforcementTakesIdleStrengthByListsRegionsAndTransports) {
    splitRegions();
    // A ground type that fits no transport and one that does, both with a strength.
    int heavy = 0, light = 0;
    for (int type = 1; type <= 17; ++type) {
        if (type == 7 || getTypeEffectivenessAverage(type) <= 0.0f)
            continue;
        (objectInfo::getCargoSize(type) == 1000 ? heavy : light) = type;
    }
    ASSERT_NE(heavy, 0);
    ASSERT_NE(light, 0);
    const int copter = 21;
    ASSERT_GT(getTypeEffectivenessAverage(copter), 0.0f);
    const struct {
        const char* what;
        int missing;
        objpos target;
        // The pool: types and where they stand (x below 32 is the rally point's region).
        std::vector<std::pair<int, float>> idle;
        // What joins, by the pool's index.
        std::vector<int> joined;
    } cases[] = {
        {"ground in the rally's region",
         light,
         objpos(20, 0, 20),
         {{light, 40.0f}, {light, 10.0f}},
         {1}},
        {"no transport for the heavy one across regions",
         light,
         objpos(50, 0, 20),
         {{heavy, 10.0f}, {light, 12.0f}},
         {1}},
        {"the heavy one within the region",
         light,
         objpos(20, 0, 20),
         {{heavy, 10.0f}, {light, 12.0f}},
         {0}},
        {"air from anywhere", copter, objpos(20, 0, 20), {{light, 10.0f}, {copter, 50.0f}}, {1}},
        {"no aircraft: nothing changes", copter, objpos(20, 0, 20), {{light, 10.0f}}, {}},
        {"never the builders", kRobot, objpos(20, 0, 20), {{8, 10.0f}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unit* target = make(blue, kTank, c.target);
        battalion* b = group(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, {{c.missing, 1}});
        b->targetHandle = h(target);
        b->reccePoint = objpos(25, 0, 25);
        b->setOrdered(c.missing, true);
        std::vector<unit*> idle;
        for (auto [type, x] : c.idle)
            idle.push_back(pooled(type, objpos(x, 0, 30)));
        b->reinforceFromIdleUnits();
        for (size_t i = 0; i < idle.size(); ++i) {
            const bool joins =
                std::find(c.joined.begin(), c.joined.end(), int(i)) != c.joined.end();
            EXPECT_EQ(b->findMember(idle[i]) != nullptr, joins) << i;
        }
        if (c.joined.empty()) {
            // Given up: the wish and its mark stand.
            EXPECT_EQ(b->getWanted(c.missing), 1);
            EXPECT_TRUE(b->isOrdered(c.missing));
        } else {
            // The wishes are what came, the marks cleared.
            EXPECT_EQ(b->wantedCount, b->memberCount);
            EXPECT_FALSE(b->isOrdered(c.missing));
        }
        red->removeBattalion(b, true);
        pool->handUnitsTo(true);
        for (unit* u : idle)
            removeUnit(u);
        removeUnit(target);
    }
}

TEST_F(process, TheFlagGrabPassesToAMemberThatCanShootTheGuard) {
    terrFlag* flag = flagOf(2);
    battalion* b =
        group(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, {{kRobot, 1}, {kTank, 1}, {kConstructionRobot, 1}});
    b->targetHandle = h(flag);
    b->leaderType = kRobot;
    b->reccePoint = objpos(0.5f, 0, 0);
    unit* leader = make(red, kRobot, objpos(30, 0, 30));
    unit* tank = make(red, kTank, objpos(31, 0, 30));
    unit* builder = make(red, kConstructionRobot, objpos(32, 0, 30));
    for (unit* u : {leader, tank, builder})
        b->takeUnit(u);
    aitest::takeOrders();
    ASSERT_EQ(b->leaderHandle, h(leader));
    // A guard on the flag: the construction robot cannot shoot it; the tank is no robot.
    ASSERT_EQ(selectWeaponIndex(kConstructionRobot, aitest::kCommandCentre), -1);
    unit* guard = make(blue, kRobot, objpos(48, 0, 16));
    flag->takerHandle = h(guard);
    EXPECT_FALSE(b->passFlagGrab());
    EXPECT_EQ(b->leaderHandle, h(leader));
    // Without a guard the construction robot takes the grab over, in place of what it did.
    flag->takerHandle = 0;
    ASSERT_TRUE(b->passFlagGrab());
    EXPECT_EQ(b->leaderHandle, h(builder));
    std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_GRABFLAG);
    EXPECT_EQ(sent[0].unit, h(builder));
    EXPECT_EQ(sent[0].target, h(flag));
    EXPECT_EQ(sent[0].flags, ORDER_ADD_REPLACE);
    // A robot that can shoot the guard attacks it first, then grabs behind the attack.
    int shooter = 0;
    for (int type = 1; type <= 9; ++type)
        if (!shooter && selectWeaponIndex(type, aitest::kCommandCentre) != -1)
            shooter = type;
    ASSERT_NE(shooter, 0);
    ASSERT_NE(shooter, kRobot);
    unit* gunner = make(red, shooter, objpos(33, 0, 30));
    b->addUnitCount(shooter, 1);
    b->takeUnit(gunner);
    aitest::takeOrders();
    flag->takerHandle = h(guard);
    b->leaderHandle = h(leader);
    ASSERT_TRUE(b->passFlagGrab());
    EXPECT_EQ(b->leaderHandle, h(gunner));
    sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, OM_SENDATTACK_NME);
    EXPECT_EQ(sent[0].target, h(guard));
    EXPECT_EQ(sent[1].kind, OM_GRABFLAG);
    EXPECT_EQ(sent[1].flags, 0);
    // No flag: nothing to pass.
    b->targetHandle = 0;
    EXPECT_FALSE(b->passFlagGrab());
}

TEST_F(process, AConstructionsEndWithdrawsOrRequeuesItsBuildingByItsTarget) {
    resourceTable* table = manager->table(resourceTable::kBuildings);
    const objpos site(20, 0, 20);
    unit* builder = make(red, kConstructionRobot, objpos(10, 0, 10));
    territory* land = territories[0];
    enum { byBuilder, byTerritory, byPosition };
    const struct {
        int target;
        bool failed;
    } cases[] = {{byBuilder, false},  {byBuilder, true},   {byTerritory, false},
                 {byTerritory, true}, {byPosition, false}, {byPosition, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.failed ? " failed" : " done"));
        switch (c.target) {
        case byBuilder:
            // A wish tied to the robot that is to build it.
            table->valueTotal += 1;
            table->addValue(kFactory, 1);
            table->addBuilder(kFactory, h(builder));
            break;
        case byTerritory:
            manager->requestBuildBuilding(kFactory, 1, land);
            break;
        default:
            manager->requestBuildBuilding(kFactory, 1, site, false);
        }
        manager->process();
        auto waiting = [&] {
            return c.target == byBuilder     ? table->countForBuilder(kFactory, h(builder))
                   : c.target == byTerritory ? table->countInTerritory(kFactory, land)
                                             : table->countAtPosition(kFactory, site);
        };
        const int32_t wished = waiting();
        ASSERT_GE(wished, 1);
        const int32_t values = table->valueTotal, pending = table->pendingTotal;
        ASSERT_GT(pending, 0);
        battalion* b = red->createBattalionAtPosition(AP_ACTION_CONSTRUCT, AP_CTYPE_POSITION, site,
                                                      kFactory, 1);
        if (c.target == byBuilder)
            b->targetHandle = h(builder);
        else if (c.target == byTerritory)
            b->targetTerritory = land;
        b->endConstructTask(builder, c.failed, false);
        if (c.failed) {
            // Back to waiting: no longer pending, still wished for where it was.
            EXPECT_EQ(table->pendingTotal, pending - 1);
            EXPECT_EQ(table->valueTotal, values);
            EXPECT_EQ(waiting(), wished);
        } else {
            EXPECT_EQ(table->valueTotal, values - 1);
            EXPECT_EQ(waiting(), wished - 1);
        }
        EXPECT_EQ(table->valueTotal, table->sumOfValues());
        EXPECT_EQ(table->pendingTotal, table->sumOfPending());
        b->buildingType = 0;
        red->removeBattalion(b, true);
    }
    // Without a building nothing is told.
    manager->requestBuildBuilding(kFactory, 1, site, false);
    manager->process();
    const int32_t values = table->valueTotal, pending = table->pendingTotal;
    battalion* none = group(AP_ACTION_CONSTRUCT, AP_CTYPE_POSITION);
    none->targetPosition = site;
    none->endConstructTask(builder, false, false);
    none->endConstructTask(builder, true, false);
    EXPECT_EQ(table->valueTotal, values);
    EXPECT_EQ(table->pendingTotal, pending);
}

} // namespace
