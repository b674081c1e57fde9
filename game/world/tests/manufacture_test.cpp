// The manufacture queue with a test factory and this machine's own order messages: the build
// click and its refusals, the counts kept when the messages are carried out, the cancel, the
// manufacture step with the door, the exit and the rally point, planes, the repeat switch,
// stopping with its refunds, the pauses, a failed make and the hand-over of a long queue.
#include "ai/battalion.h"
#include "audio/sfxtable.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "players/gameplayers.h"
#include "shell/textstrings.h"
#include "tests/support/effecttable.h"
#include "tests/support/refusingfactory.h"
#include "tests/support/silentsfx.h"
#include "units/spyvirus.h"
#include "world/apath.h"
#include "world/door.h"
#include "world/dummypanel.h"
#include "world/objindex.h"
#include "world/objstun.h"
#include "world/sob.h"
#include "world/tests/manufacturetestworld.h"

#include <filesystem>

#include "oxlockstep.h"

namespace {

using jxtest::journalOf;
using jxtest::sentOrder;
using jxtest::takeSentOrders;
using jxtest::testFactory;

constexpr int kRobot = 9;

// Adds to the base world one plain factory of the local human player, f. The journal is cleared
// after it is made, so a test starts with an empty record.
class manufacture : public jxtest::manufactureWorld {
  protected:
    void SetUp() override {
        manufactureWorld::SetUp();
        f = factory(kPlainType, objpos(20.5f, 0, 20.5f), human);
        jxtest::clearJournal();
    }
    // Queues n builds of the type.
    void queueBuilds(testFactory* at, int n, int type = kTank) {
        // The orders go straight into the factory's queue, past the messages, so the owner's
        // pending count and allowance do not change.
        for (int i = 0; i < n; ++i) {
            orderPacket build(ORDER_BUILD);
            build.value = type;
            at->orders.add(build, 0);
        }
    }
    // The same with their reservations, as carried-out BUILD messages leave them.
    void reserveBuilds(testFactory* at, int n, int type = kTank) {
        // Keeps the two counts in step with the queue. For n = 3, the pending objects rise by 3
        // and the allowance of the type falls by 3, which a finished, failed or stopped build
        // later settles.
        queueBuilds(at, n, type);
        at->owner->changePendingObjects(n);
        at->owner->changeAllowance(type, -n);
    }
    // The factory's updates alone (no messages carried out) until the units made are so many.
    void updateUntilMade(testFactory* at, size_t count) {
        // The count is of all units made so far, whichever factory made them, so a second factory
        // in the same test has to wait for 2. The limit of 200 updates makes a stuck factory fail
        // the caller's check instead of hanging.
        for (int i = 0; i < 200 && jxtest::playersUnits().size() < count; ++i) {
            // The work budget is filled up again before the update, so paying for the unit is not
            // held up by what earlier updates used.
            at->owner->workBudget = 1000.0f;
            at->update();
        }
    }
    // Gives null for no unit, for more than one and for a unit that is not a sob. Callers check
    // for null first, which also proves that exactly one was made.
    sob* onlyMadeUnit() {
        const auto& made = jxtest::playersUnits();
        return made.size() == 1 ? dynamic_cast<sob*>(made[0]) : nullptr;
    }
    testFactory* f = nullptr;
};

// ---- the click and the counts ------------------------------------------------------------------

// The rows the interface asked for, heard through the sound system with silent samples.
class manufactureClicks : public manufacture {
  protected:
    void SetUp() override {
        manufacture::SetUp();
        sounds = std::make_unique<jxtest::silentSfxRows>(dir, std::vector<int32_t>{30, 213});
    }
    void TearDown() override {
        // The sound rows were set up last, on top of the base world, so they are released before
        // that world is torn down.
        sounds.reset();
        manufacture::TearDown();
    }
    // Asking also empties the record, so a second call tells what was heard since the first. A row
    // comes once however often it played, and the list does not follow the order of playing: two
    // accepted clicks and then a refused one give {30, 213}.
    std::vector<int32_t> heard() { return sounds->heard(); }
    std::unique_ptr<jxtest::silentSfxRows> sounds;
};

TEST_F(manufactureClicks, AClickSendsABuildOrIsRefusedWithSound30) {
    // In the last row the unit count is 0 again from the cleanup before it, so kUnitLimit - 1
    // pending objects leave room for exactly one more. It shows that pending objects count towards
    // the limit and that the last place can still be used.
    const struct {
        const char* what;
        std::function<void(testFactory*)> arrange;
        int kind;
        std::vector<uint8_t> sent;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"an idle factory", [](testFactory*) {}, 1, {OM_BUILD}, {213}},
        {"a factory making a unit",
         [](testFactory* b) { b->state = GS_MANUFACTURE; },
         1,
         {OM_BUILD},
         {213}},
        {"another icon kind", [](testFactory*) {}, 2, {}, {}},
        {"a factory under repair", [](testFactory* b) { b->state = GS_UNDER_REPAIR; }, 1, {}, {30}},
        {"a factory under construction", [](testFactory* b) { b->state = GS_BUILD; }, 1, {}, {30}},
        {"an infected factory", [](testFactory* b) { b->infect(10); }, 1, {}, {30}},
        {"no tank left to order",
         [this](testFactory*) { human->setTypeLimit(kTank, human->getTypeCount(kTank)); },
         1,
         {},
         {30}},
        {"at the unit limit",
         [this](testFactory*) { human->setUnitCount(kUnitLimit); },
         1,
         {},
         {30}},
        {"one place left below the unit limit",
         [this](testFactory*) { human->changePendingObjects(kUnitLimit - 1); },
         1,
         {OM_BUILD},
         {213}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new factory for the row, since the arrangements leave states and an infection behind
        // on the building itself.
        testFactory* b = factory(kPlainType, objpos(40.5f, 0, 40.5f), human);
        c.arrange(b);
        buildClick(c.kind, kTank, b);
        EXPECT_EQ(sentKinds(takeSentOrders()), c.sent);
        EXPECT_EQ(heard(), c.sounds);
        // Nothing is reserved until a message is carried out.
        EXPECT_EQ(human->getAllowance(kTank),
                  human->getMaxAvailable(kTank) - human->getTypeCount(kTank));
        // Takes back what the rows change on the player, who is shared by all of them. The pending
        // count is changed by a difference, so it is brought to zero by subtracting its own value.
        b->kill(3);
        human->setTypeLimit(kTank, kTanks);
        human->setUnitCount(0);
        human->changePendingObjects(-human->getPendingObjects());
        theJx.orders.resetSequence();
    }
}

TEST_F(manufactureClicks, ClicksCountTheirOwnBuildsInFlight) {
    // Room for two more tanks. The first two clicks fit. The third is refused although nothing has
    // been reserved yet, because the two builds on their way are counted against the allowance.
    human->setTypeLimit(kTank, human->getTypeCount(kTank) + 2);
    for (int i = 0; i < 3; ++i)
        buildClick(1, kTank, f);
    EXPECT_EQ(sentKinds(takeSentOrders()), (std::vector<uint8_t>{OM_BUILD, OM_BUILD}));
    EXPECT_EQ(heard(), (std::vector<int32_t>{30, 213}));
    // Taking the messages out of the queue does not end their flight. They count until they are
    // carried out.
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber(), kTank), 2);
}

TEST_F(manufactureClicks, ARobotsClickSendsItsOwnOrderAndReservesNothing) {
    jxtest::testSob* robot = unit(human, kRobot, objpos(40.5f, 0, 40.5f));
    // Room for exactly one more building of this type, so the click has something to order.
    human->setTypeLimit(kPlainType, human->getTypeCount(kPlainType) + 1);
    const int32_t allowance = human->getAllowance(kPlainType);
    buildClick(1, kPlainType, robot);
    const std::vector<sentOrder> sent = takeSentOrders();
    ASSERT_EQ(sentKinds(sent), std::vector<uint8_t>{OM_BUILDFG});
    // The message is read by byte offset, the type at 33 and the way of adding at 45, so a change
    // to the message's layout shows up here.
    EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), kPlainType);
    EXPECT_EQ(jxtest::fieldAt<uint8_t>(sent[0], 45), ORDER_ADD_IMMEDIATE);
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber()), 0);
    EXPECT_EQ(heard(), std::vector<int32_t>{});
    // Carried out, it is the robot's order to place; nothing is reserved.
    putBack(sent);
    theJx.orders.processFrame();
    EXPECT_EQ(robot->orders.countOrders(ORDER_BUILD, kPlainType), 1);
    EXPECT_EQ(human->getAllowance(kPlainType), allowance);
    EXPECT_EQ(human->getPendingObjects(), 0);
    // With nothing left to place it is refused.
    human->setTypeLimit(kPlainType, human->getTypeCount(kPlainType));
    buildClick(1, kPlainType, robot);
    EXPECT_TRUE(takeSentOrders().empty());
    EXPECT_EQ(heard(), std::vector<int32_t>{30});
}

TEST_F(manufactureClicks, ACancelSendsOneRemoveForAQueuedBuildOnly) {
    buildClick(1, kTank, f);
    buildClick(1, kTank, f);
    // Both builds must be carried out first, because the cancel looks at the factory's queue and
    // not at the messages under way.
    theJx.orders.processFrame();
    EXPECT_EQ(f->orders.countOrders(ORDER_BUILD, kTank), 2);
    const int32_t allowance = human->getAllowance(kTank);
    heard();

    f->panelOrder(2, 0, 0, true, kTank);
    const std::vector<sentOrder> sent = takeSentOrders();
    EXPECT_EQ(sentKinds(sent), std::vector<uint8_t>{OM_REMOVE});
    // The cancel works through a message as well. Once carried out it takes one of the two builds,
    // gives one back to the allowance and lowers the pending count from 2 to 1.
    putBack(sent);
    theJx.orders.processFrame();
    EXPECT_EQ(f->orders.countOrders(ORDER_BUILD, kTank), 1);
    EXPECT_EQ(human->getAllowance(kTank), allowance + 1);
    EXPECT_EQ(human->getPendingObjects(), 1);

    // No build of this type is queued, so the same click has nothing to remove and sends no
    // message.
    f->panelOrder(2, 0, 0, true, kPlainType);
    EXPECT_TRUE(takeSentOrders().empty());
}

TEST_F(manufacture, BuildsReserveWhenCarriedOutAndNoLongerCountAsInFlight) {
    const int32_t allowance = human->getAllowance(kTank);
    // The click and the frame are checked apart. After the click one build is in flight and none
    // pending; after the frame it is the other way round, so a build is not counted twice.
    buildClick(1, kTank, f);
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber(), kTank), 1);
    EXPECT_EQ(human->getPendingObjects(), 0);
    theJx.orders.processFrame();
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber()), 0);
    EXPECT_EQ(human->getAllowance(kTank), allowance - 1);
    EXPECT_EQ(human->getPendingObjects(), 1);
    ASSERT_EQ(f->orders.count, 1);
    EXPECT_EQ(f->orders.head->packet.value, kTank);

    // A build for a factory gone meanwhile reserves nothing, and is not in flight any more.
    buildClick(1, kTank, f);
    // The factory goes while the message is still under way. Carrying it out must lower the flight
    // count even without a factory to give the order to, or the count would hold back later
    // clicks.
    f->kill(3);
    theJx.orders.processFrame();
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber()), 0);
}

TEST_F(manufacture, ALoadedGameHasNoBuildsInFlight) {
    buildClick(1, kTank, f);
    ASSERT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber()), 1);
    poCArchive out;
    out.openMemory();
    theJx.orders.serialize(out, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    // Read back into the same object, which had one build in flight a moment ago. The zero after
    // it shows that loading resets the count instead of keeping the old one.
    theJx.orders.serialize(in, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber()), 0);
    // Empties the queue of the loaded message, which this test does not carry out.
    takeSentOrders();
}

// ---- the manufacture step ----------------------------------------------------------------------

TEST_F(manufacture, AFinishedUnitLeavesByTheDoorForTheRallyPoint) {
    testFactory* hangar = factory(kOneExitType, objpos(30.5f, 0, 30.5f), human);
    // A value set for the local player on the factory, so that it can be recognised on the
    // finished unit.
    hangar->perPlayer[player::localPlayerIndex] = 2;
    hangar->rallyPoint = objpos(40.5f, 0, 20.5f);
    // Both counts are taken before the click, so the checks at the end cover the whole way from
    // click to unit.
    const int32_t allowance = human->getAllowance(kTank);
    const int32_t units = human->getUnitCount();
    buildClick(1, kTank, hangar);
    theJx.orders.processFrame();
    frame({hangar});
    // One frame carries out the message and starts the order, but the new state is just asked for
    // in pendingState. It becomes the state in a later update.
    EXPECT_EQ(hangar->pendingState, GS_MANUFACTURE);
    EXPECT_EQ(hangar->jobType, kTank);
    EXPECT_EQ(hangar->timer->kind, commandObjTimer::kManufacture);
    // Its work smoke at the model's "d_build" node.
    ASSERT_NE(hangar->findEffect(1), nullptr);
    EXPECT_EQ(jxtest::effectsOf(hangar, 1), 1);
    runUntilIdle(hangar);

    sob* tank = onlyMadeUnit();
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->objType, kTank);
    EXPECT_EQ(hangar->orders.count, 0);
    EXPECT_EQ(hangar->jobType, 0);
    EXPECT_EQ(hangar->state, GS_WORK);
    // The reservation became the unit.
    EXPECT_EQ(human->getAllowance(kTank), allowance - 1);
    EXPECT_EQ(human->getPendingObjects(), 0);
    EXPECT_EQ(human->getUnitCount(), units + 1);
    EXPECT_TRUE(tank->awaitingBattalion);
    EXPECT_EQ(tank->serviceHandle, hangar->handleRecord.handle);
    EXPECT_EQ(tank->homeBaseType, kOneExitType);
    EXPECT_EQ(tank->perPlayer[player::localPlayerIndex], 2);
    // Made at the door (the exit node 4 in front, on the footprint's last row), routed from the
    // first point off the footprint to a free spot by the rally point.
    ASSERT_NE(tank->path, nullptr);
    // The exit lies at z = 30.5 - 4 = 26.5, in row 26 of the footprint. Stepping out stops a tenth
    // beyond that row's edge, at 25.9.
    EXPECT_NEAR(tank->path->startPosition.x, 30.5f, 0.01f);
    EXPECT_NEAR(tank->path->startPosition.z, 25.9f, 0.01f);
    // The end may be up to 2 away from the rally point on either axis, since the unit is sent to a
    // free spot near it.
    EXPECT_LE(std::abs(tank->path->endPosition.x - 40.5f), 2.0f);
    EXPECT_LE(std::abs(tank->path->endPosition.z - 20.5f), 2.0f);
    EXPECT_EQ(tank->pendingState, GS_WAIT_FOR_PATH);
}

TEST_F(manufacture, TheExitStepsOutOfTheFootprintButNotOffTheMap) {
    // The plain model's door point is its position less 1 in z: here 0.5, on a structure cell,
    // as every cell of its column down to the edge.
    testFactory* atEdge = factory(kPlainType, objpos(10.5f, 0, 1.5f), human);
    // The top bit of a cell marks it as covered by a structure. With rows 0 and 1 marked, no free
    // cell is left between the start and the map's edge.
    setCell(10, 0, 0x80000000u);
    setCell(10, 1, 0x80000000u);
    const objpos out = atEdge->stepOutOfStructure(objpos(10.5f, 0, 0.5f));
    // Another step by the usual rule would give -0.1, outside the map. The walk stops at 0.1
    // instead, still on a structure cell.
    EXPECT_NEAR(out.z, 0.1f, 1e-4f);
    EXPECT_GE(out.z, 0.0f);
    // Inside the map a free cell ends the walk (the factory's footprint ends at row 18).
    const objpos free = f->stepOutOfStructure(objpos(20.5f, 0, 16.5f));
    EXPECT_NEAR(free.z, 16.5f, 1e-4f);
    // The same point now lies on a structure, so it moves to just below row 16, at 15.9. From 19.5
    // the walk crosses rows 19 and 18 of the footprint and ends at 17.9.
    setCell(20, 16, 0x80000000u);
    EXPECT_NEAR(f->stepOutOfStructure(objpos(20.5f, 0, 16.5f)).z, 15.9f, 1e-3f);
    EXPECT_NEAR(f->stepOutOfStructure(objpos(20.5f, 0, 19.5f)).z, 17.9f, 1e-3f);
}

TEST_F(manufacture, ADoorOpensForAUnitAndClosesFourSecondsLater) {
    testFactory* withLeaf = factory(kLeafType, objpos(30.5f, 0, 30.5f), human);
    ASSERT_NE(withLeaf->doors, nullptr);
    // The build is put in place without a message, so process() can start it at once.
    reserveBuilds(withLeaf, 1);
    withLeaf->orders.process();
    runUntilIdle(withLeaf);
    ASSERT_NE(onlyMadeUnit(), nullptr);
    EXPECT_TRUE(withLeaf->doors->isOpen());
    // The closing time is 4000 of the game clock's milliseconds after the opening, and the clock
    // still shows that moment when the check is made.
    EXPECT_EQ(withLeaf->doorCloseTime, gameClock.getTime() + 4000);
}

TEST_F(manufacture, PlanesAreMadeOffTheMapWithoutOpeningADoor) {
    for (int type : {kBomber, kFighter}) {
        SCOPED_TRACE(type);
        human->setTypeLimit(type, 5);
        testFactory* hangar = factory(kLeafType, objpos(30.5f, 0, 30.5f), human);
        // A heading beyond a full turn. The plane is expected to take it reduced, 450 becoming 90.
        hangar->setHeading(450.0f, false);
        // The door is closed and its closing time noted first, so a door that was opened and shut
        // again in between would still be noticed by the changed time.
        hangar->doors->close(hangar);
        const int64_t closeAt = hangar->doorCloseTime;
        reserveBuilds(hangar, 1, type);
        hangar->orders.process();
        runUntilIdle(hangar);
        sob* plane = onlyMadeUnit();
        ASSERT_NE(plane, nullptr);
        // Planes are placed at this fixed point, far below the ground, whatever the hangar's
        // position is. They get no path, as they do not leave through the exit.
        EXPECT_EQ(plane->position.x, 0.0f);
        EXPECT_EQ(plane->position.y, -1000.0f);
        EXPECT_EQ(plane->position.z, 256.0f);
        EXPECT_EQ(plane->path, nullptr);
        EXPECT_FALSE(hangar->doors->isOpen());
        EXPECT_EQ(hangar->doorCloseTime, closeAt);
        EXPECT_NEAR(plane->getHeading(), std::fmod(hangar->getHeading(), 360.0f), 0.01f);
        // The unit and the hangar are removed, so the next type finds an empty record and the same
        // free place on the map.
        jxtest::deletePlayersUnits();
        hangar->kill(3);
    }
}

TEST_F(manufacture, ARallyPointOnAStructureIsDropped) {
    const struct {
        const char* what;
        objpos point;
        bool structure;
        float kept;
    } cases[] = {
        {"free ground", objpos(30.5f, 0, 12.5f), false, 30.5f},
        {"a structure", objpos(31.5f, 0, 13.5f), true, 0.0f},
        {"none", objpos(0, 0, 9.5f), false, 0.0f},
    };
    human->getMessageLog();
    // One factory is used for all rows, so the second row also shows that a refused point wipes
    // out the 30.5 kept by the first and does not leave it standing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.structure)
            setCell(int(c.point.x), int(c.point.z), 0x80000000u);
        commandObj::selectionList.count = 0;
        commandObj::selectionList.add(uint32_t(f->handleRecord.handle));
        commandObj::selectionList.add(4095u); // stale: no message
        // The result counts the selected handles, so the stale one makes it 2 although a single
        // message goes out.
        EXPECT_EQ(building::setRallyPointForSelection(c.point), 2);
        const std::vector<sentOrder> sent = takeSentOrders();
        ASSERT_EQ(sentKinds(sent), std::vector<uint8_t>{OM_SETRALLY});
        EXPECT_EQ(jxtest::fieldAt<uint16_t>(sent[0], 33), ORDER_ADD_IMMEDIATE);
        putBack(sent);
        // The build is queued before the rally order arrives. Being added as immediate, the rally
        // order goes in front of it and is run first.
        queueBuilds(f, 1);
        theJx.orders.processFrame();
        f->orders.process();
        EXPECT_EQ(f->rallyPoint.x, c.kept);
        // Run first and once: the build behind it is the current order again.
        ASSERT_EQ(f->orders.count, 1);
        EXPECT_EQ(f->orders.head->packet.type, ORDER_BUILD);
        f->orders.clear();
    }
    commandObj::selectionList.count = 0;
}

TEST_F(manufacture, RepeatingSendsTheBuildAgainUntilTheLimit) {
    f->repeatBuild = 1;
    // The first build is reserved by hand. The rest come from the repeat, whose messages
    // runUntilIdle() carries out as they are sent.
    reserveBuilds(f, 1);
    f->orders.process();
    runUntilIdle(f, 400);
    // Every unit sent the next build until the tenth: then none of the type was left.
    EXPECT_EQ(int(jxtest::playersUnits().size()), kTanks);
    EXPECT_EQ(f->repeatBuild, 0);
    EXPECT_EQ(human->getAllowance(kTank), 0);
    EXPECT_EQ(human->getPendingObjects(), 0);
    EXPECT_EQ(MultOrder::getBuildsInFlight(human->getPlayerNumber()), 0);

    // At the unit limit the repeat stops at once, without a further BUILD.
    jxtest::deletePlayersUnits();
    human->setTypeLimit(kTank, kTanks);
    // Leaves room for one more unit, and the reservation below fills it. The type limit was raised
    // again just before, so it is the unit limit alone that ends the repeat here.
    human->setMaxUnits(human->getUnitCount() + 1);
    f->repeatBuild = 1;
    reserveBuilds(f, 1);
    f->orders.process();
    runUntilIdle(f);
    EXPECT_EQ(jxtest::playersUnits().size(), 1u);
    EXPECT_EQ(f->repeatBuild, 0);
    EXPECT_TRUE(takeSentOrders().empty());
}

TEST_F(manufacture, TheRepeatSwitchGoesByTheWorldsCountsAndOnlyTheOwnersMachineSends) {
    // One tank left to the world, and this machine's click already on its way for it: the
    // switch stays (every machine sees one left), but nothing more is sent.
    human->setTypeLimit(kTank, human->getTypeCount(kTank) + 2);
    f->repeatBuild = 1;
    reserveBuilds(f, 1);
    buildClick(1, kTank, f);
    const std::vector<sentOrder> click = takeSentOrders();
    ASSERT_EQ(sentKinds(click), std::vector<uint8_t>{OM_BUILD});
    f->orders.process();
    // Updates alone are used, because carrying out messages would also deal with anything the
    // factory sends, and the check for sent orders would find nothing.
    updateUntilMade(f, 1);
    ASSERT_EQ(jxtest::playersUnits().size(), 1u);
    EXPECT_EQ(f->repeatBuild, 1);
    EXPECT_TRUE(takeSentOrders().empty());

    // Another player's factory repeats on this machine too, but its owner's machine sends.
    computer->setKind(1);
    computer->setTypeLimit(kTank, 5);
    testFactory* theirs = factory(kPlainType, objpos(40.5f, 0, 40.5f), computer);
    theirs->repeatBuild = 1;
    reserveBuilds(theirs, 1);
    theirs->orders.process();
    // Waits for a total of 2, as the unit from the first factory is still in the record.
    updateUntilMade(theirs, 2);
    ASSERT_EQ(jxtest::playersUnits().size(), 2u);
    EXPECT_EQ(theirs->repeatBuild, 1);
    EXPECT_TRUE(takeSentOrders().empty());
    computer->setKind(2);
    putBack(click);
}

TEST_F(manufacture, AFailedMakeStillEndsTheOrderAndGivesItsReservationBack) {
    // The player's units now come from a factory that refuses to make them and notes the types it
    // was asked for. A single entry in that list shows that a failed make is not tried again.
    const jxtest::refusingFactory& refusing = jxtest::refuseMakes(*human);
    const int32_t allowance = human->getAllowance(kTank);
    buildClick(1, kTank, f);
    theJx.orders.processFrame();
    runUntilIdle(f);
    EXPECT_EQ(refusing.asked, std::vector<int32_t>{kTank});
    EXPECT_TRUE(jxtest::playersUnits().empty());
    EXPECT_EQ(f->orders.count, 0);
    // The reservation lowered the allowance by 1 when the message was carried out, so being back
    // at the first value means it was returned once.
    EXPECT_EQ(human->getAllowance(kTank), allowance);
    EXPECT_EQ(human->getPendingObjects(), 0);
    EXPECT_EQ(f->state, GS_WORK);
}

TEST_F(manufacture, StunAndInfectionPauseTheStepWithoutPayingOrMaking) {
    const struct {
        const char* what;
        std::function<void(testFactory*)> pause;
        std::function<void(testFactory*)> resume;
    } cases[] = {
        {"stunned", [](testFactory* b) { b->stunEffect = new objstun(b, 100000); },
         [](testFactory* b) {
             b->stunEffect->end();
             delete b->stunEffect;
             b->stunEffect = nullptr;
         }},
        {"infected", [](testFactory* b) { b->infect(1000); }, [](testFactory* b) { b->cure(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reserveBuilds(f, 1);
        f->orders.process();
        // The update turns the requested state into the current one, so the pause falls in the
        // middle of the manufacture.
        f->update();
        ASSERT_EQ(f->state, GS_MANUFACTURE);
        c.pause(f);
        const float spent = f->timer->spent;
        // The step is called directly and with a full budget. If the spent amount stays the same,
        // it is because of the pause and not for lack of money.
        for (int i = 0; i < 20; ++i) {
            f->owner->workBudget = 1000.0f;
            f->processManufacture();
        }
        EXPECT_EQ(f->timer->spent, spent);
        EXPECT_TRUE(jxtest::playersUnits().empty());
        c.resume(f);
        // Clears the lock bit and keeps the queue's other flags. The cast is needed because the
        // complement is an int.
        f->orders.flags &= uint8_t(~orderList::locked);
        if (f->orders.count == 0) { // the virus emptied the queue: start again
            reserveBuilds(f, 1);
            f->orders.process();
        }
        runUntilIdle(f);
        EXPECT_EQ(jxtest::playersUnits().size(), 1u);
        jxtest::deletePlayersUnits();
    }
}

TEST_F(manufacture, NothingToMakeGoesBackToWork) {
    f->state = GS_MANUFACTURE;
    // A job type of 0 means that there is nothing to make. The step then asks for the work state
    // and leaves the change to a later update.
    f->jobType = 0;
    f->processManufacture();
    EXPECT_EQ(f->pendingState, GS_WORK);
}

TEST_F(manufacture, ANewUnitIsReportedAndJoinsItsOwnersSide) {
    // The log is a local object that stands in for the message log panel, so its entry in the
    // dialog has to be cleared before the test ends.
    inventory log{inventory::layoutRecord()};
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    // The computer's units are this machine's: the log takes only the local player's.
    const int32_t savedLocal = player::localPlayerIndex;
    // The local player is switched to the computer's slot for this test and put back at the end,
    // together with the game type.
    for (int32_t slot = 1; slot < player::kPlayers; ++slot)
        if (cJxGamePlayers::getPlayer(slot) == computer)
            player::localPlayerIndex = slot;
    ASSERT_EQ(getLocalPlayer(), computer);
    auto* manager = new aiResourceManager(computer);
    computer->setResourceManager(manager);
    auto* pool = new nullBattalion(computer);
    computer->setNullBattalion(pool);
    // A battalion that takes every plane offered.
    battalion* wantsPlanes =
        computer->createBattalionAtPosition(AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 0);
    // The battalion asks for bombers and not for tanks, so the bomber in a skirmish can go to it.
    // The same bomber in a campaign is not offered and ends up in the pool.
    wantsPlanes->addUnitCount(kBomber, 5);
    const int32_t savedGameType = gameType;
    const struct {
        const char* what;
        int32_t gameType;
        int type;
        bool counted;
        bool offered;
    } cases[] = {
        {"a tank in a skirmish", 0, kTank, true, false},
        {"a tank in a network game", 2, kTank, true, false},
        {"a tank in a campaign", 1, kTank, false, false},
        {"a plane in a skirmish", 0, kBomber, true, true},
        {"a plane in a campaign", 1, kBomber, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameType = c.gameType;
        computer->setTypeLimit(c.type, 5);
        testFactory* theirs = factory(kPlainType, objpos(40.5f, 0, 40.5f), computer);
        reserveBuilds(theirs, 1, c.type);
        theirs->orders.process();
        // Cleared after the factory is made and before the unit is, so that exactly one new unit
        // can be in the record.
        jxtest::clearJournal();
        // The value is read before the unit is made, because the check goes by the difference: one
        // less in a skirmish or a network game, unchanged in a campaign.
        const int32_t wishesBefore = manager->getUnitValue(c.type);
        runUntilIdle(theirs);
        ASSERT_EQ(jxtest::playersUnits().size(), 1u);
        commandObj* made = onlyMadeUnit();
        // The resource manager counts the unit as built in skirmish and network games.
        EXPECT_EQ(manager->getUnitValue(c.type), wishesBefore - (c.counted ? 1 : 0));
        // A plane is offered to the battalions first; any other unit joins the pool.
        ASSERT_NE(made->battalion, nullptr);
        EXPECT_EQ(made->battalion->owner, c.offered ? wantsPlanes : pool);
        ASSERT_FALSE(log.history().empty());
        EXPECT_EQ(log.history().back().handle, obj_index_list::handleOf(made));
        EXPECT_EQ(log.history().back().text, getString(236));
        jxtest::deletePlayersUnits();
        // A deleted unit must leave the pool as well, or the pool would hold a unit that no longer
        // exists.
        EXPECT_EQ(pool->countOfType(c.type), 0);
        theirs->kill(3);
    }
    gameType = savedGameType;
    player::localPlayerIndex = savedLocal;
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

// ---- stopping ----------------------------------------------------------------------------------

TEST_F(manufacture, StopRefundsWhatWasSpentAndEveryQueuedBuild) {
    // Three builds and a research are queued, both with their counts raised as messages would
    // leave them, so the stop has two kinds of reservation to give back.
    reserveBuilds(f, 3);
    orderPacket research(ORDER_RESEARCH);
    research.value = 178;
    f->orders.add(research, 0);
    human->changeQueuedResearch(178, 1);
    f->orders.process();
    f->update();
    ASSERT_EQ(f->state, GS_MANUFACTURE);
    // A limited budget and a single step pay for part of the unit. The amount is read from the
    // timer and not written down here, so the check does not depend on the price.
    human->workBudget = 100.0f;
    f->processManufacture();
    const float spent = f->timer->spent;
    ASSERT_GT(spent, 0.0f);
    const float credits = human->credits.amount;
    f->repeatBuild = 1;

    // Added as immediate, the stop goes in front of the running build, which is then still in the
    // queue and is refunded with the other two.
    f->orders.add(orderPacket(ORDER_STOP), ORDER_ADD_IMMEDIATE);
    f->orders.process();
    // The money already paid comes back in full, and the timer's own amount is set to zero so that
    // it cannot be refunded again.
    EXPECT_FLOAT_EQ(human->credits.amount, credits + spent);
    EXPECT_EQ(f->timer->spent, 0.0f);
    EXPECT_EQ(f->timer->kind, commandObjTimer::kIdle);
    EXPECT_EQ(f->orders.count, 0);
    EXPECT_EQ(human->getPendingObjects(), 0);
    // All three reservations are returned: the allowance is once more the maximum less the tanks
    // that exist.
    EXPECT_EQ(human->getAllowance(kTank),
              human->getMaxAvailable(kTank) - human->getTypeCount(kTank));
    EXPECT_EQ(human->getQueuedResearch(178), 0);
    EXPECT_EQ(f->repeatBuild, 0);
}

TEST_F(manufacture, StopKeepsAConstructionGoingAndEndsRepairsAndSales) {
    const struct {
        const char* what;
        uint16_t state;
        int timerKind;
        int wantKind;
        uint16_t wantRequest;
    } cases[] = {
        {"under construction", GS_BUILD, commandObjTimer::kIdle, commandObjTimer::kManufacture, 0},
        {"under repair", GS_UNDER_REPAIR, commandObjTimer::kRepair, commandObjTimer::kIdle,
         GS_WORK},
        {"being sold", GS_DESTROYED, commandObjTimer::kSell, commandObjTimer::kIdle, GS_WORK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f->state = c.state;
        // The request is cleared first, so the 0 expected for the construction means that the stop
        // asked for no change of state. A repair and a sale ask for the work state and leave the
        // timer idle.
        f->pendingState = 0;
        f->timer->start(c.timerKind, 0, 0, 0);
        f->orders.add(orderPacket(ORDER_STOP), 0);
        f->orders.process();
        EXPECT_EQ(f->timer->kind, c.wantKind);
        EXPECT_EQ(f->pendingState, c.wantRequest);
    }
}

TEST_F(manufacture, AComputerOwnersQueueIsEmptiedWithoutItsReservations) {
    testFactory* theirs = factory(kPlainType, objpos(40.5f, 0, 40.5f), computer);
    reserveBuilds(theirs, 2);
    theirs->orders.add(orderPacket(ORDER_STOP), ORDER_ADD_IMMEDIATE);
    theirs->orders.process();
    EXPECT_EQ(theirs->orders.count, 0);
    // The two reservations stay counted although the queue is empty. For the human player the same
    // stop brings this count to 0.
    EXPECT_EQ(computer->getPendingObjects(), 2);
}

// ---- sharing a long queue ----------------------------------------------------------------------

TEST_F(manufacture, ALongQueueHandsHalfTheDifferenceToAnotherFactory) {
    const struct {
        int mine, theirs, moved;
    } cases[] = {{9, 4, 2}, {7, 4, 0}, {8, 4, 2}, {12, 0, 6}, {4, 0, 2}, {3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mine) + " and " + std::to_string(c.theirs));
        testFactory* other = factory(kPlainType, objpos(40.5f, 0, 40.5f), human);
        // The builds get the types 1, 2, 3 and so on, so a moved order can be recognised by its
        // number. The other factory's own builds all have type 30.
        for (int i = 0; i < c.mine; ++i)
            queueBuilds(f, 1, 1 + i);
        queueBuilds(other, c.theirs, 30);
        f->orders.add(orderPacket(ORDER_DISTRIBUTE, other->handleRecord.handle),
                      ORDER_ADD_IMMEDIATE);
        f->orders.process();
        // The order to share is itself used up, so it does not appear in the count.
        EXPECT_EQ(f->orders.count, c.mine - c.moved);
        ASSERT_EQ(other->orders.count, c.theirs + c.moved);
        // The last orders, in queue order, behind the other's own.
        const order* o = other->orders.head;
        // Steps over the other factory's own orders to reach the first one that was moved.
        for (int i = 0; i < c.theirs; ++i)
            o = o->next;
        // With 9 builds and 2 moved, the types expected are 1 + 9 - 2 = 8 and then 9, the tail of
        // the queue in its old order.
        for (int i = 0; i < c.moved; ++i, o = o->next)
            EXPECT_EQ(o->packet.value, 1 + c.mine - c.moved + i);
        f->orders.clear();
        other->kill(3);
    }
}

TEST_F(manufacture, OnlyALiveFactoryOfTheSameOwnerTakesOrders) {
    testFactory* theirs = factory(kPlainType, objpos(40.5f, 0, 40.5f), computer);
    // The targets are a factory of another owner, the factory itself and a handle that belongs to
    // nothing. Nine against an empty queue would be enough to share, so it is the target that
    // prevents it.
    for (int32_t target : {theirs->handleRecord.handle, f->handleRecord.handle, 4095}) {
        queueBuilds(f, 9);
        f->orders.add(orderPacket(ORDER_DISTRIBUTE, target), ORDER_ADD_IMMEDIATE);
        f->orders.process();
        // All nine builds are still there and the order to share is gone, so a refused one does
        // not block the queue.
        EXPECT_EQ(f->orders.count, 9);
        EXPECT_EQ(theirs->orders.count, 0);
        f->orders.clear();
    }
}

} // namespace
