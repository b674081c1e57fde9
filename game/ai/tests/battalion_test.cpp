// Battalions and the pool: the constructors and their draws, joining (spare places, leaders, the
// job queued at once or members sent to their places), leaving with and without a kept place,
// moving between battalions, giving a unit up, letting the members go, the bankrupt rule, the
// pool's finders, stale handles, the checking build's counts and the archive.
#include "ai/battalion.h"
#include "ai/requestmanager.h"
#include "ai/resourcemanager.h"

#include "ai/tests/aiworld.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "tests/support/capturesink.h"

#include "poArchive.h"

#include <cstring>

namespace {

using aitest::kConstructionRobot;
using aitest::kRobot;
using aitest::kTank;
using aitest::unit;

// Tests the battalions of red, a computer player, and the pool that holds its units without a
// battalion. A case makes a battalion, states which types it wants, offers it units, and takes
// them away again by death, by a move or by disbanding. It then checks the counts, the member and
// spare records, and the link from each unit to its record. Losing a unit can end a battalion, so
// after such a step the cases look at red's list and not through the old pointer. The last cases
// write the player, or its AI alone, to memory and read it back, from sound and from spoilt bytes.
constexpr int kPsycho = 2;
constexpr int kApc = 15;

// Keeps direct pointers to red's pool and resource manager. A successful read of the AI in place
// replaces both objects, so a case that does this must ask red for them again.
class battalions : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        manager = giveAi(red);
        pool = red->getNullBattalion();
    }
    // A battalion of red's list, made at a position (no draw), wanting the units.
    battalion* group(int32_t action, int32_t kind, std::vector<std::pair<int, int>> wants = {}) {
        // Uses the position form, which leaves the gameplay generator untouched, and priority 0.
        // The wants have to be set before units are offered, because a type that is not wanted is
        // refused.
        battalion* b = red->createBattalionAtPosition(action, kind, objpos(), 0, 0);
        for (auto [type, n] : wants)
            b->addUnitCount(type, n);
        return b;
    }
    // Compares addresses and does not look into the battalion, so the answer is 0 for one that has
    // left the list; 2 would mean it was linked twice.
    int listed(const battalion* b) const {
        int n = 0;
        for (battalion* at = red->getFirstBattalion(); at; at = at->next)
            n += at == b;
        return n;
    }
    aiResourceManager* manager = nullptr;
    nullBattalion* pool = nullptr;
};

TEST_F(battalions, EveryConstructorButThePositionOneDrawsTheFormationKindOnce) {
    territory* land = territories[0];
    CZone zone(nullptr, 10.0f, 0.0f, 10.0f, 0.0f, 4.0f, 0.0f, 4.0f, "zone");
    unit* target = make(blue, kTank, objpos(10, 0, 10));
    const struct {
        const char* what;
        std::function<battalion*()> make;
        bool draws;
    } cases[] = {
        {"the owner only", [&] { return new battalion(red); }, true},
        {"around a unit",
         [&] { return new battalion(red, AP_ACTION_ATTACK, AP_CTYPE_UNIT, target, 0, 3); }, true},
        {"at a position",
         [&] {
             return new battalion(red, AP_ACTION_DEFEND, AP_CTYPE_POSITION, objpos(5, 0, 5), 0, 3);
         },
         false},
        {"for a territory",
         [&] { return new battalion(red, AP_ACTION_DEFEND, AP_CTYPE_TERR, land, 0, 3); }, true},
        {"for a zone",
         [&] { return new battalion(red, AP_ACTION_DEFEND, AP_CTYPE_ZONE, &zone, 0, 3); }, true},
    };
    // Ids start again, so the five constructors below must give 1 to 5 in order.
    battalion::resetIdCounter();
    int32_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the generator predicts the draw without disturbing the real one. The draw is
        // below 6.99 and its fraction is cut off, giving 0 to 6: 6.5 becomes 6.
        oxCRandom expected = gameRandom;
        const int32_t kind = c.draws ? int32_t(expected.get(6.99f)) : 0;
        std::unique_ptr<battalion> b(c.make());
        // Equal seeds show that exactly the expected number of draws took place: one, or none for
        // the position form, whose kind stays 0. An extra draw would shift every later random
        // result of the game.
        EXPECT_EQ(gameRandom.getSeed(), expected.getSeed());
        EXPECT_EQ(b->formationKind, kind);
        EXPECT_GE(b->formationKind, 0);
        EXPECT_LE(b->formationKind, 6);
        EXPECT_EQ(b->getId(), ++id);
        // Every constructor's defaults.
        EXPECT_EQ(b->persistent, -1);
        EXPECT_EQ(b->formationNumPoints, 8);
        EXPECT_EQ(b->formationFirstRowNum, 5);
        EXPECT_EQ(b->formationRowMult, 3);
        EXPECT_FLOAT_EQ(b->formationArcAngle, 120.0f);
        EXPECT_FALSE(b->actionQueued);
        EXPECT_EQ(b->leaderHandle, 0);
    }
    // The targets each constructor keeps.
    battalion around(red, AP_ACTION_ATTACK, AP_CTYPE_UNIT, target, 33, 7);
    EXPECT_EQ(around.targetHandle, target->handleRecord.handle);
    EXPECT_EQ(around.buildingType, 33);
    EXPECT_EQ(around.priority, 7);
    battalion forZone(red, AP_ACTION_DEFEND, AP_CTYPE_ZONE, &zone, 0, 1);
    EXPECT_EQ(forZone.targetZone, &zone);
    // Destroyed, a battalion is forgotten by the mission scripts' battalion table.
    {
        // The inner block ends this battalion's life while table entry 3 still names it; its
        // destructor has to clear the entry.
        battalion gone(red);
        eventaction::setBattalion(3, &gone);
        ASSERT_EQ(eventaction::getBattalion(3), &gone);
    }
    EXPECT_EQ(eventaction::getBattalion(3), nullptr);
}

TEST_F(battalions, AUnitIsTakenOnlyForAWantedTypeAndTheLeaderTypeGoesFirst) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 2}, {kPsycho, 1}});
    // The leader type and the designated type are set before the offers, since the handles for
    // both are filled from the units that join.
    b->leaderType = kPsycho;
    b->designatedType = kTank;
    b->reccePoint = objpos(30, 0, 30);
    unit* tankA = make(red, kTank, objpos(10, 0, 10));
    unit* tankB = make(red, kTank, objpos(11, 0, 10));
    unit* tankC = make(red, kTank, objpos(12, 0, 10));
    unit* psycho = make(red, kPsycho, objpos(13, 0, 10));
    unit* odd = make(red, 40, objpos(14, 0, 10));
    // The third tank is refused because both tank places are taken, and type 40 because it was not
    // asked for. The psycho is offered last, to show that it still gets its place.
    const struct {
        unit* u;
        int32_t taken;
    } offers[] = {{tankA, 1}, {tankB, 1}, {tankC, 0}, {odd, 0}, {psycho, 1}};
    for (const auto& o : offers)
        EXPECT_EQ(b->takeUnit(o.u), o.taken) << o.u->objType;
    EXPECT_EQ(b->memberCount, 3);
    EXPECT_EQ(b->getHave(kTank), 2);
    EXPECT_EQ(b->leaderHandle, psycho->handleRecord.handle);
    // Of the two tanks taken, the first one is the designated unit.
    EXPECT_EQ(b->designatedHandle, tankA->handleRecord.handle);
    ASSERT_NE(b->firstMember, nullptr);
    // The psycho joined last but stands at the head of the list as the leader; the tanks follow in
    // the order they joined.
    EXPECT_EQ(b->firstMember->handle, psycho->handleRecord.handle);
    EXPECT_EQ(b->lastMember->handle, tankB->handleRecord.handle);
    EXPECT_EQ(psycho->battalion, b->firstMember);
    EXPECT_EQ(tankC->battalion, nullptr);
    // An attack gathers first: each member was sent to its place.
    const std::vector<aitest::order> sent = aitest::takeOrders();
    // Three members, three moves: the refused units must get no order.
    ASSERT_EQ(sent.size(), 3u);
    for (const aitest::order& o : sent)
        EXPECT_EQ(o.kind, OM_SENDMOVE);
    // Although all places are filled, the attack itself is not queued yet.
    EXPECT_EQ(red->getActionEngine()->queued(), 0);
    char why[120];
    EXPECT_TRUE(b->countsAgree(why, sizeof why)) << why;
}

TEST_F(battalions, AOneUnitJobIsQueuedTheMomentItsUnitJoinsUnlessItAttacksOrDefends) {
    const struct {
        int32_t action;
        bool queued;
    } cases[] = {{AP_ACTION_CONSTRUCT, true},
                 {AP_ACTION_REPAIR, true},
                 {AP_ACTION_ATTACK, false},
                 {AP_ACTION_DEFEND, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Gives the queueing time a value other than 0: the first case brings the clock to 4026,
        // and the later ones find it already there.
        runTo(4000);
        battalion* b = group(c.action, AP_CTYPE_BUILDING, {{kConstructionRobot, 1}});
        b->reccePoint = objpos(30, 0, 30);
        unit* robot = make(red, kConstructionRobot, objpos(5, 0, 5));
        ASSERT_EQ(b->takeUnit(robot), 1);
        EXPECT_EQ(b->actionQueued, c.queued);
        aiActionEngine* engine = red->getActionEngine();
        ASSERT_EQ(engine->queued(), c.queued ? 1 : 0);
        if (c.queued) {
            EXPECT_EQ(engine->queuedAt(0)->battalion, b);
            // The battalion and its queued action point at each other, so each has to let go when
            // the other ends; the check after the removal covers the action's side.
            EXPECT_EQ(b->actionPacket, engine->queuedAt(0));
            EXPECT_EQ(engine->queuedAt(0)->action, c.action);
            EXPECT_EQ(b->actionQueuedTime, int32_t(gameClock.getTime()));
        }
        // The member gathering at the rally point was sent there.
        EXPECT_EQ(aitest::takeOrders().size(), c.queued ? 0u : 1u);
        red->removeBattalion(b, true);
        // The battalion's action no longer names it.
        if (c.queued)
            EXPECT_EQ(engine->queuedAt(0)->battalion, nullptr);
        // Empties the engine's queue, or the next case would count this action with its own.
        engine->process();
    }
}

TEST_F(battalions, AKilledMemberOfAPersistentBattalionLeavesAnOpenPlaceForItsReplacement) {
    // The battalion keeps the default persistence of -1, with which a death leaves the place
    // wanted.
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 1}, {kPsycho, 1}});
    b->leaderType = kPsycho;
    unit* tank = make(red, kTank, objpos(10, 0, 10));
    unit* psycho = make(red, kPsycho, objpos(11, 0, 10));
    b->takeUnit(tank);
    b->takeUnit(psycho);
    // The leader is at the head of the list, so this marks the leader's record with a place that
    // can be recognised later.
    b->firstMember->place = objpos(20, 0, 20);
    // The leader dies: its place stays open, and nobody leads.
    removeUnit(psycho);
    // One member is left, but two are still wanted: the dead leader's record has moved to the
    // spare ones with handle 0, keeping its type and place.
    EXPECT_EQ(b->memberCount, 1);
    EXPECT_EQ(b->wantedCount, 2);
    EXPECT_EQ(b->leaderHandle, 0);
    ASSERT_NE(b->spareRecords, nullptr);
    battalionObject* open = b->spareRecords;
    EXPECT_EQ(open->handle, 0);
    EXPECT_EQ(open->type, kPsycho);
    EXPECT_FLOAT_EQ(open->place.x, 20.0f);
    // The replacement takes over the record, its place and the lead.
    unit* replacement = make(red, kPsycho, objpos(30, 0, 30));
    EXPECT_EQ(b->takeUnit(replacement), 1);
    // The record is used again rather than a new one made. That is how the place at 20 survives,
    // although the new unit stands at 30, and the record returns to the head of the list because
    // its type leads.
    EXPECT_EQ(replacement->battalion, open);
    EXPECT_EQ(b->spareRecords, nullptr);
    EXPECT_EQ(b->leaderHandle, replacement->handleRecord.handle);
    EXPECT_EQ(b->firstMember, open);
    EXPECT_FLOAT_EQ(open->place.x, 20.0f);
    EXPECT_EQ(listed(b), 1);
}

TEST_F(battalions, WithoutPersistenceADeathGivesThePlaceUpAndTheLastOneEndsTheBattalion) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 2}});
    // With persistence 0 a death lowers the wanted number as well, here from 2 to 1, and leaves no
    // spare record behind.
    b->persistent = 0;
    unit* first = make(red, kTank, objpos(10, 0, 10));
    unit* second = make(red, kTank, objpos(12, 0, 10));
    b->takeUnit(first);
    b->takeUnit(second);
    removeUnit(first);
    EXPECT_EQ(b->memberCount, 1);
    EXPECT_EQ(b->wantedCount, 1);
    EXPECT_EQ(b->getWanted(kTank), 1);
    EXPECT_EQ(b->spareRecords, nullptr);
    // The last member: the battalion goes, its members dropped (into no pool).
    b->memberChanged(second, false);
    // The battalion is out of red's list by now, so b must not be used any more.
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    EXPECT_EQ(second->battalion, nullptr);
    EXPECT_EQ(pool->countOfType(kTank), 0);
}

TEST_F(battalions, MovingAUnitOutCountsOneArrivalLessEvenWhenItHadNotArrived) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 3}});
    std::vector<unit*> tanks;
    for (int i = 0; i < 3; ++i) {
        tanks.push_back(make(red, kTank, objpos(10.0f + float(i), 0, 10)));
        b->takeUnit(tanks.back());
    }
    // No unit travels in this test, so the arrival is written by hand, both in the record and in
    // the battalion's counter.
    b->findMember(tanks[0])->arrived = true;
    b->arrivedCount = 1;
    // The last argument tells whether the place is given up: false keeps three tanks wanted, while
    // true in the second removal lowers the number to 2. The result is false as long as the
    // battalion goes on.
    EXPECT_FALSE(b->removeUnit(tanks[2], pool, false));
    EXPECT_EQ(b->arrivedCount, 0);
    EXPECT_EQ(b->memberCount, 2);
    EXPECT_EQ(b->getWanted(kTank), 3);
    EXPECT_EQ(pool->firstOfType(kTank), tanks[2]);
    // With its place given up as well.
    EXPECT_FALSE(b->removeUnit(tanks[1], pool, true));
    EXPECT_EQ(b->arrivedCount, -1);
    EXPECT_EQ(b->getWanted(kTank), 2);
    EXPECT_EQ(pool->countOfType(kTank), 2);
    char why[120];
    EXPECT_TRUE(b->countsAgree(why, sizeof why)) << why;
    EXPECT_TRUE(pool->countsAgree(why, sizeof why)) << why;
}

TEST_F(battalions, ADoneCaptureOfAUnitAsksForItAgainAndGoes) {
    unit* prize = make(neutral, kTank, objpos(40, 0, 40));
    battalion* b = red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, prize, 0, 2);
    b->addUnitCount(kRobot, 1);
    unit* robot = make(red, kRobot, objpos(10, 0, 10));
    b->takeUnit(robot);
    // The pool takes the robot back with its place given up: nothing is left to do.
    EXPECT_TRUE(b->removeUnit(robot, pool, true));
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    EXPECT_EQ(pool->firstOfType(kRobot), robot);
    const std::vector<aitest::queuedRequest> asked = takeRequests(red);
    ASSERT_EQ(asked.size(), 1u);
    const aitest::queuedRequest& r = asked[0];
    EXPECT_EQ(r.kind, 4);
    EXPECT_EQ(r.context, AP_CTYPE_UNIT);
    // The new request names the captured unit by its handle, with persistence -2.
    EXPECT_EQ(r.target, uint32_t(prize->handleRecord.handle));
    EXPECT_EQ(r.persistent, -2);
}

TEST_F(battalions, TheLastMemberOfAPersistentCaptureAsksForTheNeutralTargetAgain) {
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "a neutral target" : "another player's");
        // Moves past the requests of the round before, so that the count below covers this round
        // alone.
        takeRequests(red);
        unit* prize = make(i == 0 ? neutral : blue, 40, objpos(40, 0, 40));
        battalion* b =
            red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_BUILDING, prize, 0, 2);
        b->addUnitCount(kRobot, 1);
        unit* robot = make(red, kRobot, objpos(10, 0, 10));
        b->takeUnit(robot);
        // The robot is alive and the last member. The battalion ends and its unit is dropped, not
        // pooled, so the robot has no record afterwards.
        b->memberChanged(robot, false);
        EXPECT_EQ(red->getFirstBattalion(), nullptr);
        EXPECT_EQ(robot->battalion, nullptr);
        const std::vector<aitest::queuedRequest> asked = takeRequests(red);
        // One new request while the target is still neutral, none when it belongs to blue.
        ASSERT_EQ(asked.size(), i == 0 ? 1u : 0u);
        if (i == 0)
            EXPECT_EQ(asked[0].context, AP_CTYPE_BUILDING);
    }
}

TEST_F(battalions, AFlagCaptureWhoseLeaderNobodyReplacesIsWithdrawnAndItsOthersPooled) {
    terrFlag* flag = flagOf(3);
    // The flag has to be on request first, as the test is about that request being taken back.
    manager->requestCaptureFlag(flag, -2);
    ASSERT_TRUE(manager->isFlagCaptureRequested(flag));
    battalion* b = red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, flag, 0, 1);
    b->leaderType = kRobot;
    b->addUnitCount(kRobot, 1);
    b->addUnitCount(kTank, 1);
    unit* leader = make(red, kRobot, objpos(10, 0, 10));
    unit* escort = make(red, kTank, objpos(12, 0, 10));
    b->takeUnit(leader);
    b->takeUnit(escort);
    // The escort is no robot: nobody can take the flag over.
    removeUnit(leader);
    // The battalion has the default persistence, yet it does not wait for a new leader: with no
    // robot left among its members it ends and the request goes with it, so the flag can be
    // requested again.
    EXPECT_FALSE(manager->isFlagCaptureRequested(flag));
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    // The escort is pooled; the leader that died is not.
    EXPECT_EQ(pool->firstOfType(kTank), escort);
    EXPECT_EQ(pool->countOfType(kRobot), 0);
}

TEST_F(battalions, ALostConstructionRobotHandsTheBuildingBackToWaiting) {
    const objpos site(20, 0, 20);
    manager->requestBuildBuilding(35, 1, site, false);
    manager->process();
    // The tables are fetched by index as their base type; the cast relies on kBuildings being the
    // index of the building table.
    auto* buildings =
        static_cast<buildingResourceTable*>(manager->table(resourceTable::kBuildings));
    // Processing the request has made building 35 pending, the state that the loss of the robot
    // must undo.
    ASSERT_EQ(buildings->entryOf(35)->pending, 1);
    battalion* b =
        red->createBattalionAtPosition(AP_ACTION_CONSTRUCT, AP_CTYPE_POSITION, site, 35, 1);
    b->addUnitCount(kConstructionRobot, 1);
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    b->takeUnit(robot);
    // The robot starts building: it is the battalion's construction robot.
    b->constructorRecord = new battalionObject(robot);
    // The robot now has two records, one as a member and one as the constructor, and its death has
    // to deal with both.
    b->constructorRecord->setOwner(b);
    removeUnit(robot);
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    // Nothing is pending any more, in the entry or in the table's total, and the entry's current
    // record is its first again.
    EXPECT_EQ(buildings->entryOf(35)->pending, 0);
    EXPECT_EQ(buildings->pendingTotal, 0);
    EXPECT_EQ(buildings->entryOf(35)->current, buildings->entryOf(35)->first);
}

TEST_F(battalions, TheLastMemberOfAConstructionWithItsRobotMakesItARepair) {
    // The guard is the only unit wanted, so the construction is queued as soon as it joins. The
    // robot below is set as the constructor without becoming a member, which is why it is in no
    // count.
    battalion* b = group(AP_ACTION_CONSTRUCT, AP_CTYPE_BUILDING, {{kTank, 1}});
    unit* guard = make(red, kTank, objpos(10, 0, 10));
    b->takeUnit(guard);
    EXPECT_TRUE(b->actionQueued);
    unit* robot = make(red, kConstructionRobot, objpos(12, 0, 10));
    b->constructorRecord = new battalionObject(robot);
    b->constructorRecord->setOwner(b);
    removeUnit(guard);
    // Losing the last member would normally end the battalion. With a constructor on record it
    // stays in red's list without members, changes to a repair, and clears its queued mark so that
    // the new job can be queued.
    EXPECT_EQ(b->action, AP_ACTION_REPAIR);
    EXPECT_FALSE(b->actionQueued);
    EXPECT_EQ(b->memberCount, 0);
    EXPECT_EQ(listed(b), 1);
}

TEST_F(battalions, GivingOneUnitUpLowersAnOpenWishElseSendsAMemberToThePool) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 2}, {kApc, 1}});
    // The order mark stands for tanks still to come, so it has to go once the wanted number is
    // down to the number present.
    b->setOrdered(kTank, true);
    unit* tank = make(red, kTank, objpos(10, 0, 10));
    b->takeUnit(tank);
    // Two wanted, one there: the wish goes, and with the counts met the order mark.
    EXPECT_FALSE(b->dropOneOfType(kTank));
    EXPECT_EQ(b->getWanted(kTank), 1);
    EXPECT_EQ(b->wantedCount, 2);
    EXPECT_FALSE(b->isOrdered(kTank));
    // A member rides in a carrier: nothing.
    unit* carrier = make(red, kApc, objpos(30, 0, 30));
    // A non-zero carrier handle marks the tank as aboard. The member is then left alone, and the
    // count stays at 1.
    tank->inCargo = carrier->handleRecord.handle;
    EXPECT_FALSE(b->dropOneOfType(kTank));
    EXPECT_EQ(b->memberCount, 1);
    tank->inCargo = 0;
    // Else the member goes to the pool; the battalion still wants its carrier.
    EXPECT_FALSE(b->dropOneOfType(kTank));
    // With no open wish left, the member goes together with its place: the wanted total falls from
    // 2 to 1, the carrier still missing, and that keeps the battalion alive.
    EXPECT_EQ(pool->firstOfType(kTank), tank);
    EXPECT_EQ(b->memberCount, 0);
    EXPECT_EQ(listed(b), 1);
    // A type outside the units changes nothing.
    EXPECT_FALSE(b->dropOneOfType(40));
    // The call returns the 3 it was given, but a type outside the units is not counted, so the
    // total stays at 1.
    EXPECT_EQ(b->addUnitCount(40, 3), 3);
    EXPECT_EQ(b->wantedCount, 1);
}

TEST_F(battalions, ReleasedMembersGoToThePoolOrToNothing) {
    for (bool dropAll : {false, true}) {
        SCOPED_TRACE(dropAll);
        battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 3}});
        unit* a = make(red, kTank, objpos(10, 0, 10));
        unit* c = make(red, kTank, objpos(12, 0, 10));
        unit* gone = make(red, kTank, objpos(14, 0, 10));
        for (unit* u : {a, c, gone})
            b->takeUnit(u);
        // A member whose unit is gone (its record outlived it) joins no pool.
        const int32_t staleHandle = gone->handleRecord.handle;
        // With its link cleared, the unit's death does not reach the battalion, and the record
        // stays behind with a handle that names no unit.
        gone->battalion = nullptr;
        removeUnit(gone);
        ASSERT_NE(b->findMember(a), nullptr);
        red->removeBattalion(b, dropAll);
        EXPECT_EQ(red->getFirstBattalion(), nullptr);
        // Three records but two live units: without dropping, two are pooled; with dropping, none.
        EXPECT_EQ(pool->countOfType(kTank), dropAll ? 0 : 2);
        EXPECT_EQ(a->battalion != nullptr, !dropAll);
        EXPECT_EQ(c->battalion != nullptr, !dropAll);
        for (battalionObject* r = pool->firstRecordOfType(kTank); r; r = r->next)
            EXPECT_NE(r->handle, staleHandle);
        // Empties the pool and clears the units' links, so that the second round starts from a
        // count of 0.
        pool->handUnitsTo(true);
        EXPECT_EQ(a->battalion, nullptr);
    }
}

TEST_F(battalions, TheConstructionRobotJoinsThePoolOnlyWhileTheAiIsOff) {
    for (bool ai : {false, true}) {
        SCOPED_TRACE(ai);
        // This is a global switch and not part of the fixture, so it has to be put back to false
        // after the loop.
        aiEnabled = ai;
        battalion* b = group(AP_ACTION_CONSTRUCT, AP_CTYPE_BUILDING);
        // The robot is the constructor and not a member. The removal does not drop units, so the
        // switch alone decides whether it is pooled.
        unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
        b->constructorRecord = new battalionObject(robot);
        b->constructorRecord->setOwner(b);
        red->removeBattalion(b, false);
        EXPECT_EQ(pool->countOfType(kConstructionRobot), ai ? 0 : 1);
        EXPECT_EQ(robot->battalion != nullptr, !ai);
        // Both rounds have to begin with an empty pool, or the robot of the first would be counted
        // in the second.
        pool->handUnitsTo(true);
        removeUnit(robot);
    }
    aiEnabled = false;
}

TEST_F(battalions, ABankruptPlayerOffersNewUnitsToItsFlagCapturesFirst) {
    battalion* attack =
        red->createBattalionAtPosition(AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 9);
    battalion* capture =
        red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, flagOf(1), 0, 1);
    // Each battalion wants five tanks and gets one at most, so both have room in both rounds and
    // the credits alone make the difference. With 5000 the tank joins the attack of priority 9,
    // with 0 the flag capture of priority 1.
    attack->addUnitCount(kTank, 5);
    capture->addUnitCount(kTank, 5);
    for (float credits : {5000.0f, 0.0f}) {
        SCOPED_TRACE(credits);
        red->credits.amount = credits;
        unit* tank = make(red, kTank, objpos(10, 0, 10));
        EXPECT_TRUE(red->assignToBattalion(tank));
        EXPECT_EQ(tank->battalion->owner, credits > 0 ? attack : capture);
    }
    // A unit nobody wants goes to the pool.
    unit* robot = make(red, kRobot, objpos(10, 0, 10));
    // False means that no battalion took the unit; it is in the pool all the same, so it is not
    // lost.
    EXPECT_FALSE(red->assignToBattalion(robot));
    EXPECT_EQ(robot->battalion->owner, pool);
}

TEST_F(battalions, ThePoolFindsItsNearestRobotAndItsFirstLiveUnit) {
    const objpos from(0, 0, 0);
    float distSq = 0.0f;
    // With no robot in the pool the distance is set to the largest float and not left at 0, so a
    // caller comparing distances will not take it for a near one.
    EXPECT_EQ(pool->nearestRobot(from, distSq), nullptr);
    EXPECT_EQ(distSq, 3.4028235e38f);
    // Equally near robots: the lower type, then the first in the list, wins.
    unit* later = make(red, 5, objpos(3, 0, 4));
    unit* first = make(red, 3, objpos(4, 0, 3));
    unit* second = make(red, 3, objpos(0, 0, 5));
    unit* tank = make(red, kTank, objpos(1, 0, 0));
    // All three robots are 5 away, a squared distance of 25. The one of type 5 is added first and
    // loses to type 3, so the type counts before the order of adding. The tank is nearer, at 1,
    // but is no robot.
    for (unit* u : {later, first, second, tank})
        pool->addUnit(u);
    EXPECT_EQ(pool->nearestRobot(from, distSq), first);
    EXPECT_FLOAT_EQ(distSq, 25.0f);
    // A stale handle counts as a unit that is gone.
    pool->firstRecordOfType(3)->handle += 4096;
    // With the first record's handle changed, the searches skip it and return the next robot of
    // that type.
    EXPECT_EQ(pool->nearestRobot(from, distSq), second);
    EXPECT_EQ(pool->firstOfType(3), second);
    // The count is of records and not of live units, so the stale one is still included.
    EXPECT_EQ(pool->countOfType(3), 2);
    EXPECT_EQ(pool->countOfType(0), 0);
    EXPECT_EQ(pool->countOfType(71), 0);
    // The record lookup does not check handles, so it returns the changed record again; its handle
    // must name the robot once more before the units are destroyed.
    pool->firstRecordOfType(3)->handle -= 4096;
}

TEST_F(battalions, APooledCarrierTakesTheBoardingOnItWithIt) {
    struct carrierUnit : unit {
        using unit::unit;
        // The unit says itself that it is a carrier, so the test needs no real carrier class. It
        // lives on the stack and ends with the test, before the fixture is torn down.
        bool isCarrier() override { return true; }
    } carrier(red, kApc, objpos(20, 0, 20));
    pool->addUnit(&carrier);
    // The boarding has no members; what ties it to the carrier is its target alone.
    battalion* board =
        red->createBattalionAroundUnit(AP_ACTION_BOARD, AP_CTYPE_BUILDING, &carrier, 0, 1);
    ASSERT_EQ(listed(board), 1);
    // When the pool loses the carrier, the boarding aimed at it must end too, or it would keep a
    // target that is gone.
    pool->memberChanged(&carrier, false);
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    EXPECT_EQ(pool->countOfType(kApc), 0);
    EXPECT_EQ(carrier.battalion, nullptr);
}

TEST_F(battalions, TheCheckingBuildReportsCountsThatDisagreeWithTheLists) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 2}});
    b->takeUnit(make(red, kTank, objpos(10, 0, 10)));
    pool->addUnit(make(red, kRobot, objpos(12, 0, 10)));
    auto* capture = new jxtest::CaptureSink;
    gameError.addSink(capture, true);
    EXPECT_TRUE(checkBattalionCounts(red));
    // Falsifies the counter while the list still holds one member; it is put back below before
    // anything else uses the battalion.
    b->memberCount = 2;
    EXPECT_FALSE(checkBattalionCounts(red));
    b->memberCount = 1;
    EXPECT_TRUE(checkBattalionCounts(red));
    // Three checks ran and one line was written: counts that agree are not reported.
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("1 members listed, 2 counted"), std::string::npos);
    gameError.removeSink(capture);
}

// ---- the archive -----------------------------------------------------------------------------

TEST_F(battalions, ABattalionAndThePoolComeBackWithThePlayerAndGoOnAlike) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_TERR, {{kTank, 2}, {kPsycho, 1}});
    b->leaderType = kPsycho;
    b->targetTerritory = territories[2];
    unit* tank = make(red, kTank, objpos(10, 0, 10));
    unit* psycho = make(red, kPsycho, objpos(11, 0, 10));
    b->takeUnit(tank);
    b->takeUnit(psycho);
    // Killing the leader before saving puts a spare record into the archive, so the read battalion
    // must come back with one member, three wanted and the open leader's place.
    removeUnit(psycho);
    battalion* later = group(AP_ACTION_DEFEND, AP_CTYPE_POSITION, {{kRobot, 1}});
    pool->addUnit(make(red, kRobot, objpos(3, 0, 3)));
    pool->addUnit(make(red, 40, objpos(30, 0, 30)));
    const std::vector<unsigned char> bytes = save(red);
    std::string error;
    std::unique_ptr<player> read = load(bytes, &error);
    ASSERT_NE(read, nullptr) << error;
    battalion* r = read->getFirstBattalion();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->next, nullptr);
    // Two battalions are saved, so the order and the links in both directions are checked as well.
    EXPECT_EQ(r->next->getId(), later->getId());
    EXPECT_EQ(r->next->previous, r);
    EXPECT_EQ(read->getLastBattalion(), r->next);
    EXPECT_EQ(r->owner, read.get());
    EXPECT_EQ(r->memberCount, 1);
    EXPECT_EQ(r->wantedCount, 3);
    EXPECT_EQ(r->getHave(kTank), 1);
    EXPECT_EQ(r->leaderType, kPsycho);
    EXPECT_EQ(r->targetTerritory, territories[2]);
    EXPECT_EQ(r->getId(), b->getId());
    ASSERT_NE(r->firstMember, nullptr);
    // Units are named by handle, so the read member refers to the same live tank as red's own
    // battalion.
    EXPECT_EQ(r->firstMember->handle, tank->handleRecord.handle);
    EXPECT_EQ(r->firstMember->owner, r);
    ASSERT_NE(r->spareRecords, nullptr);
    EXPECT_EQ(r->spareRecords->type, kPsycho);
    nullBattalion* readPool = read->getNullBattalion();
    ASSERT_NE(readPool, nullptr);
    EXPECT_EQ(readPool->countOfType(kRobot), 1);
    EXPECT_EQ(readPool->countOfType(40), 1);
    char why[120];
    EXPECT_TRUE(r->countsAgree(why, sizeof why)) << why;
    EXPECT_TRUE(readPool->countsAgree(why, sizeof why)) << why;
    // Both take the same replacement alike: it leads again in its kept place.
    unit* replacement = make(red, kPsycho, objpos(20, 0, 20));
    EXPECT_EQ(r->takeUnit(replacement), 1);
    EXPECT_EQ(r->leaderHandle, replacement->handleRecord.handle);
    EXPECT_EQ(r->spareRecords, nullptr);
    // The read battalion has linked the unit to its record. The link is cleared so that the
    // original can take the same unit as a free one.
    replacement->battalion = nullptr;
    EXPECT_EQ(b->takeUnit(replacement), 1);
    EXPECT_EQ(b->leaderHandle, replacement->handleRecord.handle);
}

// The AI alone, written and read back in place while the player and its units stay: the read
// battalions, pool and queue replace the player's, and the units point at the read records.
TEST_F(battalions, TheAiReadInPlaceReplacesThePlayersAndItsUnitsPointAtTheReadRecords) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_TERR, {{kTank, 2}});
    b->targetTerritory = territories[1];
    unit* tank = make(red, kTank, objpos(10, 0, 10));
    unit* other = make(red, kTank, objpos(12, 0, 10));
    b->takeUnit(tank);
    b->takeUnit(other);
    unit* robot = make(red, kRobot, objpos(3, 0, 3));
    pool->addUnit(robot);
    red->getRequestManager()->queueRequest(aiRequestManager::RP_ATTACK, AP_CTYPE_UNIT, kTank);
    poCArchive out;
    out.openMemory();
    // The player is not written here, but its AI refers to it, so writer and reader must both be
    // told about it before the call.
    out.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(out, false)) << out.getError();
    ASSERT_TRUE(out.close()) << out.getError();
    const std::vector<unsigned char> bytes = out.getBytes();
    // Afterwards the live AI changes: another battalion, a member moved to the pool.
    group(AP_ACTION_DEFEND, AP_CTYPE_POSITION, {{kRobot, 1}});
    // The second tank is in the pool when the read starts. Afterwards it has to be back in the
    // battalion, and the pool must hold no tank.
    b->removeUnit(other, pool, false);
    battalionObject* oldRecord = tank->battalion;
    ASSERT_NE(oldRecord, nullptr);

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    in.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(in, true)) << in.getError();
    ASSERT_TRUE(in.close()) << in.getError();
    battalion* r = red->getFirstBattalion();
    ASSERT_NE(r, nullptr);
    // The defending battalion was made after the save, so it must be gone.
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(red->getLastBattalion(), r);
    EXPECT_EQ(r->owner, red);
    EXPECT_EQ(r->targetTerritory, territories[1]);
    EXPECT_EQ(r->memberCount, 2);
    // Every unit points at its record of the read lists, which names it.
    for (unit* u : {tank, other}) {
        ASSERT_NE(u->battalion, nullptr);
        // Compares the unit's link with the record found from the battalion's side; a link left on
        // a replaced record would differ.
        EXPECT_EQ(u->battalion, r->findMember(u));
        EXPECT_EQ(u->battalion->handle, u->handleRecord.handle);
    }
    nullBattalion* readPool = red->getNullBattalion();
    ASSERT_NE(readPool, nullptr);
    EXPECT_EQ(readPool->countOfType(kTank), 0);
    EXPECT_EQ(readPool->countOfType(kRobot), 1);
    EXPECT_EQ(robot->battalion, readPool->firstRecordOfType(kRobot));
    ASSERT_NE(red->getRequestManager(), nullptr);
    EXPECT_EQ(red->getRequestManager()->queued(), 1);
    EXPECT_EQ(red->getResourceManager()->getPlayer(), red);
    ASSERT_NE(red->getActionEngine(), nullptr);
    char why[120];
    EXPECT_TRUE(r->countsAgree(why, sizeof why)) << why;
    EXPECT_TRUE(readPool->countsAgree(why, sizeof why)) << why;
    // The read AI goes on: a member that dies leaves the read battalion.
    r->memberChanged(other, true);
    EXPECT_EQ(other->battalion, nullptr);
    EXPECT_EQ(r->memberCount, 1);
}

// A read of the AI in place that fails keeps the player's AI and its units' links as they were.
TEST_F(battalions, AFailedReadOfTheAiInPlaceKeepsThePlayersOwn) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 1}});
    unit* tank = make(red, kTank, objpos(10, 0, 10));
    b->takeUnit(tank);
    // Nine pooled robots: a count to find in the bytes.
    for (int i = 0; i < 9; ++i)
        pool->addUnit(make(red, kRobot, objpos(3.0f + float(i), 0, 3)));
    poCArchive out;
    out.openMemory();
    out.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(out, false));
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> sound = out.getBytes();
    // Drops the last six bytes, so the reader runs out of data near the end, when much of the AI
    // has already been read.
    const std::vector<unsigned char> cut(sound.begin(), sound.end() - 6);
    std::vector<unsigned char> foreignPool = sound;
    // The pool's robot count made wrong.
    ASSERT_TRUE(aitest::patchAfter(foreignPool, "nullBattalion", 9, 8));
    const struct {
        const char* what;
        const std::vector<unsigned char>* bytes;
        bool knowsPlayer;
    } cases[] = {{"cut short", &cut, true},
                 {"a pool list counted wrong", &foreignPool, true},
                 {"the player not known to the reader", &sound, false}};
    // The addresses are noted first. The read AI must not take the place of the player's before
    // the whole read has succeeded, so after each failure the same objects have to be there.
    aiResourceManager* resources = red->getResourceManager();
    aiActionEngine* actions = red->getActionEngine();
    battalionObject* record = tank->battalion;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        poCArchive in;
        ASSERT_TRUE(in.openMemory(c.bytes->data(), c.bytes->size()));
        // The last case reads sound bytes and fails only because the reader does not know the
        // player they refer to.
        if (c.knowsPlayer)
            in.addKnownObject(red);
        EXPECT_FALSE(red->serializeAiInPlace(in, true));
        EXPECT_FALSE(in.close());
        EXPECT_EQ(red->getFirstBattalion(), b);
        EXPECT_EQ(red->getNullBattalion(), pool);
        EXPECT_EQ(red->getResourceManager(), resources);
        EXPECT_EQ(red->getActionEngine(), actions);
        EXPECT_EQ(tank->battalion, record);
        // The pool still has its nine robots, so the failed read took none out and added none.
        EXPECT_EQ(pool->countOfType(kRobot), 9);
    }
}

TEST_F(battalions, HostileBattalionArchivesFailTheReadAndLeaveNothing) {
    battalion* b = group(AP_ACTION_ATTACK, AP_CTYPE_UNIT, {{kTank, 3}});
    for (int i = 0; i < 3; ++i)
        b->takeUnit(make(red, kTank, objpos(10.0f + float(i), 0, 10)));
    // Nine pooled robots: a count to find in the bytes.
    for (int i = 0; i < 9; ++i)
        pool->addUnit(make(red, kRobot, objpos(3.0f + float(i), 0, 3)));
    // A marked member count to find in the bytes.
    b->memberCount = 0x5A5A;
    const std::vector<unsigned char> marked = save(red);
    // The marker was there for one save alone. A plain 3 could match another field first, since
    // three tanks are also wanted. The true count is needed again for the sound save and for
    // everything after it.
    b->memberCount = 3;
    const std::vector<unsigned char> sound = save(red);
    // The sound bytes load, so the failures below come from what is changed in them.
    ASSERT_NE(load(sound), nullptr);
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"more members counted than listed", marked},
        {"fewer members counted than listed", marked},
        {"a level of fewer territories", sound},
        {"a pool list counted wrong", sound},
    };
    std::vector<unsigned char> spoilt[4] = {cases[0].bytes, cases[1].bytes, cases[2].bytes,
                                            cases[3].bytes};
    // Three members are listed; the marker is replaced by 4 here and by 2 in the next line, one
    // too many and one too few.
    ASSERT_TRUE(aitest::patchAfter(spoilt[0], "battalion", 0x5A5A, 4));
    ASSERT_TRUE(aitest::patchAfter(spoilt[1], "battalion", 0x5A5A, 2));
    ASSERT_TRUE(aitest::patchAfter(spoilt[3], "nullBattalion", 9, 8));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].what);
        if (i == 2) {
            // The battalion's territory and the tables' records are the level's: read in a level
            // of one territory they are not found.
            b->targetTerritory = territories[3];
            // Saved while the level still has four territories, so the archive names the one at
            // index 3. The level is laid out anew with a single one only after that.
            spoilt[i] = save(red);
            resetTerritories();
            territory::layoutGrid(oxCBox2d(0, 0, float(aitest::kSide), float(aitest::kSide)), 1, 1);
        }
        std::string error;
        EXPECT_EQ(load(spoilt[i], &error), nullptr);
        // The territory case alone asks for a certain text in the error; for the others it is
        // enough that the read fails.
        EXPECT_NE(error.find(i == 2 ? "territor" : ""), std::string::npos) << error;
    }
}

} // namespace
