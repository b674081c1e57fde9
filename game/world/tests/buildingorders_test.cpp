// Buildings: every row of the order table, the queue's calls, the panel's codes, changes of
// hands and the neutral player, the spy's virus by type, the fog of war with ghosts, the
// selection overlays and the kill key.
#include "ai/aimanagers.h"
#include "ai/resourcetables.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "players/multorder.h"
#include "tests/support/effecttable.h"
#include "tests/support/overlayprobe.h"
#include "tests/support/sentorders.h"
#include "tests/support/stagedeffects.h"
#include "tests/support/testholders.h"
#include "tests/support/testpanel.h"
#include "tests/support/testpointer.h"
#include "world/cloak.h"
#include "world/comtimer.h"
#include "world/ghost.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/shield.h"
#include "world/tests/buildingtestworld.h"

namespace {

using jxtest::journalOf;
using jxtest::testBuilding;
using jxtest::testSob;

// Adds to buildingWorld one armed human building, b, already in GS_WORK, and one computer tank,
// enemy. Most tests push an order through b's queue and then read the queue, the requested state
// and the gun.
class buildingOrders : public jxtest::buildingWorld {
  protected:
    // The base set-up comes first because it provides the players and the tuning used here. The
    // weapon count is set before the building of that type is made.
    void SetUp() override {
        buildingWorld::SetUp();
        tuning.maxWeapons(kHeavyGun, 2);
        enemy = unit(computer, kTank, objpos(30, 0, 30));
        b = make(kHeavyGun, objpos(20, 0, 20), human);
        b->state = GS_WORK;
        // The dummy combat is what a building without a gun of its own points to, so the attack
        // tests would prove nothing with it.
        ASSERT_NE(b->combat, getDummyCombat());
        // Emptied last, so that a test counting journal entries sees only the calls it caused
        // itself.
        jxtest::clearJournal();
    }
    // Queues the order and lets the queue start it, as a frame does.
    void run(const orderPacket& p) {
        // Flag 0 puts the order behind those already queued, so a test that wants this order to
        // start must have emptied the queue first.
        b->orders.add(p, 0);
        b->orders.process();
    }
    // An empty queue has no head; -1 then stands for "no order", so a comparison with an order
    // type fails instead of reading through null.
    int headType() const { return b->orders.head ? b->orders.head->packet.type : -1; }
    static constexpr int kHeavyGun = 53;
    static constexpr int kRobot = 1;
    testSob* enemy = nullptr;
    testBuilding* b = nullptr;
};

// A ground attack sets a guard point, an attack on a handle sets an ordered target, and both stay
// at the head while they last. An order with no valid enemy leaves the queue empty.
TEST_F(buildingOrders, AttackOrdersAimTheGunOrAreDroppedWithoutALiveEnemy) {
    orderPacket attack(ORDER_ATTACK);
    attack.setPositionAt(0, objpos(7, 0, 8));
    run(attack);
    objpos guard;
    EXPECT_TRUE(b->combat->getGuardPointIfSet(guard));
    EXPECT_EQ(guard.x, 7.0f);
    EXPECT_NE(b->combat->getAggression() & AGGRESSION_GUARD, 0);
    EXPECT_EQ(headType(), ORDER_ATTACK);
    // Without this the finished check would still hold the head, and the next order would wait
    // behind it.
    b->orders.clear();

    // The ground attack set AGGRESSION_GUARD; an attack on a unit has to end with that bit clear
    // as well as the no-pursuit one.
    run(orderPacket(ORDER_ATTACK_NME, enemy->handleRecord.handle));
    EXPECT_EQ(b->combat->getOrderedTargetHandle(), enemy->handleRecord.handle);
    EXPECT_EQ(b->combat->getAggression() & AGGRESSION_GUARD, 0);
    EXPECT_EQ(b->combat->getAggression() & AGGRESSION_NO_PURSUIT, 0);
    EXPECT_EQ(headType(), ORDER_ATTACK_NME);
    b->orders.clear();

    // A building target sets the building bit.
    auto* enemyBase = make(kPlainType, objpos(40, 0, 40), computer);
    // The bit meant is AGGRESSION_NO_PURSUIT, which the tank target above left clear.
    run(orderPacket(ORDER_ATTACK_NME, enemyBase->handleRecord.handle));
    EXPECT_NE(b->combat->getAggression() & AGGRESSION_NO_PURSUIT, 0);
    b->orders.clear();

    // A friend or a stale handle: the order goes.
    auto* friendUnit = unit(human, kTank, objpos(25, 0, 25));
    run(orderPacket(ORDER_ATTACK_NME, friendUnit->handleRecord.handle));
    EXPECT_EQ(b->orders.count, 0);
    // No object here has handle 4095, so the lookup finds no target, and the order is dropped just
    // as it is for a friend.
    run(orderPacket(ORDER_ATTACK_NME, 4095));
    EXPECT_EQ(b->orders.count, 0);
}

// For these two types the attack order does not go to the building's own gun: it clears the
// passengers' targets and requests GS_ATTACK.
TEST_F(buildingOrders, PassengerHoldersStopTheirPassengersAndFireThroughThem) {
    for (int type : {40, 46}) {
        SCOPED_TRACE(type);
        auto* holder = new jxtest::testCargoBuilding(type, objpos(10, 0, 40), human);
        holder->setCapacity(1, 1);
        testSob* rider = unit(human, kRobot, objpos(10, 0, 35));
        (new combat)->attachTo(rider);
        ASSERT_TRUE(holder->loadPassenger(rider->handleRecord.handle, false));
        // The rider starts with a target, so the zero handle checked below can only come from the
        // order having cleared it.
        rider->combat->setBothTargets(enemy);
        holder->orders.add(orderPacket(ORDER_ATTACK_NME, enemy->handleRecord.handle), 0);
        holder->orders.process();
        EXPECT_EQ(rider->combat->getTargetHandle(), 0);
        EXPECT_EQ(holder->pendingState, GS_ATTACK);
        // The holder's own combat must stay without an ordered target, which is the difference
        // from the heavy gun in the test before.
        EXPECT_EQ(holder->combat->getOrderedTargetHandle(), 0);
    }
}

// A build stays at the head while the work goes on; a rally point or a distribution passes through
// the queue without disturbing it.
TEST_F(buildingOrders, TheManufactureOrdersGoToTheManufacture) {
    orderPacket build(ORDER_BUILD);
    build.value = kTank;
    run(build);
    EXPECT_EQ(b->jobType, kTank);
    EXPECT_EQ(b->pendingState, GS_MANUFACTURE);
    EXPECT_EQ(headType(), ORDER_BUILD);

    orderPacket rally(ORDER_SETRALLY);
    rally.setPositionAt(0, objpos(12, 0, 13));
    // ORDER_ADD_IMMEDIATE lets the rally point be handled although a build is under way.
    // Afterwards the build is the head again, so the immediate order has removed itself.
    b->orders.add(rally, ORDER_ADD_IMMEDIATE);
    b->orders.process();
    EXPECT_EQ(b->rallyPoint.z, 13.0f);
    EXPECT_EQ(headType(), ORDER_BUILD);

    // A distribution to nothing leaves the queue as it is.
    b->orders.add(orderPacket(ORDER_DISTRIBUTE, 4095), ORDER_ADD_IMMEDIATE);
    b->orders.process();
    EXPECT_EQ(b->orders.count, 1);

    // The stop is added behind the build. nextOrder ends the build and brings the stop to the
    // head, and processing it leaves nothing: the count goes from 2 to 1 to 0.
    b->orders.add(orderPacket(ORDER_STOP), 0);
    b->orders.nextOrder(ORDER_BUILD);
    b->orders.process();
    EXPECT_EQ(b->orders.count, 0);
}

TEST_F(buildingOrders, UpgradeRepairAndSellStartTheirJobs) {
    // Each row gives an order, the timer kind it must start and the state it must request. A
    // requested state of 0 means that the order leaves pendingState alone, as both upgrade rows
    // do.
    const struct {
        int order, kind;
        uint16_t requested;
    } cases[] = {{ORDER_UPGRADE, commandObjTimer::kUpgrade, 0},
                 {ORDER_WALLSPLIT, commandObjTimer::kUpgrade, 0},
                 {ORDER_REPAIR, commandObjTimer::kRepair, GS_UNDER_REPAIR},
                 {ORDER_REPAIR_BRIDGE, commandObjTimer::kRepair, GS_UNDER_REPAIR},
                 {ORDER_SELL, commandObjTimer::kSell, GS_DESTROYED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // Neighbouring rows expect the same timer kind, so without this reset the second would
        // pass on what the first left behind.
        b->timer->kind = commandObjTimer::kIdle;
        b->pendingState = 0;
        run(orderPacket(c.order));
        EXPECT_EQ(b->timer->kind, c.kind);
        EXPECT_EQ(b->pendingState, c.requested);
        EXPECT_EQ(headType(), c.order);
        b->orders.clear();
    }
    // A building under construction is sold without GS_DESTROYED.
    b->state = GS_BUILD;
    // The last row of the table was a sale and left GS_DESTROYED here; it has to be cleared for
    // the check below to mean anything.
    b->pendingState = 0;
    run(orderPacket(ORDER_SELL));
    EXPECT_EQ(b->pendingState, 0);
}

// An unload order for an empty building is dropped at once. With passengers it stays queued and
// requests a state, which depends on whether the order carries a position.
TEST_F(buildingOrders, UnloadingNeedsPassengersAndTheTeleporterGivenAPlaceTeleports) {
    auto* bunker = new jxtest::testCargoBuilding(46, objpos(10, 0, 10), human);
    bunker->setCapacity(4, 4);
    bunker->orders.add(orderPacket(ORDER_UNLOAD), 0);
    bunker->orders.process();
    // Nobody is aboard yet, so the order goes and the unloading flag is never raised.
    EXPECT_EQ(bunker->orders.count, 0);
    EXPECT_FALSE(bunker->unloading);
    testSob* riders[2] = {unit(human, kRobot, objpos(10, 0, 5)),
                          unit(human, kRobot, objpos(10, 0, 5))};
    for (testSob* r : riders)
        ASSERT_TRUE(bunker->loadPassenger(r->handleRecord.handle, false));
    bunker->orders.add(orderPacket(ORDER_UNLOAD), 0);
    bunker->orders.process();
    EXPECT_EQ(bunker->pendingState, GS_UNLOAD);
    EXPECT_TRUE(bunker->unloading);
    EXPECT_EQ(bunker->orders.count, 1);

    auto* teleporter = new jxtest::testCargoBuilding(44, objpos(30, 0, 10), human);
    teleporter->setCapacity(4, 4000);
    ASSERT_TRUE(teleporter->loadPassenger(
        unit(human, kRobot, objpos(30, 0, 5))->handleRecord.handle, false));
    orderPacket away(ORDER_UNLOAD);
    // The position is what makes the difference: with it the teleporter requests state 40, where
    // the bunker's order without one requested GS_UNLOAD.
    away.setPositionAt(0, objpos(50, 0, 50));
    teleporter->orders.add(away, 0);
    teleporter->orders.process();
    EXPECT_EQ(teleporter->pendingState, 40);
    EXPECT_TRUE(teleporter->unloading);

    bunker->orders.clear();
    // This order names one passenger and is done in a single step: the cargo falls from 2 to 1,
    // that rider's inCargo is cleared and the queue is empty again.
    bunker->orders.add(orderPacket(ORDER_UNLOAD_SINGLE, riders[1]->handleRecord.handle), 0);
    bunker->orders.process();
    EXPECT_EQ(bunker->getCargoCount(), 1);
    EXPECT_EQ(riders[1]->inCargo, 0);
    EXPECT_EQ(bunker->orders.count, 0);
}

TEST_F(buildingOrders, StopAttackSwitchWeaponShieldCloakAndTheDroppedOnes) {
    // The bits and the target are set directly, so that the stop order has something to clear.
    b->combat->addAggression(AGGRESSION_GUARD | AGGRESSION_NO_PURSUIT);
    b->combat->setTargetObject(enemy);
    run(orderPacket(ORDER_STOP_ATTACK));
    EXPECT_EQ(b->combat->getTarget(), nullptr);
    EXPECT_EQ(b->combat->getAggression() & (AGGRESSION_GUARD | AGGRESSION_NO_PURSUIT), 0);
    EXPECT_EQ(b->pendingState, GS_WORK);
    EXPECT_EQ(b->orders.count, 0);

    // Unlike the stop, shield and cloak orders, the weapon switch stays at the head after it has
    // taken effect, so the test removes it by hand.
    run(orderPacket(ORDER_SWITCH_WEAPON, 1));
    EXPECT_EQ(b->combat->getWeaponMount(0), 1);
    EXPECT_EQ(headType(), ORDER_SWITCH_WEAPON);
    b->orders.clear();

    jxtest::panelWatch panel;
    // The same order works as a toggle: the first creates the shield, the second removes it. Both
    // are dropped when done and both ask the panel to rebuild.
    run(orderPacket(ORDER_SHIELD));
    ASSERT_NE(b->shield, nullptr);
    EXPECT_EQ(b->orders.count, 0);
    EXPECT_TRUE(panel.takeRebuild());
    run(orderPacket(ORDER_SHIELD));
    EXPECT_EQ(b->shield, nullptr);
    EXPECT_TRUE(panel.takeRebuild());

    // The cloak order also toggles, so the check compares with the state before it instead of
    // assuming a starting value.
    const bool active = b->cloakRecord->active;
    run(orderPacket(ORDER_CLOAK));
    EXPECT_NE(b->cloakRecord->active, active);
    EXPECT_EQ(b->orders.count, 0);
    EXPECT_TRUE(panel.takeRebuild());

    // A building has no use for these orders; they must leave the queue at once, or they would
    // block whatever is queued behind them.
    for (int type : {ORDER_SETAUTOCHARGE, ORDER_SETAGGRLEVEL, ORDER_MOVE, ORDER_CAPTURE}) {
        run(orderPacket(type));
        EXPECT_EQ(b->orders.count, 0) << type;
    }
}

// The wait can end in two ways: with its order still in the queue, or with only the building's
// state showing that it waits.
TEST_F(buildingOrders, AllClearEndsTheWaitForIt) {
    run(orderPacket(ORDER_AWAIT_ALL_CLEAR));
    EXPECT_EQ(b->pendingState, GS_AWAIT_ALL_CLEAR);
    b->update();
    // The all-clear queued in front of the wait drops both.
    b->orders.add(orderPacket(ORDER_ALL_CLEAR), ORDER_ADD_INTERRUPT);
    b->orders.process();
    EXPECT_EQ(b->orders.count, 0);
    EXPECT_EQ(b->pendingState, GS_STAND);

    b->update();
    // Here no wait order is queued. The state alone must be enough for the all-clear to request
    // GS_STAND.
    b->state = GS_AWAIT_ALL_CLEAR;
    run(orderPacket(ORDER_ALL_CLEAR));
    EXPECT_EQ(b->pendingState, GS_STAND);
}

TEST_F(buildingOrders, TheQueueCallsAndThePanelCodes) {
    orderPacket upgrade(ORDER_UPGRADE);
    // The queue's notifications are called directly with a packet, so the counters and flags are
    // tested without any order being queued.
    b->orderAdded(&upgrade);
    EXPECT_EQ(b->upgradeOrdered, 1);
    b->orderRemoved(&upgrade);
    EXPECT_EQ(b->upgradeOrdered, 0);
    orderPacket repair(ORDER_REPAIR);
    b->orderAdded(&repair);
    EXPECT_TRUE(b->repairPending);
    b->orderRemoved(&repair);
    EXPECT_FALSE(b->repairPending);
    // Removing a build has to stop the running job too: the timer goes idle and the job type is
    // cleared, or the work would go on without its order.
    b->timer->start(commandObjTimer::kManufacture, kTank, 0, 0);
    b->jobType = kTank;
    orderPacket build(ORDER_BUILD);
    b->orderRemoved(&build);
    EXPECT_EQ(b->timer->kind, commandObjTimer::kIdle);
    EXPECT_EQ(b->jobType, 0);
    // The work dust (at the model's "d_build" node) ends with the build; other effects stay.
    auto* works = make(kOneExitType, objpos(30, 0, 30), human);
    works->timer->start(commandObjTimer::kManufacture, kTank, 0, 0);
    works->jobType = kTank;
    static const effectPlacement dust[] = {{80, objpos(), 0}, {}};
    // Both lists use the same placements and differ only in their key, 1 or 3. This shows that the
    // effects are removed by key and not by what they look like.
    static const effectListEntry working = {dust, 1}, damage = {dust, 3};
    attachObjectEffects(works, &working, 1);
    attachObjectEffects(works, &damage, 3);
    ASSERT_EQ(jxtest::effectsOf(works, 1), 1);
    works->orderRemoved(&build);
    EXPECT_EQ(jxtest::effectsOf(works, 1), 0);
    EXPECT_EQ(jxtest::effectsOf(works, 3), 1);

    // The build icon sends a BUILD; its cancel a REMOVE only for a queued build of the type.
    human->setTypeLimit(kTank, 5);
    // Throws away anything sent earlier, so that the list read below holds only the panel's
    // messages.
    jxtest::takeSentOrders();
    // Code 1 sends a message but queues nothing locally, so the first cancel, code 2, finds no
    // build and stays silent. After the build is queued by hand the second cancel sends. Three
    // calls give two messages.
    b->panelOrder(1, 0, 0, true, kTank);
    b->panelOrder(2, 0, 0, true, kTank);
    // The type must be filled in, because the cancel looks for a queued build of that very type.
    build.value = kTank;
    b->orders.add(build, 0);
    b->panelOrder(2, 0, 0, true, kTank);
    std::vector<uint8_t> kinds;
    for (const jxtest::sentOrder& m : jxtest::takeSentOrders())
        kinds.push_back(m[32]);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{OM_BUILD, OM_REMOVE}));
}

// ---- changes of hands ------------------------------------------------------------------------

TEST_F(buildingOrders, SwitchingOwnersMovesCountsStoreStorageAndTheQueue) {
    tuning.maxStorage(kHeavyGun, 300);
    // As a vehicle factory, the building taken lets the new owner's vehicles stop waiting.
    tuning.buildingClass(kHeavyGun, objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY);
    auto* manager = new aiResourceManager(computer);
    computer->setResourceManager(manager);
    // Losing the factory class marks the computer's tanks as waiting. The capture of b, made a
    // factory of that class above, has to clear the mark.
    manager->factoryLost(objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY);
    auto* units = static_cast<unitResourceTable*>(manager->table(resourceTable::kUnits));
    ASSERT_EQ(objectInfo::getUnitClassOf(kTank), objectInfo::UNIT_CLASS_GROUND_VEHICLE);
    ASSERT_TRUE(units->entryOf(kTank)->waitingForFactory);
    human->credits.max = 1000.0f;
    computer->credits.max = 1000.0f;
    // Completion adds the building's storage to its owner, so the human's limit goes from 1000 to
    // 1300. The capture takes the 300 back and gives it to the computer.
    b->onBuilt();
    const float storage = 300.0f;
    const int humanCount = human->getTypeCount(kHeavyGun);
    const int computerCount = computer->getTypeCount(kHeavyGun);
    // Three objects are pending and one build is queued. Emptying the queue on capture gives up
    // one of them, which leaves 2.
    human->changePendingObjects(3);
    orderPacket build(ORDER_BUILD);
    build.value = kTank;
    b->orders.add(build, 0);
    // The lock is set by hand to show that a capture lifts it, so the new owner gets a usable
    // queue.
    b->orders.flags |= orderList::locked;
    jxtest::clearJournal();

    EXPECT_EQ(b->captureBy(enemy), 1);
    EXPECT_EQ(b->owner, computer);
    EXPECT_EQ(human->getTypeCount(kHeavyGun), humanCount - 1);
    EXPECT_EQ(computer->getTypeCount(kHeavyGun), computerCount + 1);
    EXPECT_EQ(human->credits.max, 1000.0f);
    EXPECT_EQ(computer->credits.max, 1000.0f + storage);
    EXPECT_EQ(human->getPendingObjects(), 2);
    EXPECT_EQ(b->orders.count, 0);
    EXPECT_EQ(b->orders.flags & orderList::locked, 0);
    EXPECT_NE(b->selection.flags & jxselect::kMarked, 0);
    EXPECT_FALSE(units->entryOf(kTank)->waitingForFactory);
    bool stored = false;
    // The slot the building gets in the new owner's store is not fixed, so every slot is searched.
    for (int slot = 0; slot < computer->getStoreSize(kHeavyGun); ++slot)
        stored = stored || computer->getStored(kHeavyGun, slot) == b;
    EXPECT_TRUE(stored);

    // A ruin changes hands without its storage.
    b->flags |= game_object::kKilledFlag;
    EXPECT_TRUE(b->transferTo(human));
    // Neither limit moves this time: the computer stays at 1300 and the human at 1000, although
    // the owner has changed.
    EXPECT_EQ(computer->credits.max, 1000.0f + storage);
    EXPECT_EQ(human->credits.max, 1000.0f);
}

TEST_F(buildingOrders, ACommandCentreHandsOverTheHigherTechLevel) {
    auto* centre = make(36, objpos(40, 0, 40), human);
    centre->state = GS_WORK;
    // The old owner has level 4 and the new one 2, so the new owner must rise to 4. The handle of
    // the centre is recorded with it as well.
    human->setTechLevel(4);
    computer->setTechLevel(2);
    centre->transferTo(computer);
    EXPECT_EQ(computer->getTechLevel(), 4);
    EXPECT_EQ(computer->getCommandCentreHandle(), centre->handleRecord.handle);
}

TEST_F(buildingOrders, MakingNeutralClearsTheSelectionTheGunAndTheQueue) {
    b->selection.flags |= jxselect::kSelected;
    // Selection is kept in two places, the building's flag and the shared list, so both are set up
    // here.
    commandObj::selectionList.add(uint32_t(b->handleRecord.handle));
    b->showRanges = 1;
    b->orders.add(orderPacket(ORDER_UPGRADE), 0);
    const int neutralCount = neutral->getTypeCount(kHeavyGun);
    b->makeNeutral();
    EXPECT_EQ(b->owner, neutral);
    EXPECT_EQ(neutral->getTypeCount(kHeavyGun), neutralCount + 1);
    EXPECT_EQ(b->orders.count, 0);
    EXPECT_EQ(b->selection.flags & (jxselect::kSelected | jxselect::kMarked), 0);
    EXPECT_EQ(b->showRanges, 0);
    // The gun is replaced by the shared dummy, not by null, so code that reads combat still has an
    // object to ask.
    EXPECT_EQ(b->combat, getDummyCombat());
    EXPECT_TRUE(b->becameNeutral);
    EXPECT_EQ(b->pendingState, GS_STAND);
    // SetUp emptied the journal, so this single entry comes from the call above.
    EXPECT_EQ(journalOf("resetTurret").size(), 1u);
    // The list is shared by all command objects and outlives the test, so it is emptied before the
    // building goes away.
    commandObj::emptyBecameNeutralList();
}

// ---- the spy's virus -----------------------------------------------------------------------------

TEST_F(buildingOrders, TheVirusLocksTheQueueAndStopsTheFactoriesByType) {
    // Three outcomes are told apart: no infection at all, infection that only locks the queue, and
    // infection that also requests GS_WORK to stop the job. Type 36 is stopped but keeps its
    // queue, where the other stopped types lose theirs.
    const struct {
        int type;
        player* owner;
        bool infected, stopped, queueEmptied;
    } cases[] = {
        {41, human, false, false, false},        {39, human, false, false, false},
        {33, human, true, true, true},           {36, computer, true, true, false},
        {47, computer, true, true, true},        {51, human, true, true, true},
        {kPlainType, human, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto* t = make(c.type, objpos(10, 0, 50), c.owner);
        t->state = GS_WORK;
        orderPacket build(ORDER_BUILD);
        build.value = kTank;
        t->orders.add(build, 0);
        // The order is made to look already started, so that the kNew flag checked for type 36
        // must have been set again by the virus.
        t->orders.head->flags &= uint8_t(~order::kNew);
        t->repeatBuild = 1;
        t->infect(20);
        EXPECT_EQ(t->spyVirus != nullptr, c.infected);
        if (!c.infected)
            continue;
        EXPECT_NE(t->orders.flags & orderList::locked, 0);
        EXPECT_EQ(t->repeatBuild, 0);
        // The column is compared with the whole condition, so a row with false also proves that no
        // GS_WORK request was made.
        EXPECT_EQ(t->pendingState == GS_WORK, c.stopped);
        EXPECT_EQ(t->orders.count == 0, c.queueEmptied);
        if (c.type == 36) {
            EXPECT_NE(t->orders.head->flags & order::kNew, 0);
        }
        // A second virus does not replace the first.
        SpyVirus* first = t->spyVirus;
        t->infect(20);
        EXPECT_EQ(t->spyVirus, first);
        // The cure removes the virus and the lock together; a lock left behind would keep the
        // queue shut for good.
        t->cure();
        EXPECT_EQ(t->spyVirus, nullptr);
        EXPECT_EQ(t->orders.flags & orderList::locked, 0);
    }
    // A building under construction stays so.
    auto* site = make(33, objpos(30, 0, 50), human);
    // An infection that requested GS_WORK here would put an unfinished building to work, so
    // pendingState has to stay 0.
    site->state = GS_BUILD;
    site->infect(20);
    EXPECT_EQ(site->pendingState, 0);
}

// ---- fog, selection and the kill key ------------------------------------------------------

TEST_F(buildingOrders, HiddenEnemyBuildingsLeaveAGhostOnceSeenAndRevealingDropsIt) {
    auto* base = make(kPlainType, objpos(40, 0, 40), computer);
    // The building has never been revealed, so there is nothing for the player to remember: it is
    // hidden, but without a ghost.
    base->onHidden();
    EXPECT_TRUE(base->isHidden());
    EXPECT_EQ(base->ghost, nullptr);
    base->onRevealed();
    EXPECT_EQ(base->seen, 1);
    EXPECT_FALSE(base->isHidden());
    base->onHidden();
    ASSERT_NE(base->ghost, nullptr);
    // Hiding is not counted. After two hides in a row, one reveal is enough to show the building
    // and drop the ghost.
    base->onHidden();
    base->onRevealed();
    EXPECT_EQ(base->ghost, nullptr);
    EXPECT_FALSE(base->isHidden());

    // The local player's own buildings are never hidden.
    auto* own = make(kPlainType, objpos(10, 0, 40), human);
    own->onHidden();
    EXPECT_FALSE(own->isHidden());
}

TEST_F(buildingOrders, TheSelectionCodeDecidesTheOverlays) {
    // Each row pairs a selection code with the draws expected from one update, in order. Code 4 is
    // an enemy building, 5 a neutral one, and the others belong to the human.
    const struct {
        int code;
        std::vector<std::string> draws;
    } cases[] = {
        // Selected (not the lead): the short bar at once, the rings following the ground, the
        // rally beam. Under the pointer: the bar block with the name box at once.
        {2, {"at once", "rings", "rally beam"}},
        {3, {"bars", "at once", "rally beam"}},
        {4, {"bars"}},
        {5, {"bars", "at once"}},
        {1, {}},
    };
    jxtest::testPointer pointer;
    jxtest::stagedEffectModels models(*engine);
    writeModel(287, "beam.oxs", "beam", "");
    tuning.visibleRange(kPlainType, 12.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        player* owner = c.code == 4 ? computer : c.code == 5 ? neutral : human;
        auto* t = make(kPlainType, objpos(10, 0, 10), owner);
        // Only the flag is set and the building is not put in the selection list, which is how it
        // counts as selected without being the lead.
        if (c.code == 2)
            t->selection.flags |= jxselect::kSelected;
        if (c.code >= 3)
            (t)->nodeLink.inSelectionBox = 1;
        t->nodeLink.onScreen = 1;
        t->rallyPoint = objpos(30, 0, 30);
        // Codes 3 and 5 have the pointer on the building, which adds the "at once" draw. Code 4 is
        // only inside the selection box and gets the bars alone.
        if (c.code == 3 || c.code == 5)
            hoverHandle = t->handleRecord.handle;
        jxtest::clearOverlayDraws();
        t->updateSelectionState();
        EXPECT_EQ(jxtest::overlayDraws(), c.draws);
        hoverHandle = 0;
        // The update uses up the on-screen mark, so it has to be set again before each update that
        // should draw.
        EXPECT_EQ(t->nodeLink.onScreen, 0);
        // The flag and the two shared lists are cleared, or the next row would start with this
        // row's selection.
        t->selection.flags &= uint8_t(~jxselect::kSelected);
        commandObj::selectionList.count = 0;
        commandObj::pendingSelectionList.count = 0;
    }
}

TEST_F(buildingOrders, TheKillKeyKillsTheLiveSelectionButNotInANetworkGame) {
    auto* other = make(kPlainType, objpos(40, 0, 10), human);
    other->state = GS_WORK;
    commandObj::selectionList.add(uint32_t(b->handleRecord.handle));
    // No object has this handle. It stands between two live buildings to show that the loop skips
    // it and still reaches the one behind it.
    commandObj::selectionList.add(4000);
    commandObj::selectionList.add(uint32_t(other->handleRecord.handle));
    // The same call is made twice with the same selection; only this global differs, so it alone
    // explains why the first call kills nothing.
    networkGame = true;
    building::killSelection(2);
    EXPECT_EQ(b->flags & game_object::kKilledFlag, 0u);
    networkGame = false;
    building::killSelection(2);
    EXPECT_NE(b->flags & game_object::kKilledFlag, 0u);
    EXPECT_NE(other->flags & game_object::kKilledFlag, 0u);
    // The list is shared and would otherwise carry these handles into the next test.
    commandObj::selectionList.count = 0;
}

} // namespace
