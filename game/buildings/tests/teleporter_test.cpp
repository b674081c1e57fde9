// The teleporter: its exit points turned with its heading, the charge, boarding, sending and
// unloading, the destination test, its nodes and its saved form.
#include "buildings/teleporter.h"
#include "buildings/tests/classworld.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "players/orders.h"
#include "shell/textstrings.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/transportmanager.h"
#include "world/objindex.h"

#include "oxdummy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

class teleporters : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        jxtest::fixedStepGameClock();
        // Every type built or boarded below gets a plain model before any test makes one: the
        // teleporter itself, the two ground units and the three types it refuses.
        plainModels({teleporter::kType, 1, kTank, 20, 26, 33});
    }
    // Runs updates until the charge is done (the fixed step is 66 ms).
    static void charge(teleporter* t) {
        // The first update only takes a new teleporter up to work; the charge starts in the loop.
        // 150 s at 66 ms a step is about 2273 steps, so the bound of 3000 is reached only when the
        // charge never ends, as with a neutral owner.
        t->update();
        for (int i = 0; i < 3000 && !t->isCharged(); ++i) {
            jxtest::stepGameClock(1);
            t->update();
        }
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE(t->isCharged());
        t->update(); // back at work
    }
    // Needs a charged teleporter, since an uncharged one refuses passengers. The units come back
    // in boarding order, also those whose boarding failed, so a caller can find them after they
    // leave.
    std::vector<game_object*> boardFour(teleporter* t) {
        std::vector<game_object*> units;
        for (int i = 0; i < 4; ++i) {
            auto* u = unit(human, 1, objpos(10.0f + float(i), 0, 10));
            EXPECT_TRUE(t->loadPassenger(u->handleRecord.handle, false));
            units.push_back(u);
        }
        return units;
    }
};

// The offset from the centre is (1.5, -2.7). A quarter turn makes (dx, dz) into (dz, -dx), so at
// 90 it becomes (-2.7, -1.5), which is (7.3, 18.5). Headings outside 0 to 360 wrap: 450 acts as 90
// and -90 as 270. Those between quarters fall back to the lower one: 45 and 359.9 turn nothing,
// and 90.7 counts as 90.
TEST_F(teleporters, APointTurnsWithTheHeadingInWholeQuarterTurnsOnly) {
    struct Case {
        float heading;
        float x, z; // where (11.5, 17.3) goes round (10, 20)
    } cases[] = {
        {0, 11.5f, 17.3f},      {90, 7.3f, 18.5f},   {180, 8.5f, 22.7f}, {270, 12.7f, 21.5f},
        {45, 11.5f, 17.3f},     {-90, 12.7f, 21.5f}, {450, 7.3f, 18.5f}, {90.7f, 7.3f, 18.5f},
        {359.9f, 11.5f, 17.3f}, {-180, 8.5f, 22.7f},
    };
    auto* t = build<teleporter>(human, objpos(10, 0, 20));
    // Kept because each case below swaps in a dummy that lives for one pass of the loop only; the
    // real node has to be back before the teleporter is torn down.
    oxCNode* own = t->node;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        oxCDummy node;
        node.setRotation(oxCVector3d(0.0f, c.heading, 0.0f), OX_TRANSFORM_SET);
        t->setNode(&node);
        objpos p(11.5f, 3.0f, 17.3f);
        t->alignExit(p);
        EXPECT_NEAR(p.x, c.x, 1e-4f);
        EXPECT_EQ(p.y, 3.0f);
        EXPECT_NEAR(p.z, c.z, 1e-4f);
        // The entry point lies 1.8 before the centre, turned the same way.
        if (c.heading == 90.0f) {
            // Unturned, the entry's offset is (0, -1.8); the same quarter turn makes it (-1.8, 0).
            const objpos entry = t->getEntryPoint();
            EXPECT_NEAR(entry.x, 10.0f - 1.8f, 1e-4f);
            EXPECT_NEAR(entry.z, 20.0f, 1e-4f);
        }
    }
    t->setNode(own);
}

TEST_F(teleporters, APlayersTeleporterChargesFor150SecondsANeutralOneNever) {
    // The message compared at the end comes from this string table, so it is loaded before
    // anything can be posted.
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    inventory log{inventory::layoutRecord()};
    // The dialog is global and the log is local to the test, so the pointer is cleared again
    // before the log goes out of scope.
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    // Reset before the teleporter is built, because building it is what enters its handle in the
    // owner's manager.
    aiTransportManager* transport = jxtest::resetTransport(human);
    auto* idle = build<teleporter>(neutral, objpos(40.5f, 0, 40.5f));
    auto* t = build<teleporter>(human, objpos(20.5f, 0, 20.5f));
    EXPECT_EQ(transport->teleporter, uint32_t(t->handleRecord.handle));
    for (int i = 0; i < 3; ++i)
        idle->update();
    EXPECT_EQ(idle->state, GS_WORK);
    t->update(); // takes up work
    EXPECT_EQ(t->state, GS_WORK);
    t->update(); // starts the charge
    EXPECT_EQ(t->state, GS_MANUFACTURE);
    // The clock has not been stepped since the charge began, so the whole time is still left.
    EXPECT_EQ(t->getChargeTimeLeft(), int(teleporter::kChargeTime));
    EXPECT_FALSE(t->canCarry(unit(human, 1, objpos(10, 0, 10)))) << "uncharged";
    const int64_t start = gameClock.getTime();
    charge(t);
    EXPECT_GE(gameClock.getTime() - start, teleporter::kChargeTime);
    EXPECT_EQ(t->state, GS_WORK);
    EXPECT_TRUE(t->isTeleportReady());
    // The local player hears of the charge once, in the log's own words.
    std::vector<std::string> logged;
    for (const inventory::msgItem& m : log.history())
        logged.push_back(m.text);
    // The whole history is compared, so a second message or one for the idle teleporter would fail
    // as well.
    EXPECT_EQ(logged, std::vector<std::string>{"Teleporter charged"});
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

TEST_F(teleporters, TheComputersChargedTeleporterPostsNothingInTheLocalLog) {
    inventory log{inventory::layoutRecord()};
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    auto* t = build<teleporter>(computer, objpos(20.5f, 0, 20.5f));
    charge(t);
    EXPECT_TRUE(log.history().empty());
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

TEST_F(teleporters, AChargedTeleporterTakesFourGroundUnitsNoAircraftNorBuildings) {
    auto* t = build<teleporter>(human, objpos(20.5f, 0, 20.5f));
    charge(t);
    const struct {
        int type;
        bool boards;
    } cases[] = {{1, true}, {kTank, true}, {20, false}, {26, false}, {33, false}};
    // canCarry only asks and boards nobody, so all four places are still free for boardFour.
    for (const auto& c : cases)
        EXPECT_EQ(t->canCarry(unit(human, c.type, objpos(10, 0, 10))), c.boards) << c.type;
    boardFour(t);
    EXPECT_FALSE(t->loadPassenger(unit(human, 1, objpos(5, 0, 5))->handleRecord.handle, false))
        << "the limit of four, though the space is 4000";
}

TEST_F(teleporters, SendingPutsTheUnitsOutAtTheDestinationOneEvery16TicksThenItChargesAgain) {
    aiTransportManager* transport = jxtest::resetTransport(human);
    auto* t = build<teleporter>(human, objpos(20.5f, 0, 20.5f));
    charge(t);
    std::vector<game_object*> units = boardFour(t);
    // The manager's trip through it: its queue, busy.
    transport->teleporterBusy = true;
    transport->teleporterQueue[0] = 1;
    orderPacket unload(ORDER_UNLOAD);
    // The position in slot 0 is what makes this unload a sending; without one the units leave at
    // the door.
    unload.setPositionAt(0, objpos(50.5f, 0, 50.5f));
    t->orders.add(unload, 0);
    t->executeOrder();
    jxtest::clearJournal();
    int ticks = 0;
    std::vector<int> outAt;
    // The clock is not stepped here, so the interval of 16 is counted in updates. The bound of 200
    // stops the loop if a unit never leaves; three gaps of 16 need far fewer.
    while (t->getCargoCount() > 0 && ticks < 200) {
        const int before = t->getCargoCount();
        t->update();
        ++ticks;
        if (ticks == 1)
            EXPECT_EQ(t->state, teleporter::kSendState);
        // At most one entry is made per update, so two units leaving together would show as fewer
        // than four entries.
        if (t->getCargoCount() < before)
            outAt.push_back(ticks);
        if (t->getCargoCount() > 0)
            EXPECT_TRUE(t->isCharged()) << "charged until the last is out";
    }
    ASSERT_EQ(outAt.size(), 4u);
    for (size_t i = 1; i < outAt.size(); ++i)
        EXPECT_EQ(outAt[i] - outAt[i - 1], 16) << i;
    for (game_object* u : units) {
        // The units boarded from around (10, 10), so being within 3 of the destination on both
        // axes proves that they were moved.
        EXPECT_NEAR(u->position.x, 50.5f, 3.0f);
        EXPECT_NEAR(u->position.z, 50.5f, 3.0f);
    }
    // Sending uses up the charge with the last unit out, unlike the unload at the door.
    EXPECT_FALSE(t->isCharged());
    // The trip is over: the manager's queue is empty again.
    EXPECT_FALSE(transport->teleporterBusy);
    EXPECT_EQ(transport->teleporterQueue[0], 0u);
    for (int i = 0; i < 5 && t->state != GS_MANUFACTURE; ++i)
        t->update();
    EXPECT_EQ(t->state, GS_MANUFACTURE) << "a new charge";
}

TEST_F(teleporters, AnUnloadWithoutADestinationEmptiesItAtTheDoorAndKeepsItCharged) {
    auto* t = build<teleporter>(human, objpos(20.5f, 0, 20.5f));
    charge(t);
    t->update(); // the portal opens
    boardFour(t);
    // No position is set, so the state becomes GS_UNLOAD instead of kSendState and the charge is
    // kept.
    t->orders.add(orderPacket(ORDER_UNLOAD), 0);
    t->executeOrder();
    t->update();
    EXPECT_EQ(t->state, GS_UNLOAD);
    for (int i = 0; i < 200 && t->getCargoCount() > 0; ++i)
        t->update();
    EXPECT_EQ(t->getCargoCount(), 0);
    EXPECT_TRUE(t->isCharged());
}

// Units are added one after another and stay, so each answer holds for all those placed so far.
// The teleporter itself is a friend, but stands about 28 away and does not see the point.
TEST_F(teleporters, ADestinationCountsOnlyWhenAFriendWithinRangeSeesIt) {
    auto* t = build<teleporter>(human, objpos(20.5f, 0, 20.5f));
    const float range = objectInfoTable[kTank]->visibleRange;
    ASSERT_GT(range, 1.0f);
    const objpos p(40.5f, 0, 40.5f);
    EXPECT_FALSE(teleporter::canSeeDestination(t, p)) << "nobody near";
    unit(computer, kTank, objpos(40.5f, 0, 40.5f - range * 0.5f));
    EXPECT_FALSE(teleporter::canSeeDestination(t, p)) << "an enemy's sight does not count";
    // The distance is capped at 24, which puts the tank at z 16.5 at the lowest. With a range of
    // 23 or more the cap would leave it inside its own range, so the check is then skipped.
    unit(human, kTank, objpos(40.5f, 0, 40.5f - std::min(range + 1.0f, 24.0f)));
    if (range + 1.0f < 24.0f)
        EXPECT_FALSE(teleporter::canSeeDestination(t, p)) << "beyond its range";
    unit(human, kTank, objpos(40.5f, 0, 40.5f - range * 0.5f));
    EXPECT_TRUE(teleporter::canSeeDestination(t, p));
}

TEST_F(teleporters, ItsNodesAreBoundOnceAndALoadKeepsItsLook) {
    // Written before the teleporter is built, since the nodes are looked up by name in its model.
    // The trailing digits are dropped from the names, so d_fxsparka01 is found as d_fxsparka.
    writeModel(teleporter::kType, "tele.oxs", "tele",
               "group ( node ( name(\"d_fxsparka01\") parent(\"tele\") ) )\n"
               "group ( node ( name(\"d_fxsparkb01\") parent(\"tele\") ) )\n");
    writeModel(328, "spark.oxs", "spark", "");
    auto* t = build<teleporter>(human, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(t->getSpark(0), nullptr);
    ASSERT_NE(t->getSpark(1), nullptr);
    ASSERT_NE(t->getMarker(), nullptr);
    EXPECT_EQ(nameOf(t->getSpark(0)->getParent()), "d_fxsparka");
    EXPECT_TRUE(t->getMarker()->getOption(OX_NODE_HIDDEN));
    charge(t);
    t->update(); // arms up, portal open
    EXPECT_TRUE(t->areArmsRaised());
    EXPECT_TRUE(t->isPortalShown());
    // (the binding after the load clears the charge-started byte: the second save differs there)
    teleporter* loaded = reload<teleporter>(false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isCharged());
    // The loaded teleporter has had no update yet, so arms and portal must come from the load
    // itself.
    EXPECT_TRUE(loaded->areArmsRaised());
    EXPECT_TRUE(loaded->isPortalShown());
    ASSERT_NE(loaded->getSpark(0), nullptr);
    EXPECT_EQ(nameOf(loaded->getSpark(0)->getParent()), "d_fxsparka");
}

} // namespace
