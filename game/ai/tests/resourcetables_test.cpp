// The resource tables and the resource manager: which wish each table turns into a request and
// how, the order the tables are served in, what each wish and news does to the books, the totals
// that stay the sums of their entries over a seeded stream, and the tables through an archive.
#include "ai/resourcetables.h"

#include "ai/resourcemanager.h"
#include "ai/tests/aiworld.h"
#include "shell/jx.h"

#include "poArchive.h"

#include <cstring>

namespace {

using aitest::kCommandCentre;
using aitest::kConstructionRobot;
using aitest::kRobot;
using aitest::kTank;
using aitest::unit;

// Object type numbers. The same number keys entries in several tables: kRobotFactory has a build
// wish in table 2 and an upgrade wish in table 4, and each table books its own.
constexpr int kRefinery = 48;
constexpr int kRobotFactory = 35;
constexpr int kTower = 40;

// Fixture giving the red player a resource manager. The tests book wishes through it or straight
// into a table, run frames with process(), then take the queued requests out and compare them with
// the books: an entry's value counts what is wished, its pending what has already been asked for,
// and the difference is still open.
class tables : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        manager = giveAi(red);
    }
    // Tables are numbered from 1: units, buildings, repairs, upgrades, flags. The accessors below
    // use unchecked static_casts, so each number must stay paired with its type. The manager's
    // calls take the same numbers as their table argument, for instance requestRepair(3, ...).
    resourceTable* table(int32_t n) const { return manager->table(n); }
    unitResourceTable* units() const { return static_cast<unitResourceTable*>(table(1)); }
    buildingResourceTable* buildings() const {
        return static_cast<buildingResourceTable*>(table(2));
    }
    repairResourceTable* repairs() const { return static_cast<repairResourceTable*>(table(3)); }
    upgradeResourceTable* upgrades() const { return static_cast<upgradeResourceTable*>(table(4)); }
    flagResourceTable* flags() const { return static_cast<flagResourceTable*>(table(5)); }
    // The requests red queued so far, taken out.
    std::vector<aitest::queuedRequest> taken() { return takeRequests(red); }
    // The types of the requests the frames queue.
    std::vector<int32_t> typesOfFrames(int frames) {
        // The requests are emptied after each frame, which keeps them in frame order. A frame that
        // asks for nothing adds nothing, so the result can be shorter than the number of frames.
        std::vector<int32_t> out;
        for (int i = 0; i < frames; ++i) {
            manager->process();
            for (const aitest::queuedRequest& r : taken())
                out.push_back(r.type);
        }
        return out;
    }
    aiResourceManager* manager = nullptr;
};

TEST_F(tables, UnitsTheLargestOpenWishFirstThenTheLowerType) {
    manager->requestBuildUnit(kTank, 3);
    manager->requestBuildUnit(5, 1);
    // Open wishes go 3 against 1, then 2 against 1, so the tank is asked for twice. At 1 against 1
    // the lower type, 5, goes first, then the last tank. The fifth frame finds nothing open and
    // adds no entry.
    EXPECT_EQ(typesOfFrames(5), (std::vector<int32_t>{kTank, kTank, 5, kTank}));
    EXPECT_EQ(units()->pendingTotal, 4);
    // Asking does not fulfil a wish: pending has risen to 3, the number wished, so no tank is open
    // although none has been built.
    EXPECT_EQ(units()->entryOf(kTank)->pending, 3);
    // Each as (construct, unit, type).
    manager->requestBuildUnit(kRobot, 1);
    manager->process();
    const std::vector<aitest::queuedRequest> r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[0].context, 1);
    EXPECT_EQ(r[0].owner, red->getPlayerNumber());
}

TEST_F(tables, AUnitWaitingForItsFactoryOrItsTechLevelIsSkippedUntilReleased) {
    // The rest depends on this mapping: losing the ground vehicle factory holds back the tanks
    // only if kTank is of the ground vehicle class.
    ASSERT_EQ(objectInfo::getUnitClassOf(kTank), objectInfo::UNIT_CLASS_GROUND_VEHICLE);
    manager->requestBuildUnit(kTank, 2);
    manager->requestBuildUnit(kRobot, 1);
    manager->factoryLost(objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY);
    // With 2 open against 1 the tanks would normally go first. Because they wait, the robot is
    // asked for in the first frame and the second frame yields nothing.
    EXPECT_EQ(typesOfFrames(2), std::vector<int32_t>{kRobot});
    // A factory of another class changes nothing; one of the mapped class releases the tanks.
    EXPECT_TRUE(manager->factoryAvailable(objectInfo::BUILDING_CLASS_COMMAND_CENTRE));
    EXPECT_TRUE(typesOfFrames(1).empty());
    // The result is false for the class that releases the tanks and true for the command centre
    // above, which releases nothing here.
    EXPECT_FALSE(manager->factoryAvailable(objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY));
    EXPECT_EQ(typesOfFrames(1), std::vector<int32_t>{kTank});
    // Above the player's tech level: waiting until the marks are made again for a higher level.
    objectInfoTable[kTank]->setTechLevel(3);
    // One of the two tanks is still open and now needs level 3. Marking at 2 holds it back,
    // clearing at 2 changes nothing because 3 is still above 2, and clearing at 3 lets it go.
    manager->markUnitsAboveTechLevel(2);
    EXPECT_TRUE(typesOfFrames(1).empty());
    manager->clearUnitsWaiting(2);
    EXPECT_TRUE(typesOfFrames(1).empty());
    manager->clearUnitsWaiting(3);
    EXPECT_EQ(typesOfFrames(1), std::vector<int32_t>{kTank});
}

TEST_F(tables, TheSitesOfABuildingAreAskedForInTurnAndAFailedOneAgainAfterTheOthers) {
    const objpos first(10, 0, 10), second(20, 0, 20);
    // The last argument decides how the site is asked for: false gives a request of kind 1, true
    // one of kind 2.
    manager->requestBuildBuilding(kRobotFactory, 1, first, false);
    manager->requestBuildBuilding(kRobotFactory, 1, second, true);
    manager->process();
    // The first site has been asked for by now, so giving it back puts it behind the second. The
    // frames therefore ask at x 10, 20 and 10 again.
    manager->requeueAtPosition(2, kRobotFactory, first);
    manager->process();
    manager->process();
    const std::vector<aitest::queuedRequest> r = taken();
    ASSERT_EQ(r.size(), 3u);
    // The first at its position; the second at its exact position; the first again.
    const struct {
        int32_t kind;
        float x;
    } expected[] = {{1, 10}, {2, 20}, {1, 10}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].kind, expected[i].kind) << i;
        EXPECT_EQ(r[i].context, 2) << i;
        EXPECT_EQ(r[i].type, kRobotFactory) << i;
        EXPECT_FLOAT_EQ(r[i].position.x, expected[i].x) << i;
    }
    // Three requests went out but pending is 2: up to 1 with the first, back to 0 with the
    // requeue, then up to 2 with the last two frames.
    EXPECT_EQ(buildings()->entryOf(kRobotFactory)->pending, 2);
    EXPECT_EQ(buildings()->pendingTotal, 2);
}

TEST_F(tables, ASiteAsksAtItsBuilderItsTerritoryOrItsPosition) {
    unit* robot = make(red, kConstructionRobot, objpos(40, 0, 10));
    unit* gone = make(red, kConstructionRobot, objpos(10, 0, 40));
    const int32_t goneHandle = gone->handleRecord.handle;
    buildingResourceTable* b = buildings();
    // The sites are put straight into the table to get one of each sort. They are asked for in the
    // order they are added here.
    b->addBuilder(kTower, robot->handleRecord.handle);
    b->addBuilder(kTower, goneHandle);
    b->addTerritory(kTower, territories[3]);
    b->addPosition(kTower, objpos(0, 0, 5), false);
    b->addBuilder(kTower, 12345);
    EXPECT_EQ(b->siteCount(kTower), 4) << "a builder that is no live object gives no site";
    // Removed only after its site was taken in. A handle that is dead at the time of adding gives
    // no site at all, like 12345 above, so this order is what brings about the fallback to a
    // territory.
    removeUnit(gone);
    // Since the sites bypassed the manager, their wishes are booked by hand: four in the table's
    // total and four on the entry. The two have to move together, as the total must equal the sum
    // of the entries.
    b->valueTotal += 4;
    b->addValue(kTower, 4);
    // Runs at once and gathers five frames, one more than there are sites, so that a surplus
    // request would show up in the size check.
    const auto r = [&] {
        std::vector<aitest::queuedRequest> all;
        for (int i = 0; i < 5; ++i) {
            manager->process();
            for (const auto& q : taken())
                all.push_back(q);
        }
        return all;
    }();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].unit, uint32_t(robot->handleRecord.handle));
    // The gone builder's site falls back to the territory it stood in.
    EXPECT_EQ(r[1].where, territories[territory::findAt(objpos(10, 0, 40))]);
    EXPECT_EQ(r[2].where, territories[3]);
    // The site at x 0 asks for nothing, though the wish counts as requested.
    EXPECT_EQ(b->entryOf(kTower)->pending, 4);
}

TEST_F(tables, TheTableWithTheMostOpenWishesIsServedAndEqualOnesKeepTheirOrder) {
    // Equal free capacities: the units stay first.
    manager->requestBuildUnit(kRobot, 2);
    // Two upgrades of different types make 2 open, level with the units' 2. The frames then see 2
    // against 2 and serve the units, 1 against 2 and serve the upgrades, and 1 against 1, where
    // the upgrades keep the front place they just gained.
    manager->requestUpgrade(kRobotFactory);
    manager->requestUpgrade(kRefinery);
    manager->process();
    ASSERT_EQ(taken().front().kind, 1);
    EXPECT_EQ(manager->getTables()->getServiceOrder(0), table(1));
    // Upgrades now have two open, units one: the upgrades go first, and stay first on a tie.
    manager->process();
    std::vector<aitest::queuedRequest> r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 6);
    // Both upgrade types have one open wish, so the lower number, 35, is asked for before 48.
    EXPECT_EQ(r[0].type, kRobotFactory);
    EXPECT_EQ(manager->getTables()->getServiceOrder(0), table(4));
    manager->process();
    r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 6);
    EXPECT_EQ(r[0].type, kRefinery);
}

TEST_F(tables, FlagCapturesQueueTheirParameterOrCountAsUnderWay) {
    terrFlag* ordered = flagOf(0);
    terrFlag* wanted = flagOf(1);
    terrFlag* never = flagOf(2);
    // Ordered through the pointer: under way at once, never queued.
    manager->noteFlagCaptureOrdered(ordered);
    EXPECT_TRUE(flags()->isCaptureRequested(ordered));
    // An ordered capture counts as wanted and as pending in one step, so no frame has anything
    // left to ask for it.
    EXPECT_EQ(flags()->capturesInProgress, 1);
    EXPECT_EQ(flags()->pendingTotal, 1);
    EXPECT_TRUE(flags()->getCaptureQueue().empty());
    // Wanted with -2: queued, asked for with -1.
    manager->requestCaptureFlag(wanted, -2);
    // A second wish for the same flag adds nothing: the total stays 2, one for the ordered flag
    // and one for this. The request below carries the -1 that came from the first wish's -2, not
    // the 7.
    manager->requestCaptureFlag(wanted, 7);
    EXPECT_EQ(manager->getCapturesWanted(), 2);
    manager->process();
    std::vector<aitest::queuedRequest> r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 4);
    EXPECT_EQ(r[0].context, 3);
    EXPECT_EQ(r[0].target, uint32_t(wanted->handleRecord.handle));
    EXPECT_EQ(r[0].persistent, -1);
    EXPECT_TRUE(flags()->isCaptureRequested(wanted));
    // A failed capture waits in the queue again.
    flags()->requeueCapture(wanted);
    EXPECT_FALSE(flags()->isCaptureRequested(wanted));
    EXPECT_EQ(flags()->getCaptureQueue().size(), 1u);
    // Withdrawing a capture never wanted still lowers the pending total (the flag table's own
    // drift); at a value total of 0 nothing is withdrawn.
    const int32_t pending = flags()->pendingTotal;
    manager->withdrawFlagCapture(never);
    EXPECT_EQ(flags()->pendingTotal, pending - 1);
    EXPECT_EQ(manager->getCapturesWanted(), 1);
    // The total was 2 and went to 1 with the flag that was never wanted. This call brings it to 0,
    // so the withdrawals of the wanted flag that follow find nothing left to lower.
    manager->withdrawFlagCapture(ordered);
    manager->withdrawFlagCapture(wanted);
    EXPECT_EQ(manager->getCapturesWanted(), 0);
    const int32_t before = flags()->pendingTotal;
    manager->withdrawFlagCapture(wanted);
    EXPECT_EQ(flags()->pendingTotal, before);
    // An own flag and a hidden one are not asked for.
    territories[3]->homeFlag->setOwner(red);
    manager->requestCaptureFlag(flagOf(3), -2);
    never->flags |= game_object::kKilledFlag;
    manager->requestCaptureFlag(never, -2);
    EXPECT_FALSE(manager->isFlagCaptureRequested(flagOf(3)));
    EXPECT_FALSE(manager->isFlagCaptureRequested(never));
    // The flag belongs to the level's territory, not to this test, so the bit set by hand is taken
    // off again.
    never->flags &= ~game_object::kKilledFlag;
}

TEST_F(tables, RepairsAskForEachLiveBuildingInTurn) {
    unit* towerA = make(red, kTower, objpos(10, 0, 10));
    unit* towerB = make(red, kTower, objpos(20, 0, 20));
    unit* towerC = make(red, kTower, objpos(30, 0, 30));
    // All three towers share the one entry of their type and get a node each. The first argument
    // picks the table, the second is the change to the wish: 1 adds a repair, -1 ends it.
    for (unit* t : {towerA, towerB, towerC})
        manager->requestRepair(3, 1, t);
    manager->requestRepair(1, 1, towerA); // only the repair table takes repairs
    EXPECT_EQ(table(1)->valueTotal, 0);
    // Removed before any frame runs, so the table still holds its node and has to find out for
    // itself that the target is gone.
    removeUnit(towerB);
    std::vector<uint32_t> targets;
    // Four frames for three wishes: one for tower A, one for tower C, and the rest must stay
    // silent instead of starting again with A.
    for (int i = 0; i < 4; ++i) {
        manager->process();
        for (const auto& q : taken()) {
            EXPECT_EQ(q.kind, 5);
            EXPECT_EQ(q.persistent, -2);
            targets.push_back(q.target);
        }
    }
    // The gone one is passed over and not counted as requested.
    EXPECT_EQ(targets, (std::vector<uint32_t>{uint32_t(towerA->handleRecord.handle),
                                              uint32_t(towerC->handleRecord.handle)}));
    EXPECT_EQ(repairs()->entryOf(kTower)->pending, 2);
    // A failed repair request is open again.
    manager->cancelBuildRequest(3, kTower);
    EXPECT_EQ(repairs()->entryOf(kTower)->pending, 1);
    EXPECT_EQ(repairs()->pendingTotal, 1);
    // Finished: the node goes, the wish with it.
    manager->requestRepair(3, -1, towerA);
    // Three nodes less that of tower A leave two. The node of the removed tower B is still there
    // beside C's, and its wish still counts in the value below.
    EXPECT_EQ(repairs()->nodeCount(kTower), 2);
    EXPECT_EQ(repairs()->entryOf(kTower)->value, 2);
}

TEST_F(tables, ARepairWaitingForABuilderWaitsForAFreeConstructionRobot) {
    unit* tower = make(red, kTower, objpos(10, 0, 10));
    manager->requestRepair(3, 1, tower);
    // Marks the entry, not the single building: the wish stays booked, but the frame below passes
    // it over.
    manager->noteWaiting(3, kTower);
    manager->process();
    EXPECT_TRUE(taken().empty());
    // This call is what ends the wait: on the next frame the repair goes out, the entry's mark is
    // cleared, and no free construction robot is left in the count.
    manager->noteUnitLost();
    manager->process();
    EXPECT_EQ(taken().size(), 1u);
    // The count is static, one for all tables and managers, so a leftover robot would be seen
    // beyond this repair table.
    EXPECT_EQ(resourceTable::freeConstructionRobots, 0);
    EXPECT_EQ(repairs()->entryOf(kTower)->waitingForBuilder, 0);
}

TEST_F(tables, UpgradesOfBuildingsAndOfFlagsAreAskedForUnlessBlocked) {
    manager->requestUpgrade(kCommandCentre);
    EXPECT_TRUE(manager->isCommandCentreUpgradeWanted());
    // A block holds the wish back without dropping it: after the unblocking the request goes out
    // with no second requestUpgrade.
    upgrades()->blockCommandCentreUpgrade();
    manager->process();
    EXPECT_TRUE(taken().empty());
    upgrades()->unblockCommandCentreUpgrade();
    manager->process();
    std::vector<aitest::queuedRequest> r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 6);
    EXPECT_EQ(r[0].context, 2);
    EXPECT_EQ(r[0].type, kCommandCentre);
    // A flag: its territory's count, the queue of handles and the request on the flag.
    terrFlag* flag = flagOf(2);
    // addObject is called on the table directly, so the table's total is raised by hand beside it;
    // the manager is not there to do it.
    upgrades()->valueTotal += 1;
    upgrades()->addObject(flag, 1);
    EXPECT_EQ(manager->getTerritoryUpgrades(flag), 1);
    manager->process();
    r = taken();
    ASSERT_EQ(r.size(), 1u);
    // Building and flag upgrades share kind 6. The context tells them apart: 2 comes with an
    // object type, 3 with the handle of a flag.
    EXPECT_EQ(r[0].context, 3);
    EXPECT_EQ(r[0].target, uint32_t(flag->handleRecord.handle));
    // The records are indexed by territory number, so flagOf(2) is found at index 2. The finished
    // upgrade lowers both wanted and requested there.
    EXPECT_EQ(upgrades()->getTerritories()[2].requested, 1);
    manager->flagUpgradeDone(flag);
    EXPECT_EQ(manager->getTerritoryUpgrades(flag), 0);
    EXPECT_EQ(upgrades()->getTerritories()[2].requested, 0);
    // A hidden flag takes no upgrade.
    flag->flags |= game_object::kKilledFlag;
    upgrades()->addObject(flag, 1);
    EXPECT_EQ(manager->getTerritoryUpgrades(flag), 0);
    flag->flags &= ~game_object::kKilledFlag;
}

// ---- the resource manager's own rules ----------------------------------------------------------

TEST_F(tables, ATypeAboveTheTechLimitOrOutsideTheTablesIsRefused) {
    maxTechLevel = 4;
    objectInfoTable[kTank]->setTechLevel(5);
    // Level 5 is above the limit of 4, so the call returns false and books nothing at all, not
    // even a wish that waits.
    EXPECT_FALSE(manager->requestBuildObject(kTank, 2));
    EXPECT_EQ(units()->valueTotal, 0);
    EXPECT_EQ(manager->getUnitValue(kTank), 0);
    // Zero, a negative number and numbers too high for the tables. The three calls must each turn
    // them away before indexing an entry, so both totals of all five tables stay at 0.
    for (int32_t type : {0, 71, 138, -3, 1000}) {
        EXPECT_FALSE(manager->requestBuildObject(type, 1)) << type;
        manager->noteBuildingOrdered(type);
        manager->requestUpgrade(type);
    }
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(table(n)->valueTotal, 0) << n;
        EXPECT_EQ(table(n)->pendingTotal, 0) << n;
    }
    // Within the limit: units to their table, buildings at the command centre (or nowhere).
    EXPECT_TRUE(manager->requestBuildObject(kRobot, 2));
    EXPECT_EQ(manager->getUnitValue(kRobot), 2);
    // A true result means the type was accepted, not that a wish was booked: without a command
    // centre there is no place for the building and its value stays 0.
    EXPECT_TRUE(manager->requestBuildObject(kRobotFactory, 1));
    EXPECT_EQ(manager->getBuildingValue(kRobotFactory), 0);
    unit* centre = make(red, kCommandCentre, objpos(40, 0, 40));
    red->setCommandCentreHandle(centre->handleRecord.handle);
    EXPECT_TRUE(manager->requestBuildObject(kRobotFactory, 1));
    EXPECT_EQ(manager->countBuildingsAtPosition(kRobotFactory, objpos(40, 0, 40)), 1);
    // One, not two: the call made before the centre existed left nothing behind that could be
    // placed later.
    EXPECT_EQ(manager->getBuildingsWanted(), 1);
}

TEST_F(tables, AFlagOfNoTerritoryOfTheTablesChangesNothing) {
    // A flag made on the stack and tied to no territory. Its territory number is -1, which the
    // manager must not use as an index into the per-territory records.
    terrFlag loose(objpos(30, 0, 30), blue);
    ASSERT_EQ(flagTerritoryNumber(&loose), -1);
    manager->requestCaptureFlag(&loose, -2);
    manager->noteFlagCaptureOrdered(&loose);
    manager->withdrawFlagCapture(&loose);
    manager->requestFlagUpgrade(&loose);
    manager->flagUpgradeDone(&loose);
    // The level has territories 0 to 3, so -1 and 4 are the numbers just outside either end.
    flags()->noteCaptureAttempt(-1);
    flags()->noteCaptureAttempt(4);
    EXPECT_FALSE(manager->isFlagCaptureRequested(&loose));
    EXPECT_EQ(manager->getTerritoryUpgrades(&loose), 0);
    for (int n = 4; n <= 5; ++n) {
        EXPECT_EQ(table(n)->valueTotal, 0) << n;
        EXPECT_EQ(table(n)->pendingTotal, 0) << n;
    }
    EXPECT_TRUE(flags()->getCaptureQueue().empty());
    // An upgrade request is noted on the flag as well as in the table, so the flag itself must be
    // unchanged too.
    EXPECT_EQ(loose.aiUpgrade, 0);
}

TEST_F(tables, ABuildingWishedNearNobodyGoesToTheMiddleOfTheMap) {
    // The cast picks the overload: positions and territories are accepted as well, and a bare
    // nullptr carries no type to choose by.
    manager->requestBuildBuilding(kTower, 2, static_cast<commandObj*>(nullptr));
    EXPECT_EQ(manager->countBuildingsAtPosition(kTower, objpos(128, 0, 128)), 2);
    // A count of 2 makes two sites at the same position, not one site with a count, so each can be
    // asked for and removed by itself.
    EXPECT_EQ(buildings()->siteCount(kTower), 2);
    // A territory's wishes count in that territory.
    manager->requestBuildBuilding(kTower, 1, territories[1]);
    EXPECT_EQ(manager->countBuildingsInTerritory(kTower, territories[1]), 1);
    EXPECT_EQ(
        buildings()->countClassInTerritory(objectInfo::getBuildingClassOf(kTower), territories[1]),
        1);
    // Built there: the site goes.
    manager->objectBuiltForTerritory(2, kTower, territories[1]);
    EXPECT_EQ(manager->countBuildingsInTerritory(kTower, territories[1]), 0);
    // Of the three wishes, two in the middle and one in the territory, only the one in the
    // territory is fulfilled. The sites in the middle stay open.
    EXPECT_EQ(manager->getBuildingValue(kTower), 2);
}

TEST_F(tables, TheBuildingTheCommandCentreNeedsUnblocksItsUpgradeAtItsTechLevelOnly) {
    for (int level : {5, 4}) {
        SCOPED_TRACE(level);
        red->setTechLevel(level);
        // Blocked anew in each round, because the first one, at level 5, lifts the block and would
        // otherwise leave nothing to observe at level 4.
        upgrades()->blockCommandCentreUpgrade();
        manager->requestBuildBuilding(kRefinery, 1, objpos(30, 0, 30), false);
        manager->objectBuiltAtPosition(2, kRefinery, objpos(30, 0, 30));
        // At level 5 the finished refinery clears the mark, at level 4 the upgrade goes on
        // waiting. The refinery's own site goes in both rounds.
        EXPECT_EQ(upgrades()->entryOf(kCommandCentre)->waiting, level != 5);
        EXPECT_EQ(buildings()->siteCount(kRefinery), 0);
    }
}

TEST_F(tables, NewsOfUnitsAndUpgradesEndTheirWishes) {
    // Production that no wish asked for is booked as wished and pending together, so no frame asks
    // for it again and unitBuilt can take both back to 0.
    manager->noteUnitInProduction(kTank);
    EXPECT_EQ(units()->entryOf(kTank)->value, 1);
    EXPECT_EQ(units()->entryOf(kTank)->pending, 1);
    manager->unitBuilt(kTank);
    EXPECT_EQ(units()->entryOf(kTank)->value, 0);
    EXPECT_EQ(units()->entryOf(kTank)->pending, 0);
    EXPECT_EQ(units()->valueTotal, 0);
    EXPECT_EQ(units()->pendingTotal, 0);
    manager->noteUpgradeStarted(kRobotFactory);
    EXPECT_EQ(upgrades()->entryOf(kRobotFactory)->pending, 1);
    manager->upgradeDone(kRobotFactory);
    EXPECT_EQ(upgrades()->entryOf(kRobotFactory)->value, 0);
    EXPECT_EQ(upgrades()->pendingTotal, 0);
    // Reset at level start: no pending counts, no free robots.
    manager->requestBuildUnit(kRobot, 2);
    // Puts one of the two robots under way so that the reset has a pending count to clear.
    manager->process();
    manager->noteUnitLost();
    manager->resetTable();
    EXPECT_EQ(units()->pendingTotal, 0);
    EXPECT_EQ(units()->entryOf(kRobot)->pending, 0);
    EXPECT_EQ(resourceTable::freeConstructionRobots, 0);
    // The debug pages go round.
    for (int i = 0; i < aiResourceManager::kDebugPages; ++i)
        manager->nextDebugPage();
    EXPECT_EQ(manager->getDebugPage(), 0);
}

// A seeded stream of wishes and news, with the tables asked every few steps: every table's
// totals stay the sums of its entries (the flag table's drift aside).
TEST_F(tables, OverAStreamOfWishesAndNewsEachTotalStaysTheSumOfItsEntries) {
    unit* centre = make(red, kCommandCentre, objpos(40, 0, 40));
    // With a centre in place, requestBuildObject books buildings too. Without one it would accept
    // them and change nothing, and the stream would test less.
    red->setCommandCentreHandle(centre->handleRecord.handle);
    std::vector<unit*> buildingsToRepair;
    for (int i = 0; i < 4; ++i)
        buildingsToRepair.push_back(make(red, 33 + i, objpos(5.0f + 10.0f * float(i), 0, 50)));
    oxCRandom stream;
    // A fixed seed repeats the same stream on each run, so the step number in a failure message
    // can be reached again.
    stream.setSeed(4242);
    // The upper bound stops just short of n and the cast cuts off the fraction, so the result is 0
    // to n - 1. For n = 3 the range ends at 2.99 and gives 0, 1 or 2.
    auto pick = [&](int n) { return int(stream.get(0.0f, float(n) - 0.01f)); };
    for (int step = 0; step < 3000; ++step) {
        const int unitType = pick(34);          // 0..33: outside the table too
        const int buildingType = 30 + pick(43); // 30..72
        unit* building = buildingsToRepair[size_t(pick(4))];
        const int count = 1 + pick(3);
        // Values run from 0 to 15 and the cases end at 14, so only 15 reaches the default: about
        // one step in sixteen runs a frame, some 190 over the stream.
        switch (pick(16)) {
        case 0:
            manager->requestBuildUnit(unitType, count);
            break;
        case 1:
            manager->requestBuildObject(pick(2) ? unitType : buildingType, count);
            break;
        case 2:
            manager->requestBuildBuilding(buildingType, count, objpos(float(pick(60)), 0, 7),
                                          pick(2) != 0);
            break;
        case 3:
            manager->requestBuildBuilding(buildingType, count, territories[pick(4)]);
            break;
        case 4:
            manager->unitBuilt(unitType);
            break;
        case 5:
            // Table and type are drawn separately, so a building type can reach the unit table,
            // and often nothing is pending. Neither may pull a total away from its entries.
            manager->cancelBuildRequest(1 + pick(5), pick(2) ? unitType : buildingType);
            break;
        case 6:
            // The change is -1, 0 or 1, so repairs are also ended that were never asked for.
            manager->requestRepair(3, pick(3) - 1, building);
            break;
        case 7:
            manager->requestUpgrade(buildingType);
            break;
        case 8:
            manager->upgradeDone(buildingType);
            break;
        case 9:
            manager->noteUnitInProduction(unitType);
            break;
        case 10:
            manager->withdrawBuildingForTerritory(2, buildingType, territories[pick(4)]);
            break;
        case 11:
            manager->requeueForTerritory(2, buildingType, territories[pick(4)]);
            break;
        case 12:
            manager->noteUpgradeStarted(buildingType);
            break;
        case 13:
            // Tables 1 to 4 only; the flag table is left out here as it is in the check below.
            manager->noteWaiting(1 + pick(4), pick(2) ? unitType : buildingType);
            break;
        case 14:
            manager->noteUnitLost();
            break;
        default:
            manager->process();
            break;
        }
        // The totals are running counts and the sums are counted afresh. Comparing them after each
        // step, with asserts that stop the test, makes the step printed the one that broke the
        // match.
        for (int n = 1; n <= 4; ++n) {
            ASSERT_EQ(table(n)->valueTotal, table(n)->sumOfValues())
                << "table " << n << " step " << step;
            ASSERT_EQ(table(n)->pendingTotal, table(n)->sumOfPending())
                << "table " << n << " step " << step;
        }
    }
    // Guards against an empty success: the totals would also agree if the stream had never led to
    // a request.
    EXPECT_FALSE(taken().empty());
}

// ---- the archive -------------------------------------------------------------------------------

TEST_F(tables, TheTablesComeBackWithThePlayerAndAskForTheSameRequests) {
    unit* robot = make(red, kConstructionRobot, objpos(40, 0, 10));
    unit* tower = make(red, kTower, objpos(10, 0, 10));
    manager->requestBuildUnit(kTank, 3);
    manager->requestBuildUnit(kRobot, 2);
    manager->requestBuildBuilding(kTower, 2, objpos(12, 0, 30), true);
    manager->requestBuildBuilding(kRobotFactory, 1, territories[2]);
    // Gives the robot factory a second site of another sort, so territory, builder and position
    // sites all pass through the archive. The two lines below book its wish by hand.
    buildings()->addBuilder(kRobotFactory, robot->handleRecord.handle);
    buildings()->valueTotal += 1;
    buildings()->addValue(kRobotFactory, 1);
    manager->requestRepair(3, 1, tower);
    manager->requestUpgrade(kRefinery);
    upgrades()->valueTotal += 1;
    upgrades()->addObject(flagOf(1), 1);
    manager->requestCaptureFlag(flagOf(2), 3);
    manager->requestCaptureFlag(flagOf(3), -2);
    manager->factoryLost(objectInfo::BUILDING_CLASS_AIR_FACTORY);
    // Some wishes are under way before the save, so pending counts and the order of service have
    // to be restored and cannot just be at their starting values.
    for (int i = 0; i < 3; ++i)
        manager->process();
    manager->nextDebugPage();
    taken();
    std::string error;
    std::unique_ptr<player> read = load(save(red), &error);
    ASSERT_NE(read, nullptr) << error;
    aiResourceManager* readManager = read->getResourceManager();
    ASSERT_NE(readManager, nullptr);
    EXPECT_EQ(readManager->getPlayer(), read.get());
    EXPECT_EQ(readManager->getDebugPage(), 1);
    ASSERT_NE(read->getRequestManager(), nullptr);
    // The requests queued before the save come back with it.
    EXPECT_EQ(read->getRequestManager()->queued(), red->getRequestManager()->queued());
    takeRequests(read.get());
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(readManager->table(n)->valueTotal, table(n)->valueTotal) << n;
        EXPECT_EQ(readManager->table(n)->pendingTotal, table(n)->pendingTotal) << n;
        // Places in the service order count from 0, tables from 1. The kinds are compared because
        // the two managers have separate table objects.
        EXPECT_EQ(readManager->getTables()->getServiceOrder(n - 1)->getKind(),
                  manager->getTables()->getServiceOrder(n - 1)->getKind());
    }
    auto* readBuildings =
        static_cast<buildingResourceTable*>(readManager->table(resourceTable::kBuildings));
    EXPECT_EQ(readBuildings->siteCount(kTower), 2);
    EXPECT_EQ(readBuildings->siteCount(kRobotFactory), 2);
    auto* readRepairs =
        static_cast<repairResourceTable*>(readManager->table(resourceTable::kRepairs));
    EXPECT_EQ(readRepairs->nodeCount(kTower), 1);
    auto* readUpgrades =
        static_cast<upgradeResourceTable*>(readManager->table(resourceTable::kUpgrades));
    EXPECT_EQ(readUpgrades->getTerritories()[1].wanted, 1);
    auto* readFlags = static_cast<flagResourceTable*>(readManager->table(resourceTable::kFlags));
    EXPECT_EQ(readFlags->getCaptureQueue(), flags()->getCaptureQueue());
    // The record must point at the level's own flag, the one the original manager uses, and not at
    // a copy.
    EXPECT_EQ(readFlags->getRecords()[2].flag, flagOf(2));
    // The same frames ask both for the same requests.
    std::vector<std::vector<aitest::queuedRequest>> asked(2);
    // Fourteen wishes were booked: 5 units, 4 buildings, 1 repair, 2 upgrades and 2 flags. Three
    // frames ran before the save, so twelve more leave room to work through what is open.
    for (int frame = 0; frame < 12; ++frame)
        for (int which = 0; which < 2; ++which) {
            (which == 0 ? manager : readManager)->process();
            for (const auto& q : takeRequests(which == 0 ? red : read.get()))
                asked[size_t(which)].push_back(q);
        }
    ASSERT_EQ(asked[0].size(), asked[1].size());
    // Equal sizes make the indexing below valid for both lists. The lower bound keeps two short or
    // empty lists from passing as a match.
    ASSERT_GE(asked[0].size(), 6u);
    for (size_t i = 0; i < asked[0].size(); ++i) {
        const aitest::queuedRequest &a = asked[0][i], &b = asked[1][i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.context, b.context) << i;
        EXPECT_EQ(a.type, b.type) << i;
        EXPECT_EQ(a.unit, b.unit) << i;
        EXPECT_EQ(a.where, b.where) << i;
        EXPECT_EQ(a.target, b.target) << i;
        EXPECT_EQ(a.persistent, b.persistent) << i;
        EXPECT_FLOAT_EQ(a.position.x, b.position.x) << i;
    }
}

TEST_F(tables, HostileTableArchivesFailTheReadAndLeaveNothing) {
    manager->requestBuildBuilding(kTower, 3, objpos(12, 0, 30), false);
    // Moves the page from 0 to 5, the value the first case below looks for in the archive.
    for (int i = 0; i < 5; ++i)
        manager->nextDebugPage();
    const std::vector<unsigned char> sound = save(red);
    // The unchanged archive has to load, otherwise the failures below would say nothing about the
    // changed value.
    ASSERT_NE(load(sound), nullptr);
    // Each case names the class after which patchAfter looks for a stored value, the value itself,
    // what replaces it, and a word the error message must contain.
    const struct {
        const char* what;
        const char* after;
        int32_t value, with;
        const char* error;
    } cases[] = {
        {"a debug page beyond the last", "aiResourceManager", 5, 9, "debug page"},
        {"six tables", "mainResourceTable", 5, 6, "tables"},
        {"a repair table of 40 entries", "repairResourceTable", 39, 40, "entries"},
        {"an upgrade table of 41 entries", "upgradeResourceTable", 40, 41, "entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that exactly one value differs from the sound archive.
        std::vector<unsigned char> bytes = sound;
        // Stops if the value is not found; otherwise the unchanged bytes would be loaded and the
        // case would fail for a misleading reason.
        ASSERT_TRUE(aitest::patchAfter(bytes, c.after, c.value, c.with));
        std::string error;
        EXPECT_EQ(load(bytes, &error), nullptr);
        // The message is checked as well, so a read that fails for some other reason does not
        // count.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The tables' territories are the level's: read in a level of one territory, neither a
    // site's territory nor the per-territory records are found.
    const std::vector<unsigned char> fourTerritories = save(red);
    // Added between the two saves on purpose: only the second archive holds a site in territory 3
    // and fails on that, while the first gets as far as the per-territory records and fails on
    // their number.
    manager->requestBuildBuilding(kTower, 1, territories[3]);
    const std::vector<unsigned char> withTerritory = save(red);
    // Both archives have to be written before this point, since the four territories they refer to
    // are now replaced by a single one.
    resetTerritories();
    territory::layoutGrid(oxCBox2d(0, 0, float(aitest::kSide), float(aitest::kSide)), 1, 1);
    std::string error;
    EXPECT_EQ(load(withTerritory, &error), nullptr);
    EXPECT_NE(error.find("territory 3"), std::string::npos) << error;
    EXPECT_EQ(load(fourTerritories, &error), nullptr);
    EXPECT_NE(error.find("4 territories, the level has 1"), std::string::npos) << error;
}

} // namespace
