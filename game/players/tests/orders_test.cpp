// Orders and order queues: the add flags as one table, removal and restarts, the per-frame step
// with the no-go rescue, the UON table, the queries and estimates, and the saved forms.
#include "ai/aimanagers.h"
#include "ai/resourcetables.h"
#include "catalogue/tests/handbuilt.h"
#include "catalogue/tuningvalues.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/records.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A unit of a given type that carries a queue and writes down the queue's calls, naming each
// order by its packet's value. By default a
// helicopter, which the no-go rescue leaves alone (without a level all ground is no-go).
template <class Base> class recordingUnit : public Base {
  public:
    // The base class depends on the template parameter, so its members are only found through
    // this->; a plain "type" would not compile here.
    explicit recordingUnit(int t = 22) { this->type = t; }
    // Members are destroyed in reverse order, so calls goes before orders. Emptying the queue in
    // the destructor body lets any last orderRemoved still write to a live vector.
    ~recordingUnit() override { orders.clear(); }

    // Writes down the head's value at the moment the queue starts it, then runs the test's hook.
    // The entry is written first, so a hook that removes the order leaves "execute" before
    // "removed" in the list.
    int executeOrder() override {
        // An empty queue is written as -1, so a call without a head shows up in the comparison
        // instead of crashing the test.
        calls.push_back("execute " + std::to_string(orders.head ? orders.head->packet.value : -1));
        if (onExecute)
            onExecute(*this);
        return 0;
    }
    void startMove() override {}
    float getSpeed() override { return 0.0f; }
    void orderAdded(orderPacket* p) override {
        calls.push_back("added " + std::to_string(p->value));
    }
    void orderRemoved(orderPacket* p) override {
        calls.push_back("removed " + std::to_string(p->value));
    }
    // One function serves both directions, and the order of the two calls is the saved layout:
    // type first, then the queue. The base's own serialize is not called, so a position, for
    // instance, does not survive a save made with this class.
    void serialize(poCArchive& archive, bool loading) override {
        archive.serialize(this->type, loading);
        archive.serialize(orders, loading);
    }

    // The queue holds a pointer to its unit and reports through it, which is how added and removed
    // orders reach calls. The pointer must name the unit the queue sits in, also after a load.
    orderList orders{this};
    std::vector<std::string> calls;
    // Runs inside executeOrder, while the queue is still in the middle of its step, so a test can
    // change the queue at that point.
    std::function<void(recordingUnit&)> onExecute;
};

using testUnit = recordingUnit<sob>;

// Registers the class by name, so that the archive can make a testUnit when the saved-form tests
// read one back.
poNDynCreate::factory<testUnit> testUnitFactory("testUnit");

// The value is both the label by which the tests tell orders apart and the key that removeOrder
// and countOrders match, so values within one queue are mostly kept distinct.
orderPacket packet(int value, int type = ORDER_MOVE) {
    orderPacket p(type);
    p.value = value;
    return p;
}

std::vector<int> values(const orderList& l) {
    std::vector<int> out;
    for (const order* o = l.head; o; o = o->next)
        out.push_back(o->packet.value);
    return out;
}

// The flags in chain order, widened to int so that they compare with the expected lists and print
// as numbers when a test fails.
std::vector<int> orderFlags(const orderList& l) {
    std::vector<int> out;
    for (const order* o = l.head; o; o = o->next)
        out.push_back(o->flags);
    return out;
}

// The chain read forwards and backwards agrees with the count.
void expectSoundChain(const orderList& l) {
    int n = 0;
    // Starts as null, so the first pass also checks that the head has no predecessor.
    const order* before = nullptr;
    for (const order* o = l.head; o; o = o->next, ++n) {
        EXPECT_EQ(o->prev, before);
        before = o;
    }
    EXPECT_EQ(n, l.count);
}

// The table of order numbers is static and shared by every queue in the process. Clearing it
// before and after each test makes numbering start at slot 0 with 0x400 and keeps live counts from
// leaking into the next test.
class orders : public ::testing::Test {
  protected:
    void SetUp() override { order::clearUONTable(); }
    void TearDown() override { order::clearUONTable(); }
};

// The flag of an order that has not been started yet. Starting it clears the flag; a restart after
// an interruption sets it again.
constexpr int N = order::kNew;

TEST_F(orders, AddFlagsTable) {
    // Each row builds a queue from queued with plain adds, sets its closed and lock state, then
    // adds one order of value 9 with addFlags. The remaining fields describe the queue after that
    // single add.
    struct Case {
        const char* what;
        std::vector<int> queued;
        bool closed, lock;
        uint8_t addFlags;
        // Whether add returned an order; a refusal returns null and must leave chain, flags and
        // calls as they were.
        bool added;
        std::vector<int> chain;
        std::vector<int> flags;
        bool openAfter;
        // Only the calls made by the add under test; those from building the queue are dropped
        // first.
        std::vector<std::string> calls;
    } cases[] = {
        {"plain on empty", {}, false, false, 0, true, {9}, {N}, true, {"added 9"}},
        {"plain appends", {1, 2}, false, false, 0, true, {1, 2, 9}, {N, N, N}, true, {"added 9"}},
        {"interrupt on empty suspends nothing",
         {},
         false,
         false,
         ORDER_ADD_INTERRUPT,
         true,
         {9},
         {N},
         true,
         {"added 9"}},
        {"interrupt on one",
         {1},
         false,
         false,
         ORDER_ADD_INTERRUPT,
         true,
         {9, 1},
         {N, N | order::kSuspended},
         true,
         {"added 9"}},
        {"interrupt on two",
         {1, 2},
         false,
         false,
         ORDER_ADD_INTERRUPT,
         true,
         {9, 1, 2},
         {N, N | order::kSuspended, N},
         true,
         {"added 9"}},
        {"immediate goes first, silent",
         {1, 2},
         false,
         false,
         ORDER_ADD_IMMEDIATE,
         true,
         {9, 1, 2},
         {N | order::kSilent, N, N},
         true,
         {"added 9"}},
        {"immediate wins over interrupt",
         {1, 2},
         false,
         false,
         ORDER_ADD_IMMEDIATE | ORDER_ADD_INTERRUPT,
         true,
         {9, 1, 2},
         {N | order::kSilent, N, N},
         true,
         {"added 9"}},
        {"replace empties first, head first",
         {1, 2},
         false,
         false,
         ORDER_ADD_REPLACE,
         true,
         {9},
         {N},
         true,
         {"removed 1", "removed 2", "added 9"}},
        {"close adds, then closes",
         {1},
         false,
         false,
         ORDER_ADD_CLOSE,
         true,
         {1, 9},
         {N, N},
         false,
         {"added 9"}},
        {"closed refuses", {1}, true, false, 0, false, {1}, {N}, false, {}},
        {"replace opens a closed queue",
         {1},
         true,
         false,
         ORDER_ADD_REPLACE,
         true,
         {9},
         {N},
         true,
         {"removed 1", "added 9"}},
        {"locked refuses even replace",
         {1},
         false,
         true,
         ORDER_ADD_REPLACE,
         false,
         {1},
         {N},
         true,
         {}},
        {"mark 40 suspends the new order",
         {1},
         false,
         false,
         ORDER_ADD_MARK40,
         true,
         {1, 9},
         {N, N | order::kSuspended},
         true,
         {"added 9"}},
        {"mark 80 sets mark 20",
         {1},
         false,
         false,
         ORDER_ADD_MARK80,
         true,
         {1, 9},
         {N, N | order::kMark20},
         true,
         {"added 9"}},
        {"0x01 and 0x04 mean nothing",
         {1},
         false,
         false,
         0x05,
         true,
         {1, 9},
         {N, N},
         true,
         {"added 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testUnit unit;
        // Filled before the queue is closed or locked, because either state would refuse these
        // adds as well.
        for (int v : c.queued)
            unit.orders.add(packet(v), 0);
        if (c.closed)
            unit.orders.flags &= uint8_t(~orderList::open);
        if (c.lock)
            unit.orders.flags |= orderList::locked;
        // Drops the "added" entries of the setup, so that calls holds the tested add alone.
        unit.calls.clear();
        order* o = unit.orders.add(packet(9), c.addFlags);
        EXPECT_EQ(o != nullptr, c.added);
        EXPECT_EQ(values(unit.orders), c.chain);
        EXPECT_EQ(orderFlags(unit.orders), c.flags);
        EXPECT_EQ((unit.orders.flags & orderList::open) != 0, c.openAfter);
        EXPECT_EQ(unit.calls, c.calls);
        expectSoundChain(unit.orders);
        // A locked queue refuses removals, so the lock is lifted before the unit's destructor
        // clears the queue.
        unit.orders.flags &= uint8_t(~orderList::locked);
    }
}

// The construction robot's part of a replace (its queued builds given back) is the robot's
// test (units/tests/constrob_test.cpp).
TEST_F(orders, ReplacingAnAttackTellsTheCombatComponent) {
    // Only the combination of a unit as owner and an attack at the head changes the aggression.
    // The other two rows vary one of these each and expect it to stay 0.
    struct Case {
        const char* what;
        int ownerType;
        int headType;
        // The component's aggression afterwards: the replaced attack makes the unit stand.
        uint16_t aggression;
    } cases[] = {
        {"a unit attacking an enemy", 10, ORDER_ATTACK_NME, AGGRESSION_STAND_GROUND},
        {"a unit moving", 10, ORDER_MOVE, 0},
        {"a building attacking", 40, ORDER_ATTACK_NME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testUnit unit(c.ownerType);
        combat component;
        // The component lives on the stack and is declared after the unit, so it is destroyed
        // first. The pointer is set back to null at the end of the pass so the unit's destructor
        // never sees it.
        unit.combat = &component;
        unit.orders.add(packet(1, c.headType), 0);
        // The replace removes the queued order before the new one goes in, and it is this removal
        // of an attack that reaches the component.
        unit.orders.add(packet(2), ORDER_ADD_REPLACE);
        EXPECT_EQ(component.getAggression(), c.aggression);
        EXPECT_EQ(values(unit.orders), std::vector<int>{2});
        unit.combat = nullptr;
    }
}

TEST_F(orders, AnInterruptedHeadRestartsWhenTheInterruptingOrderIsDone) {
    testUnit unit;
    unit.orders.add(packet(1), 0);
    unit.orders.add(packet(2), 0);
    // Starts order 1, which takes its new flag away. That is why the interrupted order below
    // carries the suspended flag alone and not together with the new flag, as in the add table.
    unit.orders.process();
    unit.orders.add(packet(3), ORDER_ADD_INTERRUPT);
    EXPECT_EQ(unit.orders.head->next->flags, order::kSuspended);
    unit.orders.process();
    // Ends order 3. Order 1 becomes the head again, loses the suspended flag and gets the new flag
    // back, so the next step executes it a second time.
    unit.orders.nextOrder(0);
    EXPECT_EQ(values(unit.orders), (std::vector<int>{1, 2}));
    EXPECT_EQ(unit.orders.head->flags, N);
    unit.orders.process();
    EXPECT_EQ(unit.calls, (std::vector<std::string>{"added 1", "added 2", "execute 1", "added 3",
                                                    "execute 3", "removed 3", "execute 1"}));
}

TEST_F(orders, AnImmediateOrderRunsOnceAndLeavesSilently) {
    testUnit unit;
    unit.orders.add(packet(1), 0);
    unit.orders.add(packet(7), ORDER_ADD_IMMEDIATE);
    // One step both executes order 7 and removes it. Because the order is silent, no "removed 7"
    // is written, and order 1 is not started in the same step.
    unit.orders.process();
    EXPECT_EQ(values(unit.orders), (std::vector<int>{1}));
    EXPECT_EQ(unit.calls, (std::vector<std::string>{"added 1", "added 7", "execute 7"}));
    // The next step starts the order that was waiting.
    unit.orders.process();
    EXPECT_EQ(unit.calls.back(), "execute 1");
}

// A step executes the head only while its new flag is set. Afterwards a one-shot or silent head is
// removed, which also opens the queue, unless the queue is locked.
TEST_F(orders, ProcessStartsEachHeadOnceAndDropsOneShots) {
    struct Case {
        const char* what;
        uint8_t headFlags;
        bool lock;
        std::vector<int> after;
        std::vector<std::string> calls;
        bool openAfter;
    } cases[] = {
        {"an ordinary order stays, started", N, false, {1, 2}, {"execute 1"}, false},
        {"a one-shot leaves, owner told, queue opened",
         N | order::kOneShot,
         false,
         {2},
         {"execute 1", "removed 1"},
         true},
        {"a silent one leaves untold", N | order::kSilent, false, {2}, {"execute 1"}, true},
        {"a locked queue keeps its one-shot",
         N | order::kOneShot,
         true,
         {1, 2},
         {"execute 1"},
         false},
        {"an order already started is not started again", 0, false, {1, 2}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testUnit unit;
        // Adding with the close flag shuts the queue, so it is opened by hand for the second
        // order, which closes it again. Every row therefore starts closed, and openAfter tells
        // whether the step itself opened it.
        unit.orders.add(packet(1), ORDER_ADD_CLOSE);
        unit.orders.flags |= orderList::open;
        unit.orders.add(packet(2), ORDER_ADD_CLOSE);
        // Overwrites all the flags, so the row decides alone whether the head counts as new,
        // one-shot or silent.
        unit.orders.head->flags = c.headFlags;
        if (c.lock)
            unit.orders.flags |= orderList::locked;
        unit.calls.clear();
        unit.orders.process();
        EXPECT_EQ(values(unit.orders), c.after);
        EXPECT_EQ(unit.calls, c.calls);
        EXPECT_EQ((unit.orders.flags & orderList::open) != 0, c.openAfter);
        // Only checked where order 1 is still the head and was new before the step: having been
        // executed, it must have lost the new flag.
        if (!c.after.empty() && c.after.front() == 1 && c.headFlags != 0)
            EXPECT_EQ(unit.orders.head->flags & N, 0);
        unit.orders.flags &= uint8_t(~orderList::locked);
    }
}

TEST_F(orders, AnOrderThatEndsItselfWhileStartingIsRemovedOnce) {
    testUnit unit;
    // The hook removes the head from inside its own start, so process comes back from executeOrder
    // with the order it was handling already gone. The test on value 1 keeps the hook from ending
    // order 2 as well.
    unit.onExecute = [](testUnit& u) {
        if (u.orders.head && u.orders.head->packet.value == 1)
            u.orders.nextOrder(0);
    };
    unit.orders.add(packet(1), 0);
    unit.orders.add(packet(2), 0);
    // Makes the step want to remove the head after starting it. As the order has already removed
    // itself, a second removal would wrongly take order 2.
    unit.orders.head->flags |= order::kOneShot;
    unit.orders.process();
    EXPECT_EQ(values(unit.orders), (std::vector<int>{2}));
    // The new head was not marked started by the step that started another.
    EXPECT_EQ(unit.orders.head->flags, N);
    EXPECT_EQ(unit.calls,
              (std::vector<std::string>{"added 1", "added 2", "execute 1", "removed 1"}));
}

TEST_F(orders, AFlushedQueueIsEmptiedByTheStep) {
    testUnit unit;
    unit.orders.add(packet(1), 0);
    unit.orders.add(packet(2), 0);
    // The flag only marks the queue; the orders stay in the chain until the next step.
    unit.orders.flags |= orderList::flush;
    unit.orders.process();
    EXPECT_EQ(unit.orders.head, nullptr);
    EXPECT_EQ(unit.orders.count, 0);
    // The removed orders gave their numbers back too, not just their places in the chain.
    EXPECT_EQ(order::getLiveCount(), 0);
}

TEST_F(orders, CloseNextOrderAndLock) {
    testUnit unit;
    ASSERT_NE(unit.orders.add(packet(1), ORDER_ADD_CLOSE), nullptr);
    // The close flag of the first add is still in force, so this plain add returns null.
    EXPECT_EQ(unit.orders.add(packet(2), 0), nullptr);
    // A locked queue removes nothing and stays closed, or open.
    unit.orders.flags |= orderList::locked;
    unit.orders.nextOrder(0);
    EXPECT_EQ(values(unit.orders), (std::vector<int>{1}));
    EXPECT_EQ(unit.orders.flags & orderList::open, 0);
    // Open and locked are separate bits: opening the queue by hand does not lift the lock, and the
    // next call still removes nothing.
    unit.orders.flags |= orderList::open;
    unit.orders.nextOrder(0);
    EXPECT_EQ(unit.orders.flags & orderList::open, orderList::open);
    EXPECT_EQ(unit.orders.count, 1);
    // Neither open nor locked. The following nextOrder may therefore remove the head, and it opens
    // the queue, which the successful add after it proves.
    unit.orders.flags = 0;
    unit.orders.nextOrder(0);
    EXPECT_EQ(unit.orders.count, 0);
    EXPECT_NE(unit.orders.add(packet(2), 0), nullptr);
    // A type that is not queued removes nothing (and still opens the queue).
    unit.orders.flags = 0;
    unit.orders.nextOrder(ORDER_SELL);
    EXPECT_EQ(unit.orders.count, 1);
    // Compared with the whole flag byte, so the call has set the open bit and nothing else.
    EXPECT_EQ(unit.orders.flags, orderList::open);
}

TEST_F(orders, NextOrderAndRemoveOrderPickTheirOrder) {
    // Every row starts from the values 1 to 5, where 3 and 5 are builds and the others moves. The
    // second argument of removeOrder chooses the end the search starts from, and the third is the
    // value to match, with 0 matching any.
    struct Case {
        const char* what;
        std::function<void(orderList&)> act;
        std::vector<int> after;
    } cases[] = {
        {"nextOrder 0 takes the head", [](orderList& l) { l.nextOrder(0); }, {2, 3, 4, 5}},
        {"nextOrder by type takes the first of it",
         [](orderList& l) { l.nextOrder(ORDER_BUILD); },
         {1, 2, 4, 5}},
        {"removeOrder from the head, any key",
         [](orderList& l) { l.removeOrder(ORDER_BUILD, false, 0); },
         {1, 2, 4, 5}},
        {"removeOrder from the tail, any key",
         [](orderList& l) { l.removeOrder(ORDER_BUILD, true, 0); },
         {1, 2, 3, 4}},
        {"removeOrder with a key",
         [](orderList& l) { l.removeOrder(ORDER_BUILD, false, 5); },
         {1, 2, 3, 4}},
        {"removeOrder with an unknown key",
         [](orderList& l) { l.removeOrder(ORDER_BUILD, true, 8); },
         {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testUnit unit;
        for (int v : {1, 2})
            unit.orders.add(packet(v), 0);
        unit.orders.add(packet(3, ORDER_BUILD), 0);
        unit.orders.add(packet(4), 0);
        unit.orders.add(packet(5, ORDER_BUILD), 0);
        c.act(unit.orders);
        EXPECT_EQ(values(unit.orders), c.after);
        expectSoundChain(unit.orders);
    }
}

TEST_F(orders, ClearingCancelsAComputerPlayersBuildRequests) {
    player* computer = cJxGamePlayers::addPlayer(2, 0, 1);
    ASSERT_NE(computer, nullptr);
    auto* manager = new aiResourceManager(computer);
    computer->setResourceManager(manager);
    auto* units = static_cast<unitResourceTable*>(manager->table(resourceTable::kUnits));
    // The second pass runs the same queue without an owner. No manager can then be reached, so the
    // requests must stay pending although the orders are removed all the same.
    for (player* owner : {computer, static_cast<player*>(nullptr)}) {
        SCOPED_TRACE(owner ? "computer" : "no manager");
        // Two units the player makes count as requested.
        manager->resetTable();
        manager->noteUnitInProduction(12);
        manager->noteUnitInProduction(14);
        testUnit factory(40);
        factory.owner = owner;
        factory.orders.add(packet(12, ORDER_BUILD), 0);
        // A build with value 0 names no type, and the upgrade after it is not a build. Both must
        // be passed over when requests are cancelled, while the builds of 12 and 14 on either side
        // are found.
        factory.orders.add(packet(0, ORDER_BUILD), 0);
        factory.orders.add(packet(13, ORDER_UPGRADE), 0);
        factory.orders.add(packet(14, ORDER_BUILD), 0);
        factory.orders.clearCancellingRequests();
        EXPECT_EQ(factory.orders.count, 0);
        // The computer player's requests of the two builds are open again.
        const int32_t left = owner ? 0 : 1;
        EXPECT_EQ(units->entryOf(12)->pending, left);
        EXPECT_EQ(units->entryOf(14)->pending, left);
        // Type 13 was only queued as an upgrade and never requested, so its count must not drop
        // below zero.
        EXPECT_EQ(units->entryOf(13)->pending, 0);
        EXPECT_EQ(units->pendingTotal, 2 * left);
    }
}

// ---- the UON table ---------------------------------------------------------------------------

TEST_F(orders, NumbersCarrySlotAndGenerationAndSkipZero) {
    // One order at a time: always slot 0, the generation rising by 0x400 and wrapping.
    std::vector<int32_t> numbers;
    // A number is the generation plus the slot in the low ten bits, kept as a signed 16-bit value.
    // Pass i gives (i + 1) * 0x400: pass 31 reaches 0x8000, read as -32768, and pass 62 gives
    // 0xFC00, which is -0x400. Pass 63 would wrap to 0, so 0x400 is used again.
    for (int i = 0; i < 66; ++i) {
        order o(packet(i));
        numbers.push_back(o.UON);
        EXPECT_EQ(order::getOrderByUON(o.UON), &o);
        // Gives slot 0 back, so the next order takes the same slot and only the generation
        // differs.
        order::killUON(o.UON);
    }
    EXPECT_EQ(numbers[0], 0x400);
    EXPECT_EQ(numbers[30], 31 * 0x400);
    // Generations with the top bit set give negative numbers.
    EXPECT_EQ(numbers[31], -32768);
    EXPECT_EQ(numbers[62], -0x400);
    // Generation 0 in slot 0 would be 0: the next one is taken.
    EXPECT_EQ(numbers[63], 0x400);
    EXPECT_EQ(numbers[64], 0x800);
    EXPECT_EQ(order::getLiveCount(), 0);
}

TEST_F(orders, AFullTableGivesNumberZeroAndKeepsTheOthers) {
    testUnit unit;
    std::vector<order*> made;
    // Fills every slot. The slots are handed out from the lowest up, so order i sits in slot i,
    // which the mask of the low ten bits shows.
    for (int i = 0; i < order::kUonSlots; ++i)
        made.push_back(unit.orders.add(packet(i), 0));
    for (int i = 0; i < order::kUonSlots; ++i) {
        EXPECT_EQ(made[i]->UON & 0x3FF, i);
        ASSERT_EQ(order::getOrderByUON(made[i]->UON), made[i]);
    }
    // With no slot free the order is still made and queued, but it has no number and cannot be
    // looked up. Code that keeps order numbers has to treat 0 as "no order".
    order* extra = unit.orders.add(packet(5000), 0);
    EXPECT_EQ(extra->UON, 0);
    EXPECT_EQ(order::getOrderByUON(0), nullptr);
    EXPECT_FALSE(order::isValidUON(0));
    // Removing the unnumbered order frees nobody's slot.
    unit.orders.removeOrder(ORDER_MOVE, true, 5000);
    for (order* o : made)
        EXPECT_EQ(order::getOrderByUON(o->UON), o);
    // A freed slot is taken again with a new generation; the old number is stale.
    const int32_t old = made[5]->UON;
    // Order 5 holds slot 5, so this frees the only slot in a full table and the next add has to
    // take it.
    unit.orders.removeOrder(ORDER_MOVE, false, 5);
    order* again = unit.orders.add(packet(6000), 0);
    EXPECT_EQ(again->UON & 0x3FF, 5);
    EXPECT_NE(again->UON, old);
    EXPECT_EQ(order::getOrderByUON(old), nullptr);
    EXPECT_FALSE(order::isValidUON(old));
    EXPECT_EQ(order::getOrderByUON(again->UON), again);
    // Killing a number its slot does not hold leaves the table alone.
    order::killUON(old);
    EXPECT_EQ(order::getOrderByUON(again->UON), again);
    EXPECT_EQ(order::getLiveCount(), order::kUonSlots);
}

// ---- packets ----------------------------------------------------------------------------------

TEST(orderPacket, NamesAndMarkerPositions) {
    EXPECT_STREQ(orderPacket::getOrderName(0), "ORDER_NULL");
    EXPECT_STREQ(orderPacket::getOrderName(21), "ORDER_MOVE_UNRESTRICTED");
    EXPECT_STREQ(orderPacket::getOrderName(41), "ORDER_RELOADREPAIR");
    EXPECT_STREQ(orderPacket::getOrderName(42), "ORDER_DROP_PICKUP");
    // These values have no name: 11 and 38 are gaps inside the range, 43 lies past its end and -1
    // before its start.
    for (int t : {11, 38, 43, -1})
        EXPECT_STREQ(orderPacket::getOrderName(t), "unknown order") << t;

    testUnit target;
    target.position = objpos(4, 5, 6);
    // Attack and capture orders hold a handle instead of a position, so the marker has to be
    // looked up from the object. Only 77 is filed here; 78 finds nothing and gives -1 on every
    // axis.
    ASSERT_TRUE(jxtest::fileUnderHandle(target, 77));
    struct Case {
        int type;
        int32_t word0;
        objpos expected;
    } cases[] = {
        {ORDER_MOVE, 0, {1, 2, 3}},          {ORDER_MOVE_UNRESTRICTED, 0, {1, 2, 3}},
        {ORDER_ATTACK, 0, {7, 8, 9}},        {ORDER_LAYMINE, 0, {7, 8, 9}},
        {ORDER_REPAIR_BRIDGE, 0, {2, 3, 7}}, {ORDER_ATTACK_NME, 77, {4, 5, 6}},
        {ORDER_CAPTURE, 78, {-1, -1, -1}},   {ORDER_STOP, 0, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        orderPacket p(c.type);
        // Fills payload words 0 to 2 with 1, 2, 3, and the target position fills the words from 3
        // on with 7, 8, 9. A bridge repair reads its position from words 1 to 3, which gives 2, 3,
        // 7.
        p.setPositionAt(0, objpos(1, 2, 3));
        p.setTargetPosition(objpos(7, 8, 9));
        // Written last, because the handle shares word 0 with the x of the first position.
        if (c.word0)
            p.setInt(0, c.word0);
        objpos at;
        p.getMarkerPosition(at);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
        EXPECT_EQ(at.z, c.expected.z);
    }
    orderPacket p(ORDER_ATTACK_NME, 77);
    EXPECT_EQ(p.getInt(0), 77);
    // The secondary position starts one word after the target position. The target's x therefore
    // stays 0 while its y already reads 1, and the handle in word 0 is untouched.
    p.setSecondaryPosition(objpos(1, 1, 1));
    EXPECT_EQ(p.getInt(0), 77);
    EXPECT_EQ(p.getTargetPosition().x, 0.0f);
    EXPECT_EQ(p.getTargetPosition().y, 1.0f);
}

// ---- queries and estimates ---------------------------------------------------------------------

TEST_F(orders, Queries) {
    // The class queries look up the type named by a build order in the catalogue, so type 40 is
    // entered as a building of class 3 and type 12 as a unit of class 2.
    handbuilt::building(40, objectInfo::buildingClassType(3), 1);
    handbuilt::unit(12, objectInfo::unitClassType(2), 1);
    testUnit unit(10);
    orderPacket attack(ORDER_ATTACK_NME, 55);
    unit.orders.add(attack, 0);
    unit.orders.add(packet(40, ORDER_BUILD_NOW), 0);
    unit.orders.add(packet(12, ORDER_BUILD_NOW), 0);
    unit.orders.add(packet(3, ORDER_UPGRADE), 0);
    unit.orders.add(packet(4, ORDER_UPGRADE), 0);
    EXPECT_EQ(unit.orders.countOrders(ORDER_BUILD_NOW, 0), 2);
    EXPECT_EQ(unit.orders.countOrders(ORDER_BUILD_NOW, 40), 1);
    EXPECT_EQ(unit.orders.countOrders(ORDER_MOVE, 0), 0);
    EXPECT_TRUE(unit.orders.hasOrderOfType(ORDER_UPGRADE));
    EXPECT_FALSE(unit.orders.hasOrderOfType(ORDER_SELL));
    EXPECT_TRUE(unit.orders.hasAttackOrderOn(55));
    EXPECT_FALSE(unit.orders.hasAttackOrderOn(56));
    EXPECT_TRUE(unit.orders.hasBuildNowOrder());
    EXPECT_TRUE(unit.orders.hasBuildNowOfBuildingClass(3));
    EXPECT_FALSE(unit.orders.hasBuildNowOfBuildingClass(2));
    EXPECT_TRUE(unit.orders.hasBuildNowOfUnitClass(2));
    EXPECT_FALSE(unit.orders.hasBuildNowOfUnitClass(3));
    // The two queued upgrades are added to the 10 passed in.
    EXPECT_EQ(unit.orders.countUpgradeOrders(10), 12);
    // A move with a build key counts as a build order.
    testUnit mover;
    // A move of value 0 carries no build key, so it does not count as a build order.
    mover.orders.add(packet(0), 0);
    EXPECT_FALSE(mover.orders.hasBuildNowOrder());
    mover.orders.add(packet(33), 0);
    EXPECT_TRUE(mover.orders.hasBuildNowOrder());
}

TEST_F(orders, EstimatesFromTheTimers) {
    // Material costs that give every job its own duration at the built-in rates (2,500 credits
    // a minute to build, upgrade and repair, 50,000 to sell), repairs at a quarter of the cost.
    struct Cost {
        // At 2,500 credits a minute one credit takes 24 ms: 500 credits build in 12,000 ms and 125
        // in 3,000. A repair at a quarter of the cost of a 1,000 credit type takes 6,000 ms, and
        // selling that type at 50,000 a minute takes 1,200.
        int type;
        float cost;
    } costs[] = {{12, 500.0f}, {13, 125.0f}, {40, 1000.0f},
                 {35, 250.0f}, {41, 500.0f}, {42, 1000.0f}};
    for (const Cost& c : costs) {
        comInfo& record = jxtest::placeRecord(c.type);
        record.setMaterialCost(c.cost);
        record.setArmour(100.0f);
    }
    repairCostPercent = 25;
    testUnit factory(40);
    factory.objType = 40;
    commandObjTimer running(&factory);
    running.start(commandObjTimer::kManufacture, 12, 0, 0);
    running.progress = 50.0f; // half of 12,000 ms left
    // In place of the timer it was made with.
    delete factory.timer;
    factory.timer = &running;
    // The running timer alone does not count: an empty queue is estimated at 0.
    EXPECT_EQ(factory.orders.estimateBuildQueueTime(&factory), 0u);
    // The head is the job already running, so it counts with the timer's remaining 6,000 ms and
    // not with its full 12,000.
    factory.orders.add(packet(12, ORDER_BUILD), 0);
    EXPECT_EQ(factory.orders.estimateBuildQueueTime(&factory), 6000u);
    // The move at the end adds nothing to a build queue's estimate.
    for (int type : {ORDER_BUILD, ORDER_UPGRADE, ORDER_REPAIR, ORDER_SELL, ORDER_MOVE})
        factory.orders.add(packet(13, type), 0);
    // The running 6,000, a build of 13 (3,000), an upgrade (12,000), a repair (6,000) and a
    // sale (1,200) of 40.
    EXPECT_EQ(factory.orders.estimateBuildQueueTime(&factory), 6000u + 3000 + 12000 + 6000 + 1200);

    testUnit robot(3);
    robot.position = objpos(1, 2, 3);
    commandObjTimer job(&robot);
    job.start(commandObjTimer::kManufacture, 13, 0, 0);
    job.progress = 75.0f; // 750 ms left
    // In place of the timer it was made with.
    delete robot.timer;
    robot.timer = &job;
    // An output of the estimate: where the unit will be once its queue is done. Preset to 9s to
    // show whether it was written; for an empty queue it becomes the unit's own position.
    objpos at(9, 9, 9);
    EXPECT_EQ(robot.orders.estimateQueueTime(&robot, at), 0u);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 3.0f);
    // The last order in the queue decides the end position. A stop has none and leaves the output
    // as the caller passed it, hence the 9s.
    struct Last {
        int type;
        objpos expected;
    } lasts[] = {
        {ORDER_BUILD_NOW, {5, 6, 7}}, {ORDER_REPAIR_BRIDGE, {6, 7, 0}}, {ORDER_STOP, {9, 9, 9}}};
    // The head stands for the running job, so only the 750 ms left on the timer count for it.
    robot.orders.add(packet(35, ORDER_BUILD_NOW), 0);
    robot.orders.add(packet(41, ORDER_REPAIR_BUILDING), 0);
    robot.orders.add(packet(42, ORDER_REPAIR_BRIDGE), 0);
    for (const Last& l : lasts) {
        SCOPED_TRACE(l.type);
        orderPacket p = packet(35, l.type);
        p.setPositionAt(0, objpos(5, 6, 7));
        // Word 3 is the z a bridge repair reads, after words 1 and 2 with 6 and 7. Clearing it
        // makes the expected position 6, 7, 0.
        p.setInt(3, 0);
        robot.orders.add(p, 0);
        objpos out(9, 9, 9);
        // The job's 750, repairs of 41 (3,000) and 42 (6,000), then a build of 35 (6,000) or
        // a repair of it (1,500).
        const uint32_t expected = 750 + 3000 + 6000 +
                                  (l.type == ORDER_BUILD_NOW       ? 6000
                                   : l.type == ORDER_REPAIR_BRIDGE ? 1500
                                                                   : 0);
        EXPECT_EQ(robot.orders.estimateQueueTime(&robot, out), expected);
        EXPECT_EQ(out.x, l.expected.x);
        EXPECT_EQ(out.y, l.expected.y);
        EXPECT_EQ(out.z, l.expected.z);
        // Searched from the tail, because the head is also a build of type 35 and must stay for
        // the next rows.
        robot.orders.removeOrder(l.type, true, 35);
    }
    // Both timers are locals that are destroyed before the units, so the units must let go of them
    // before their destructors run.
    factory.timer = nullptr;
    robot.timer = nullptr;
}

// ---- the no-go rescue -------------------------------------------------------------------------

class nogo : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        // The base sets up the front end first, since the engine checked in the next line has to
        // exist before its grid size can be written.
        FrontEndTest::SetUp();
        ASSERT_NE(the3dEngine, nullptr);
        order::clearUONTable();
        delete[] attributeMap::cells;
        // The cell array is replaced as a whole, so the old one is freed first. Its side, the map
        // side and the engine's grid size must all agree on 64, as cells are addressed by x + side
        // * z.
        attributeMap::cells = new uint32_t[64 * 64]();
        attributeMap::mapSide = 64;
        the3dEngine->gridSize[0] = 64;
        // Land everywhere, one blocked cell at (10, 20).
        for (int i = 0; i < 64 * 64; ++i)
            attributeMap::cells[i] = attributeMap::kLand;
        // Keeps the land bit and adds the blocked one. The cell index is 10 + 64 * 20 = 1290.
        attributeMap::cells[10 + 64 * 20] |= attributeMap::kBlocked;
    }
    void TearDown() override {
        delete[] attributeMap::cells;
        // Nulled along with the side, so nothing after this test reads the freed cells.
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        order::clearUONTable();
        FrontEndTest::TearDown();
    }
};

TEST_F(nogo, AUnitOnBlockedGroundGetsAnUnrestrictedMoveFirst) {
    struct Case {
        const char* what;
        int unitType;
        objpos at;
        // Where the unit last stood on free ground; all zeros stand for none. A position at the
        // unit's own x and z is no use as a way out, and a different height, as in the row with y
        // = 3, does not change that.
        objpos lastFree;
        int headType;
        uint8_t headFlags;
        bool rescued;
        // The expected target of the rescue move, unused where a search picks it. In the first row
        // 12.9 and 14.1 lie close to a cell's edge and become 12.5 and 14.5.
        objpos spot;
        bool searched;
    } cases[] = {
        {"a tank, nudged off both edges",
         10,
         {10.5f, 0, 20.5f},
         {12.9f, 0, 14.1f},
         ORDER_MOVE,
         N,
         true,
         {12.5f, 0, 14.5f},
         false},
        {"a robot, a spot inside the cell kept",
         3,
         {10.5f, 0, 20.5f},
         {12.5f, 0, 14.5f},
         ORDER_ATTACK,
         N,
         true,
         {12.5f, 0, 14.5f},
         false},
        {"a ship",
         29,
         {10.5f, 0, 20.5f},
         {12.5f, 0, 14.5f},
         ORDER_MOVE,
         N,
         true,
         {12.5f, 0, 14.5f},
         false},
        {"no last free position: a search",
         10,
         {10.5f, 0, 20.5f},
         {0, 0, 0},
         ORDER_MOVE,
         N,
         true,
         {},
         true},
        {"the last free position is here: a search",
         10,
         {10.5f, 0, 20.5f},
         {10.5f, 3, 20.5f},
         ORDER_MOVE,
         N,
         true,
         {},
         true},
        {"a helicopter is not rescued",
         22,
         {10.5f, 0, 20.5f},
         {12.5f, 0, 14.5f},
         ORDER_MOVE,
         N,
         false,
         {},
         false},
        {"a unit on free ground",
         10,
         {11.5f, 0, 20.5f},
         {12.5f, 0, 14.5f},
         ORDER_MOVE,
         N,
         false,
         {},
         false},
        {"an unrestricted move is not rescued",
         10,
         {10.5f, 0, 20.5f},
         {12.5f, 0, 14.5f},
         ORDER_MOVE_UNRESTRICTED,
         N,
         false,
         {},
         false},
        {"a silent order is not rescued",
         10,
         {10.5f, 0, 20.5f},
         {12.5f, 0, 14.5f},
         ORDER_MOVE,
         N | order::kSilent,
         false,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testUnit unit(c.unitType);
        unit.position = c.at;
        unit.lastFreePosition = c.lastFree;
        unit.orders.add(packet(1, c.headType), 0);
        unit.orders.head->flags = c.headFlags;
        unit.calls.clear();
        jxtest::clearJournal();
        // A fixed start value turns the generator into a detector: if the seed has changed after
        // the step, a search drew from it. A rescue that uses the last free position must not
        // draw, or it would shift every later random result.
        gameRandom.setSeed(4321);
        unit.orders.process();
        // A search draws its first heading from the gameplay generator.
        EXPECT_EQ(gameRandom.getSeed() != 4321, c.searched);
        if (!c.rescued) {
            // The order started directly, with no "added 0" for a rescue move before it.
            EXPECT_EQ(unit.calls.front(), "execute 1");
            continue;
        }
        // The rescue move went in front and was started; the order waits, suspended.
        EXPECT_EQ(unit.calls, (std::vector<std::string>{"added 0", "execute 0"}));
        ASSERT_EQ(unit.orders.count, 2);
        const order* move = unit.orders.head;
        EXPECT_EQ(move->packet.type, ORDER_MOVE_UNRESTRICTED);
        EXPECT_EQ(move->packet.value, 0);
        if (c.searched) {
            // The first free ground round the unit, off the blocked cell, kept off its edges.
            const objpos to(move->packet.getFloat(0), 0, move->packet.getFloat(2));
            EXPECT_FALSE(int(to.x) == 10 && int(to.z) == 20) << to.x << "," << to.z;
            // The spot has to be in the cells next to the unit: less than 1.5 from where it
            // stands, measured without height.
            EXPECT_LT(to.distanceSquaredXZ(c.at), 1.5f * 1.5f);
            // The part after the decimal point is the place within the cell. Between 0.2 and 0.8
            // keeps the target clear of the neighbouring cells, one of which is blocked.
            for (float v : {to.x, to.z})
                EXPECT_TRUE(std::fmod(v, 1.0f) >= 0.2f && std::fmod(v, 1.0f) <= 0.8f) << v;
        } else {
            EXPECT_FLOAT_EQ(move->packet.getFloat(0), c.spot.x);
            EXPECT_FLOAT_EQ(move->packet.getFloat(2), c.spot.z);
        }
        // The order was interrupted before it ever started, so it keeps the new flag next to the
        // suspended one.
        EXPECT_EQ(move->next->flags, N | order::kSuspended);
    }
}

// Blocked ground all round: the search finds no free spot, and a move within the unit's own cell
// would never end (its route needs no step), holding the order for good; the order runs as given.
TEST_F(nogo, AUnitWithNoFreeGroundRoundItKeepsItsOrder) {
    for (int i = 0; i < 64 * 64; ++i)
        attributeMap::cells[i] |= attributeMap::kBlocked;
    // Both ways into the search: no last free position at all, and one that is the unit's own
    // spot.
    for (const objpos& lastFree : {objpos(0, 0, 0), objpos(10.5f, 0, 20.5f)}) {
        SCOPED_TRACE(lastFree.x);
        testUnit unit(10);
        unit.position = objpos(10.5f, 0, 20.5f);
        unit.lastFreePosition = lastFree;
        unit.orders.add(packet(1, ORDER_MOVE), 0);
        unit.orders.head->flags = N;
        unit.calls.clear();
        unit.orders.process();
        EXPECT_EQ(unit.calls.front(), "execute 1");
        EXPECT_EQ(unit.orders.count, 1);
        // Key 0 matches any value, so no unrestricted move of any kind was queued.
        EXPECT_EQ(unit.orders.countOrders(ORDER_MOVE_UNRESTRICTED, 0), 0);
    }
}

// ---- saved forms ------------------------------------------------------------------------------

std::vector<unsigned char> save(testUnit& unit) {
    poCArchive out;
    out.openMemory();
    poCPersistence* p = &unit;
    out.serialize(p, false);
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

TEST_F(orders, AQueueComesBackWithItsNumbersFlagsAndPayloads) {
    auto unit = std::make_unique<testUnit>(10);
    orderPacket p = packet(7, ORDER_ATTACK);
    p.setTargetPosition(objpos(1.5f, 2.5f, 3.5f));
    unit->orders.add(p, ORDER_ADD_MARK80);
    // The interrupt puts order 8 in front and suspends order 7, and the close flag clears the open
    // bit. With the flush flag set below, flush is the only bit left in the queue's flags.
    unit->orders.add(packet(8), ORDER_ADD_INTERRUPT | ORDER_ADD_CLOSE);
    unit->orders.head->next->flags |= order::kMark10 | order::kOneShot;
    unit->orders.flags |= orderList::flush;
    const std::vector<int32_t> numbers = {unit->orders.head->UON, unit->orders.head->next->UON};
    const std::vector<int> flags = orderFlags(unit->orders);
    const auto bytes = save(*unit);
    // The original goes and the table is cleared before the load, so every number found afterwards
    // must have come from the saved bytes.
    unit.reset();
    order::clearUONTable();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    testUnit* read = nullptr;
    in.serialize(read, true);
    // Takes the object over from the archive, which otherwise deletes what it made; from here on
    // the test has to free it.
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<testUnit> owned(read);
    EXPECT_EQ(read->orders.owner, read);
    EXPECT_EQ(read->orders.flags, orderList::flush);
    EXPECT_EQ(values(read->orders), (std::vector<int>{8, 7}));
    EXPECT_EQ(orderFlags(read->orders), flags);
    expectSoundChain(read->orders);
    const order* second = read->orders.head->next;
    EXPECT_EQ(read->orders.head->UON, numbers[0]);
    EXPECT_EQ(second->UON, numbers[1]);
    EXPECT_EQ(second->packet.type, ORDER_ATTACK);
    EXPECT_EQ(second->packet.getTargetPosition().y, 2.5f);
    // The table names the loaded orders again; the generation and count went on from the save.
    EXPECT_EQ(order::getOrderByUON(numbers[0]), read->orders.head);
    EXPECT_EQ(order::getOrderByUON(numbers[1]), second);
    // The two orders were given the generations 0x400 and 0x800, and the last one is what
    // numbering goes on from.
    EXPECT_EQ(order::getGeneration(), 0x800);
    EXPECT_EQ(order::getLiveCount(), 2);
    // A later order is numbered on from there.
    read->orders.flags = orderList::open;
    // The next generation after 0x800 is 0xC00, and slots 0 and 1 are held by the loaded orders,
    // so slot 2 is the first free one.
    EXPECT_EQ(read->orders.add(packet(9), 0)->UON, 0xC00 | 2);
}

TEST_F(orders, AQueueWhoseCountDiffersFromItsChainFailsTheLoad) {
    // Two orders are in the chain, so the counts are one too low, one too high, and zero, which
    // claims an empty queue in front of a real chain.
    for (int16_t wrong : {1, 3, 0}) {
        SCOPED_TRACE(wrong);
        order::clearUONTable();
        testUnit unit(10);
        unit.orders.add(packet(1), 0);
        unit.orders.add(packet(2), 0);
        unit.orders.count = wrong;
        const auto bytes = save(unit);
        // The true count is put back once the bytes are taken, so the unit can empty its queue
        // normally when it is destroyed.
        unit.orders.count = 2;
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        testUnit* read = nullptr;
        in.serialize(read, true);
        EXPECT_TRUE(in.isFailed());
        EXPECT_NE(std::strstr(in.getError(), "orderList"), nullptr) << in.getError();
        // The archive deletes what it made, and the table keeps no number of those orders.
        EXPECT_FALSE(in.close());
        // The loaded orders carried the same numbers as those still held by unit and took over
        // their table entries. After the archive has deleted them these numbers must lead nowhere,
        // not to freed orders.
        for (const order* o = unit.orders.head; o; o = o->next)
            EXPECT_EQ(order::getOrderByUON(o->UON), nullptr);
    }
}

} // namespace
