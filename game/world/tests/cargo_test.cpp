// The cargo holders with test holders: the room each type takes, capacities from the fire nodes,
// boarding (marks, seats, aggression, selection), the unload one passenger every 16 frames and
// its end, single unloads, removal, the Bug's count-only limit, the region fallback of the
// vehicles, the passengers' attacks, the panel click, arrival, destruction and the saved form.
#include "mission/heroblocks.h"
#include "mission/namedconditions.h"
#include "players/orders.h"
#include "tests/support/sentorders.h"
#include "tests/support/testholders.h"
#include "tests/support/transportmanager.h"
#include "tests/support/worldarchive.h"
#include "world/apath.h"
#include "world/door.h"
#include "world/objindex.h"
#include "world/tests/buildingtestworld.h"

#include "oxnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jxtest::journalOf;
using jxtest::testCargoBuilding;
using jxtest::testCargoVehicle;

// Object type numbers. The same number names a model in writeModel, gives a holder or unit its
// type, and indexes objectInfoTable for the default weapon.
constexpr int kBunker = 46;
constexpr int kTower = 40;
constexpr int kTeleporter = 44;
constexpr int kApc = 15;
constexpr int kTransport = 22;
constexpr int kBug = 23;
constexpr int kRobot = 1;
constexpr int kEnemyTank = 12;

// A robot that can be saved with the world.
class passenger : public jxtest::testSob {
  public:
    using testSob::testSob;
    // serializeBase decides whether the body is to be streamed; when it returns true the call goes
    // to sob::serialize, so a passenger adds no fields of its own to the saved form.
    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            sob::serialize(archive, loading);
    }
};
// Registers the class under a name at static initialisation, before a test runs, so that a reload
// can create passengers from the archive.
poNDynCreate::factory<passenger> passengerFactory("cargoTestPassenger");

class cargo : public jxtest::buildingWorld {
  protected:
    // The models are written before a test makes its holders, because a holder takes its first
    // limit and space from the d_firenode entries of its type's model: three for the bunker, two
    // for the APC, one for the tower. The teleporter, the Bug and the transport get none, so the
    // tests that load them call setCapacity first.
    void SetUp() override {
        buildingWorld::SetUp();
        // The bunker: three fire nodes a row apart and a door leaf; the APC: two seats; a
        // robot's model for the passengers.
        writeModel(kBunker, "bunker.oxs", "bunkerhouse",
                   "group ( node ( name(\"d_firenode01\") parent(\"bunkerhouse\") "
                   "translation(-1,1,0) ) )\n"
                   "group ( node ( name(\"d_firenode02\") parent(\"bunkerhouse\") "
                   "translation(0,1,0) ) )\n"
                   "group ( node ( name(\"d_firenode03\") parent(\"bunkerhouse\") "
                   "translation(1,1,0) ) )\n"
                   "group ( node ( name(\"s_door01\") parent(\"bunkerhouse\") ) )\n"
                   "group ( node ( name(\"bunkerpanel\") parent(\"s_door01\") "
                   "translation(0,0,-3) ) )\n");
        // One node, two units up, so a passenger in the seat (y = 2) can be told from one placed
        // at the holder's own position (y = 0).
        writeModel(kTower, "tower.oxs", "towerhouse",
                   "group ( node ( name(\"d_firenode01\") parent(\"towerhouse\") "
                   "translation(0,2,0) ) )\n");
        writeModel(kTeleporter, "teleporter.oxs", "telehouse", "");
        writeModel(kApc, "apc.oxs", "apcbody",
                   "group ( node ( name(\"d_firenode01\") parent(\"apcbody\") "
                   "translation(0,1,-1) ) )\n"
                   "group ( node ( name(\"d_firenode02\") parent(\"apcbody\") "
                   "translation(0,1,1) ) )\n");
        writeModel(kBug, "bug.oxs", "bugbody", "");
        writeModel(kTransport, "transport.oxs", "transportbody", "");
        writeModel(kRobot, "robot.oxs", "robotbody", "");
        // Taking the sent orders empties their store, so a test that counts orders starts from
        // nothing.
        jxtest::takeSentOrders();
    }
    void TearDown() override {
        jxtest::takeSentOrders();
        buildingWorld::TearDown();
    }

    // An owner of null stands for the human player, here and in the two makers below.
    testCargoBuilding* holder(int type, objpos at, player* owner = nullptr) {
        return new testCargoBuilding(type, at, owner ? owner : human);
    }
    testCargoVehicle* carrier(int type, objpos at, player* owner = nullptr) {
        return new testCargoVehicle(type, at, owner ? owner : human);
    }
    // A passenger with a model and a real combat component; the live-object list owns it.
    passenger* robot(objpos at, player* owner = nullptr, int type = kRobot) {
        auto* u = new passenger(owner ? owner : human, type);
        u->position = at;
        u->setPositionFrom(at);
        // The unit is moved within the object map only when there is a map and the unit already
        // has a cell in it.
        if (theObjectMap && u->mapEntry.cell)
            theObjectMap->move(u);
        u->owner->storeObject(u);
        theObjectHandler->addFirst(u);
        // The default weapon comes from the type's table entry, so a test that calls tuning.weapon
        // for the type sets the reach these passengers fight with.
        auto* c = new ::combat;
        c->attachTo(u);
        c->weaponType = objectInfoTable[type]->getDefaultWeapon();
        for (int32_t& a : u->ammo)
            a = -1;
        return u;
    }
    // Cargo entries, cargo marks, orders and selection lists name a unit by this handle. The value
    // 0 means no unit or no carrier.
    static int h(const commandObj* o) { return o->handleRecord.handle; }
    // Reads the scene node and not the position field, so the seat checks look at where the model
    // really stands.
    static oxCVector3d at(commandObj* o) { return o->getNode()->getPosition(); }
    static bool hidden(commandObj* o) { return o->getNode()->getOption(OX_NODE_HIDDEN); }
};

// ---- capacities and room ---------------------------------------------------------------------------

TEST_F(cargo, EachTypeTakesItsRoomAndOnlyWhatFitsBoards) {
    // Each row gives a type and the room it needs. Type 12 needs 8: with 4 free it is refused and
    // 4 stay free, with 8 free it boards and 0 are left. The rows of 1000 fit neither space, so
    // those types stay outside both times.
    const struct {
        int type;
        int size;
    } cases[] = {{1, 1},  {9, 1},  {11, 4},    {15, 4},    {16, 4},    {12, 8},
                 {13, 8}, {17, 8}, {10, 1000}, {14, 1000}, {20, 1000}, {31, 1000}};
    for (const auto& c : cases) {
        for (const int space : {4, 8}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " into " + std::to_string(space));
            testCargoVehicle* apc = carrier(kApc, objpos(20, 0, 20));
            // A limit of four passengers is never reached by the single unit here, so the result
            // depends on space alone.
            apc->setCapacity(4, int16_t(space));
            jxtest::testSob* u = unit(human, c.type, objpos(10, 0, 10));
            const bool fits = c.size <= space;
            EXPECT_EQ(apc->loadPassenger(h(u), false), fits);
            // A refused unit must cost nothing: the space, the count and the unit's cargo mark all
            // stay as they were.
            EXPECT_EQ(apc->getCargoSpace(), fits ? space - c.size : space);
            EXPECT_EQ(apc->getCargoCount(), fits ? 1 : 0);
            EXPECT_EQ(u->inCargo, fits ? h(apc) : 0);
        }
    }
}

// Follows the two sources of capacity. Fire nodes give one place and one unit of space each, so
// the bunker starts with 3 and 3. A call to setCapacity then replaces both figures, whether or not
// the model has nodes.
TEST_F(cargo, TheFireNodesGiveTheCapacityUntilTheClassSetsItsOwn) {
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    EXPECT_TRUE(bunker->hasFireNodes);
    EXPECT_EQ(bunker->fireNodeCount, 3);
    EXPECT_EQ(bunker->getCargoLimit(), 3);
    EXPECT_EQ(bunker->getCargoSpace(), 3);
    // The initial space stays 0 while the capacity comes from the nodes; setCapacity is what fills
    // it, as the plain holder shows below.
    EXPECT_EQ(bunker->initialSpace, 0);
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    EXPECT_EQ(apc->getCargoLimit(), 2);
    EXPECT_EQ(apc->getCargoSpace(), 2);
    // Without fire nodes and without a class's capacity nobody boards.
    testCargoBuilding* plain = holder(kPlainType, objpos(40, 0, 20));
    EXPECT_FALSE(plain->hasFireNodes);
    EXPECT_EQ(plain->getCargoLimit(), 0);
    EXPECT_FALSE(plain->loadPassenger(h(robot(objpos(40, 0, 15))), false));
    // The class's own values: limit, then initial and free space.
    plain->setCapacity(4, 4000);
    EXPECT_EQ(plain->getCargoLimit(), 4);
    EXPECT_EQ(plain->initialSpace, 4000);
    EXPECT_EQ(plain->getCargoSpace(), 4000);
    EXPECT_TRUE(plain->loadPassenger(h(robot(objpos(40, 0, 15))), false));
    // Full by count: the space left does not matter.
    bunker->setCapacity(1, 10);
    // With limit 1 and space 10 the first robot takes 1 and leaves 9. The second is refused
    // although 9 are free, so both the count and the space must allow a boarding.
    EXPECT_TRUE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
    EXPECT_FALSE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
    EXPECT_EQ(bunker->getCargoSpace(), 9);
}

// A type 12 unit, which takes 8 elsewhere, and a robot both board and the space stays at 1000. The
// third is turned away by the limit of 2. Since boarding takes nothing, removal must return
// nothing, or the space would grow past its start.
TEST_F(cargo, TheBugSpendsNoSpaceSoOnlyItsCountLimitsIt) {
    testCargoVehicle* bug = carrier(kBug, objpos(20, 0, 20));
    bug->setCapacity(2, 1000);
    EXPECT_TRUE(bug->loadPassenger(h(unit(human, 12, objpos(10, 0, 10))), false));
    EXPECT_TRUE(bug->loadPassenger(h(robot(objpos(10, 0, 12))), false));
    EXPECT_EQ(bug->getCargoSpace(), 1000);
    EXPECT_FALSE(bug->loadPassenger(h(robot(objpos(10, 0, 14))), false));
    // Leaving gives nothing back either.
    bug->removeCargo(bug->getCargoHandle(0));
    EXPECT_EQ(bug->getCargoCount(), 1);
    EXPECT_EQ(bug->getCargoSpace(), 1000);
}

// The building looks at the owner: it refuses the computer's robot when the human owns it, but
// takes the same robot when it is neutral. The vehicle takes that robot although the owners
// differ. Both refuse the tank and a null unit.
TEST_F(cargo, WhoMayBoard) {
    testCargoBuilding* own = holder(kBunker, objpos(20, 0, 20), human);
    testCargoBuilding* neutralOwned = holder(kBunker, objpos(30, 0, 20), neutral);
    testCargoVehicle* apc = carrier(kApc, objpos(40, 0, 20), human);
    passenger* mine = robot(objpos(10, 0, 10), human);
    passenger* theirs = robot(objpos(10, 0, 12), computer);
    jxtest::testSob* tank = unit(human, kTank, objpos(10, 0, 14));
    EXPECT_TRUE(own->canCarry(mine));
    EXPECT_FALSE(own->canCarry(theirs));
    EXPECT_FALSE(own->canCarry(tank));
    EXPECT_FALSE(own->canCarry(nullptr));
    EXPECT_TRUE(neutralOwned->canCarry(theirs));
    EXPECT_TRUE(apc->canCarry(theirs));
    EXPECT_FALSE(apc->canCarry(tank));
    EXPECT_FALSE(apc->canCarry(nullptr));
    EXPECT_TRUE(own->isCarrier());
    EXPECT_TRUE(apc->isCarrier());
}

// ---- boarding ----------------------------------------------------------------------------------------

TEST_F(cargo, ABoardingRobotIsMarkedHiddenSeatedAndOutOfTheSelection) {
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    passenger* r = robot(objpos(20, 0, 16));
    r->selection.flags |= jxselect::kSelected;
    commandObj::selectionList.add(uint32_t(h(r)));
    // The handle goes in twice on purpose. Boarding has to take out both copies, since find would
    // still return an index if one were left.
    commandObj::selectionList.add(uint32_t(h(r)));
    commandObj::pendingSelectionList.add(uint32_t(h(r)));
    commandObj::controlGroups[3].add(uint32_t(h(r)));
    // Starting from 0 means that the bits seen after boarding were set by the boarding itself.
    r->combat->aggression = 0;
    ASSERT_TRUE(bunker->loadPassenger(h(r), true));
    EXPECT_EQ(r->inCargo, h(bunker));
    EXPECT_EQ(r->carrierHandle, h(bunker));
    EXPECT_TRUE(hidden(r));
    EXPECT_FALSE(r->getNode()->getOption(OX_NODE_ON_GROUND));
    // The bunker stands at x = 20 and its first node is at -1, which gives 19. The node's height
    // of 1 gives the y below.
    EXPECT_EQ(at(r).x, 19.0f); // fire node 0
    EXPECT_EQ(at(r).y, 1.0f);
    EXPECT_EQ(r->combat->aggression, AGGRESSION_AUTO_TARGET | AGGRESSION_STAND_GROUND);
    EXPECT_EQ(r->selection.flags & jxselect::kSelected, 0);
    EXPECT_EQ(commandObj::selectionList.find(uint32_t(h(r))), -1);
    EXPECT_EQ(commandObj::pendingSelectionList.find(uint32_t(h(r))), -1);
    EXPECT_EQ(commandObj::controlGroups[3].find(uint32_t(h(r))), -1);
    EXPECT_EQ(bunker->getCargoSpace(), 2);
    EXPECT_EQ(bunker->getCargoHandle(0), h(r));
    EXPECT_EQ(bunker->getCargo(0), r);
    // A seat with nobody in it reads as handle 0 and a null pointer, and an index below zero is
    // answered with null as well, so callers may probe past the ends.
    EXPECT_EQ(bunker->getCargoHandle(1), 0);
    EXPECT_EQ(bunker->getCargo(1), nullptr);
    EXPECT_EQ(bunker->getCargo(-1), nullptr);
    // The next one takes the next seat.
    passenger* second = robot(objpos(20, 0, 16));
    ASSERT_TRUE(bunker->loadPassenger(h(second), false));
    // The second node has offset 0, so this passenger stands at 20: seats are filled in boarding
    // order.
    EXPECT_EQ(at(second).x, 20.0f);
}

// Boarding rewrites two aggression bits according to the holder's type. Stand-ground is set in the
// four cases; auto-target is kept for the bunker and the APC and cleared for the teleporter and
// the transport helicopter. The guard bit passes through untouched.
TEST_F(cargo, TheAggressionABoardingUnitGetsDependsOnTheHolder) {
    const struct {
        const char* what;
        int type;
        bool vehicle;
        uint16_t aggression;
    } cases[] = {
        {"a bunker", kBunker, false, AGGRESSION_AUTO_TARGET | AGGRESSION_STAND_GROUND},
        {"a teleporter", kTeleporter, false, AGGRESSION_STAND_GROUND},
        {"an APC", kApc, true, AGGRESSION_AUTO_TARGET | AGGRESSION_STAND_GROUND},
        {"a transport helicopter", kTransport, true, AGGRESSION_STAND_GROUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        passenger* r = robot(objpos(10, 0, 10));
        // Auto-target is set beforehand so that the teleporter and helicopter rows prove it is
        // cleared, and guard is set so that its survival can be seen.
        r->combat->aggression = AGGRESSION_AUTO_TARGET | AGGRESSION_GUARD;
        if (c.vehicle) {
            testCargoVehicle* v = carrier(c.type, objpos(30, 0, 30));
            // The transport's model has no fire nodes, so without this call its limit would be 0
            // and the boarding would be refused.
            v->setCapacity(2, 2);
            ASSERT_TRUE(v->loadPassenger(h(r), false));
        } else {
            testCargoBuilding* b = holder(c.type, objpos(30, 0, 30));
            b->setCapacity(2, 2);
            ASSERT_TRUE(b->loadPassenger(h(r), false));
        }
        EXPECT_EQ(r->combat->aggression, uint16_t(c.aggression | AGGRESSION_GUARD));
    }
}

TEST_F(cargo, PassengersBeyondTheFireNodesSitAtTheHoldersPosition) {
    testCargoBuilding* tower = holder(kTower, objpos(20, 0, 20));
    // Room for three passengers over a single node, so the second one aboard has no seat of its
    // own.
    tower->setCapacity(3, 3);
    passenger* a = robot(objpos(10, 0, 10));
    passenger* b = robot(objpos(10, 0, 10));
    ASSERT_TRUE(tower->loadPassenger(h(a), false));
    ASSERT_TRUE(tower->loadPassenger(h(b), false));
    EXPECT_EQ(at(a).y, 2.0f);
    EXPECT_EQ(at(b).x, 20.0f);
    EXPECT_EQ(at(b).y, 0.0f);
    EXPECT_EQ(at(b).z, 20.0f);
    // The vehicle's ride: its two seats, then its own position.
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 30));
    apc->setCapacity(3, 3);
    passenger* riders[3] = {robot(objpos(10, 0, 10)), robot(objpos(10, 0, 10)),
                            robot(objpos(10, 0, 10))};
    for (passenger* r : riders)
        ASSERT_TRUE(apc->loadPassenger(h(r), false));
    // The node and the position field are moved together, so the seated riders and the one without
    // a seat are both checked against the new place.
    apc->getNode()->setTranslation(oxCVector3d(34, 0, 30), OX_TRANSFORM_SET);
    apc->position = objpos(34, 0, 30);
    apc->updatePassengerPositions();
    // The nodes lie at z -1 and +1 from the vehicle at z = 30, so the riders sit at 29 and 31. The
    // third has no node and takes the vehicle's own x = 34 and z = 30.
    EXPECT_EQ(at(riders[0]).z, 29.0f);
    EXPECT_EQ(at(riders[1]).z, 31.0f);
    EXPECT_EQ(at(riders[0]).x, 34.0f);
    EXPECT_EQ(at(riders[2]).x, 34.0f);
    EXPECT_EQ(at(riders[2]).z, 30.0f);
    // Without fire nodes every passenger rides at the vehicle's position.
    testCargoVehicle* bug = carrier(kBug, objpos(40, 0, 40));
    bug->setCapacity(2, 1000);
    passenger* r = robot(objpos(10, 0, 10));
    ASSERT_TRUE(bug->loadPassenger(h(r), false));
    bug->updatePassengerPositions();
    EXPECT_EQ(at(r).x, 40.0f);
    EXPECT_EQ(at(r).z, 40.0f);
}

// ---- unloading -------------------------------------------------------------------------------------

TEST_F(cargo, ThreePassengersLeaveOnFrames1_17And33ThenTheBuildingWorksAgain) {
    // The unload runs through the normal path: the order is queued, process puts the building into
    // unloading, and each update is one frame. The first passenger leaves in the first frame, the
    // others after a countdown of 16 frames each.
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    bunker->update();
    passenger* riders[3] = {robot(objpos(20, 0, 15)), robot(objpos(20, 0, 15)),
                            robot(objpos(20, 0, 15))};
    for (passenger* r : riders)
        ASSERT_TRUE(bunker->loadPassenger(h(r), false));
    ASSERT_NE(bunker->doors, nullptr);
    // The doors are shut first, so finding them open at the end shows that the release opened
    // them.
    bunker->doors->close(bunker);
    bunker->orders.add(orderPacket(ORDER_UNLOAD), 0);
    bunker->orders.process();
    EXPECT_TRUE(bunker->unloading);
    std::vector<int> left;
    int worksAgain = 0;
    // Stops at the first frame that asks for GS_WORK; the bound of 40 ends the loop if that never
    // comes, and the check on worksAgain then fails with 0.
    for (int frame = 1; frame <= 40 && worksAgain == 0; ++frame) {
        const int before = bunker->getCargoCount();
        bunker->update();
        if (bunker->getCargoCount() < before)
            left.push_back(frame);
        if (bunker->pendingState == GS_WORK)
            worksAgain = frame;
    }
    // 1, then 1 + 16 = 17, then 17 + 16 = 33.
    EXPECT_EQ(left, (std::vector<int>{1, 17, 33}));
    // The building does not finish in the frame that lets the last passenger go. The next update
    // finds it empty, drops the order, clears the unloading flag and asks for GS_WORK.
    EXPECT_EQ(worksAgain, 34);
    EXPECT_FALSE(bunker->unloading);
    EXPECT_EQ(bunker->orders.head, nullptr);
    EXPECT_EQ(bunker->getCargoSpace(), 3);
    // Each left shown and unmarked, on its way out of the door, the doors opened for 2 s.
    for (passenger* r : riders) {
        EXPECT_FALSE(hidden(r));
        EXPECT_TRUE(r->getNode()->getOption(OX_NODE_ON_GROUND));
        EXPECT_EQ(r->inCargo, 0);
        EXPECT_EQ(r->carrierHandle, 0);
        // setState only records the wanted state, so right after a release the new state is read
        // from pendingState.
        EXPECT_EQ(r->pendingState, GS_WAIT_FOR_PATH);
        EXPECT_TRUE(r->enteringBuilding);
        ASSERT_NE(r->path, nullptr);
    }
    EXPECT_TRUE(bunker->doors->isOpen());
    EXPECT_EQ(bunker->doorCloseTime, gameClock.getTime() + 2000);
}

// The building is already in its unload state when it is stunned or infected. It must hold its
// passenger and keep that state, neither releasing anyone nor going back to work.
TEST_F(cargo, AStunnedOrInfectedBuildingLetsNobodyOut) {
    for (const bool stunned : {true, false}) {
        SCOPED_TRACE(stunned ? "stunned" : "infected");
        testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
        ASSERT_TRUE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
        bunker->setState(GS_UNLOAD, __FILE__, __LINE__);
        if (stunned)
            bunker->stun(5000);
        else
            bunker->infect(30);
        // Twenty frames are more than one release interval of 16. A working building would have
        // let its passenger out in the first of them.
        for (int frame = 0; frame < 20; ++frame)
            bunker->update();
        EXPECT_EQ(bunker->getCargoCount(), 1);
        EXPECT_EQ(bunker->state, GS_UNLOAD);
    }
}

// For a teleporter releaseCargo moves the passenger itself to the far end and gives it a move
// order there, where the bunker's passengers start from the door with a path.
TEST_F(cargo, ATeleportSendsThePassengerToTheOrdersPosition) {
    testCargoBuilding* teleporter = holder(kTeleporter, objpos(20, 0, 20));
    teleporter->setCapacity(4, 4000);
    passenger* r = robot(objpos(20, 0, 15));
    ASSERT_TRUE(teleporter->loadPassenger(h(r), false));
    orderPacket unload(ORDER_UNLOAD);
    unload.setPositionAt(0, objpos(50, 0, 50));
    // The order must be queued before the release, because the destination is taken from the
    // position it carries.
    teleporter->orders.add(unload, 0);
    EXPECT_EQ(teleporter->releaseCargo(true), r);
    EXPECT_EQ(teleporter->getCargoCount(), 0);
    // The robot took 1 of the 4000 and its leaving put it back.
    EXPECT_EQ(teleporter->getCargoSpace(), 4000);
    ASSERT_NE(r->orders.head, nullptr);
    EXPECT_EQ(r->orders.head->packet.type, ORDER_MOVE);
    const objpos to = r->orders.head->packet.getPosition();
    // The distance is squared, so 9 allows up to 3 units between the chosen spot and the ordered
    // position. The next check holds the model to the same reach, so the passenger is there
    // already and does not have to walk.
    EXPECT_LE(to.distanceSquaredXZ(objpos(50, 0, 50)), 9.0f);
    EXPECT_LE(objpos(at(r).x, 0, at(r).z).distanceSquaredXZ(objpos(50, 0, 50)), 9.0f);
    EXPECT_EQ(r->carrierHandle, 0);
    EXPECT_EQ(r->inCargo, 0);
}

// The vehicle's unload begins when its drive ends: onPathEnd sees the unload order at the head and
// asks for GS_UNLOAD, and the updates after that release the riders at the building's pace. When
// it is empty, the vehicle asks for GS_STAND, where a building asks for GS_WORK.
TEST_F(cargo, AVehicleUnloadsAtTheEndOfItsDriveAndStandsWhenEmpty) {
    testCargoVehicle* apc = carrier(kApc, objpos(20, 0, 20));
    // Puts the hatch at z = 20 - 3 = 17, the point that the riders' path ends are measured against
    // below.
    apc->exitOffset = objpos(0, 0, -3);
    passenger* riders[2] = {robot(objpos(20, 0, 15)), robot(objpos(20, 0, 15))};
    for (passenger* r : riders)
        ASSERT_TRUE(apc->loadPassenger(h(r), false));
    orderPacket unload(ORDER_UNLOAD);
    unload.setPositionAt(0, objpos(30, 0, 30));
    apc->orders.add(unload, 0);
    // Set by hand, since this test calls onPathEnd directly and never processes the order.
    apc->unloading = true;
    jxtest::clearJournal();
    // A hero's alight waits for the vehicle's path end.
    eaCHeroAlightBlock alight;
    alight.hero = h(apc);
    alight.next = heroAlightBlockList;
    heroAlightBlockList = &alight;
    // The return of true goes with the unload order being taken up here; no rider has left yet at
    // this point.
    EXPECT_TRUE(apc->onPathEnd());
    EXPECT_EQ(apc->pendingState, GS_UNLOAD);
    EXPECT_TRUE(alight.isFinished());
    std::vector<int> left;
    int stands = 0;
    for (int frame = 1; frame <= 30 && stands == 0; ++frame) {
        const int before = apc->getCargoCount();
        apc->update();
        if (apc->getCargoCount() < before)
            left.push_back(frame);
        if (apc->pendingState == GS_STAND)
            stands = frame;
    }
    EXPECT_EQ(left, (std::vector<int>{1, 17}));
    // The last rider leaves in frame 17, and the update after it finds the vehicle empty.
    EXPECT_EQ(stands, 18);
    EXPECT_FALSE(apc->unloading);
    EXPECT_EQ(apc->orders.head, nullptr);
    EXPECT_EQ(apc->getCargoSpace(), 2);
    for (passenger* r : riders) {
        EXPECT_EQ(r->inCargo, 0);
        EXPECT_EQ(r->carrierHandle, 0);
        ASSERT_NE(r->path, nullptr);
        // Out of the hatch behind the vehicle.
        EXPECT_LE(r->path->endPosition.distanceSquaredXZ(objpos(20, 0, 17)), 1.0f);
    }
    // Any other order at the end of a drive is the unit's ordinary arrival.
    apc->orders.add(orderPacket(ORDER_MOVE), 0);
    // With a move order at the head the same call must not start an unload.
    apc->onPathEnd();
    EXPECT_NE(apc->pendingState, GS_UNLOAD);
}

// Compares the region under the vehicle with the one under its hatch. When they match, the
// passenger is sent from the hatch; when they differ, it is let out around the vehicle, where it
// can still reach the ground the vehicle stands on.
TEST_F(cargo, AVehicleWhoseExitLiesInAnotherRegionLetsItsPassengersOutAroundItself) {
    for (const bool otherRegion : {false, true}) {
        SCOPED_TRACE(otherRegion ? "another region" : "the same region");
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        // The vehicle at (20, 20) in region 1, its hatch at (20, 14) in region 2 or 1.
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
                attributeMap::zoneGrid[x * attributeMap::kGridSide + z] =
                    otherRegion && z < 17 ? 2 : 1;
        testCargoVehicle* apc = carrier(kApc, objpos(20.5f, 0, 20.5f));
        apc->exitOffset = objpos(0, 0, -6);
        passenger* r = robot(objpos(20, 0, 15));
        ASSERT_TRUE(apc->loadPassenger(h(r), false));
        apc->unloadSingle(h(r));
        ASSERT_NE(r->path, nullptr);
        const objpos end = r->path->endPosition;
        // The free spot lies within reach of the target the region picked, 6 from the other.
        const objpos target = otherRegion ? objpos(20.5f, 0, 20.5f) : objpos(20.5f, 0, 14.5f);
        // Squared again, so the path must end within 2 units of the target. The two candidate
        // targets are 6 apart, so an end near one cannot pass for the other.
        EXPECT_LE(end.distanceSquaredXZ(target), 4.0f);
    }
    // The grid is static and outlives the test, so it is cleared again for the tests that follow.
    std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
}

TEST_F(cargo, ASingleUnloadLetsOnlyAPassengerOutAndAtOnce) {
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    passenger* riders[3] = {robot(objpos(20, 0, 15)), robot(objpos(20, 0, 15)),
                            robot(objpos(20, 0, 15))};
    for (passenger* r : riders)
        ASSERT_TRUE(bunker->loadPassenger(h(r), false));
    // A countdown that is still running would hold back the ordinary unload. The single unload
    // must go ahead in spite of it.
    bunker->releaseCountdown = 10;
    bunker->unloadSingle(h(riders[1]));
    EXPECT_EQ(bunker->getCargoCount(), 2);
    // The entry in the middle is taken out and the list closes up, so the third rider moves from
    // index 2 to index 1.
    EXPECT_EQ(bunker->getCargoHandle(0), h(riders[0]));
    EXPECT_EQ(bunker->getCargoHandle(1), h(riders[2]));
    // Three robots used up the 3 places, and one leaving frees 1.
    EXPECT_EQ(bunker->getCargoSpace(), 1);
    EXPECT_EQ(riders[1]->inCargo, 0);
    EXPECT_FALSE(hidden(riders[1]));
    EXPECT_EQ(riders[1]->pendingState, GS_WAIT_FOR_PATH);
    // A unit that is not aboard (an order from the network naming another) stays where it is.
    passenger* outsider = robot(objpos(30, 0, 30));
    testCargoBuilding* other = holder(kBunker, objpos(40, 0, 40));
    ASSERT_TRUE(other->loadPassenger(h(outsider), false));
    // The outsider really is a passenger, but of another bunker. This one must not release it, and
    // must not gain space for it; the next call does the same with a handle that none of these
    // units has.
    bunker->unloadSingle(h(outsider));
    bunker->unloadSingle(4095);
    EXPECT_EQ(bunker->getCargoCount(), 2);
    EXPECT_EQ(bunker->getCargoSpace(), 1);
    EXPECT_EQ(outsider->inCargo, h(other));
    EXPECT_TRUE(hidden(outsider));
    // The building's order: the same, then dropped.
    bunker->orders.add(orderPacket(ORDER_UNLOAD_SINGLE, h(riders[2])), 0);
    // The order is carried out within process, without waiting for an update, and is then taken
    // from the queue.
    bunker->orders.process();
    EXPECT_EQ(bunker->getCargoCount(), 1);
    EXPECT_EQ(bunker->orders.head, nullptr);
    // The vehicle: the passenger leaves and its entry goes with its space.
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    passenger* rider = robot(objpos(30, 0, 15));
    ASSERT_TRUE(apc->loadPassenger(h(rider), false));
    apc->unloadSingle(h(rider));
    EXPECT_EQ(apc->getCargoCount(), 0);
    EXPECT_EQ(apc->getCargoSpace(), 2);
    EXPECT_EQ(rider->inCargo, 0);
    EXPECT_EQ(rider->carrierHandle, 0);
    EXPECT_FALSE(hidden(rider));
}

// A unit on its way to board names the APC only in its carrier handle; a unit inside that took up
// its wait order has carrier handle 0 and only its cargo mark names the APC. The readers that
// ask "aboard" follow the cargo mark.
TEST_F(cargo, AUnitWalkingToTheApcIsNotAboardOneInsideIsAfterItsWaitOrder) {
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    // Puts a unit in the middle of boarding. The wait order is queued first, then the board order
    // interrupts it and goes to the front, so the wait is what remains once the unit is aboard.
    // executeOrder starts the board order and sets the carrier handle.
    auto rider = [&](objpos at) {
        passenger* u = robot(at);
        u->orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR), 0);
        u->orders.add(orderPacket(ORDER_BOARD, h(apc)), ORDER_ADD_INTERRUPT);
        u->executeOrder();
        return u;
    };
    passenger* walker = rider(objpos(20, 0, 10));
    // Starting at the entry point lets tryBoard succeed at once, while the walker starts well away
    // and stays outside.
    passenger* inside = rider(apc->getEntryPoint());
    ASSERT_TRUE(inside->tryBoard());
    ASSERT_EQ(inside->orders.head->packet.type, ORDER_AWAIT_ALL_CLEAR);
    // Taking up the wait order resets the carrier handle to 0 but leaves the cargo mark, which
    // gives the state this test is about.
    inside->executeOrder();
    // These conditions must hold for the checks below to mean anything: the two units have
    // opposite marks, so a reader that looks at the wrong one gives the wrong answer for both.
    ASSERT_EQ(walker->carrierHandle, h(apc));
    ASSERT_EQ(walker->inCargo, 0);
    ASSERT_EQ(inside->carrierHandle, 0);
    ASSERT_EQ(inside->inCargo, h(apc));
    ASSERT_EQ(apc->getCargoCount(), 1);

    eaCNotAboard* notAboard;
    eaCAboard* aboard;
    {
        // The scope object lasts only for these braces, so just the two conditions are made under
        // it.
        poNDynCreate::dynScope archiveMakes;
        notAboard = new eaCNotAboard;
        aboard = new eaCAboard;
    }
    const struct {
        passenger* unit;
        bool in;
    } cases[] = {{walker, false}, {inside, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in ? "inside" : "walking to it");
        // For the walker the answer is the unit itself, because a carrier handle alone does not
        // make it cargo.
        EXPECT_EQ(commandObj::findOutermostCarrier(c.unit),
                  c.in ? static_cast<commandObj*>(apc) : c.unit);
        aboard->unit = notAboard->unit = uint32_t(h(c.unit));
        aboard->carrier = notAboard->carrier = uint32_t(h(apc));
        EXPECT_EQ(aboard->test(1), c.in);
        EXPECT_EQ(notAboard->test(1), !c.in);
        eaCHeroBoardBlock boarded;
        boarded.hero = h(c.unit);
        boarded.carrier = h(apc);
        // The board block is done when the unit is inside, not when it has merely been told to
        // board.
        EXPECT_EQ(boarded.isFinished(), c.in);
        // At a path's end the alight stays open only for the unit still inside.
        eaCHeroAlightBlock alight;
        alight.hero = h(c.unit);
        alight.carrier = h(apc);
        alight.next = heroAlightBlockList;
        heroAlightBlockList = &alight;
        c.unit->notifyHeroAlightBlocks();
        EXPECT_EQ(alight.isFinished(), !c.in);
    }
    delete notAboard;
    delete aboard;
    // The passenger destroyed inside leaves the APC's cargo and gives its room back.
    const int space = apc->getCargoSpace();
    // The rider's carrier handle is 0 by now, so its removal from the APC has to be found through
    // the cargo mark.
    theObjectHandler->deleteObject(inside);
    EXPECT_EQ(apc->getCargoCount(), 0);
    EXPECT_GT(apc->getCargoSpace(), space);
}

// Both holder kinds give space back only when the handle was among their entries. They differ in
// the unit's marks: the building clears them on removal, while the vehicle leaves them to its
// caller.
TEST_F(cargo, RemovalGivesSpaceBackOnlyForAnEntryThatWasAboard) {
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    passenger* r = robot(objpos(20, 0, 15));
    ASSERT_TRUE(bunker->loadPassenger(h(r), false));
    passenger* outsider = robot(objpos(30, 0, 30));
    bunker->removeCargo(h(outsider));
    EXPECT_EQ(bunker->getCargoSpace(), 2);
    EXPECT_EQ(bunker->getCargoCount(), 1);
    bunker->removeCargo(h(r));
    EXPECT_EQ(bunker->getCargoSpace(), 3);
    EXPECT_EQ(bunker->getCargoCount(), 0);
    EXPECT_EQ(r->inCargo, 0);
    EXPECT_EQ(r->carrierHandle, 0);
    // A second removal of the same unit finds no entry. If it were counted again, the space would
    // rise to 4 in a bunker of 3.
    bunker->removeCargo(h(r));
    EXPECT_EQ(bunker->getCargoSpace(), 3);
    // The vehicle takes off the first entry and leaves the unit's marks alone.
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    passenger* rider = robot(objpos(30, 0, 15));
    ASSERT_TRUE(apc->loadPassenger(h(rider), false));
    apc->removeCargo(h(outsider));
    EXPECT_EQ(apc->getCargoSpace(), 1);
    apc->removeCargo(h(rider));
    EXPECT_EQ(apc->getCargoSpace(), 2);
    EXPECT_EQ(apc->getCargoCount(), 0);
    // Still marked as aboard although its entry is gone. Code that removes a living passenger from
    // a vehicle must clear the marks itself, as the single unload is seen to do in the test above.
    EXPECT_EQ(rider->inCargo, h(apc));
    // A passenger that dies leaves its holder with its room.
    passenger* doomed = robot(objpos(20, 0, 15));
    ASSERT_TRUE(bunker->loadPassenger(h(doomed), false));
    EXPECT_EQ(bunker->getCargoSpace(), 2);
    // Death alone has to free the place; nobody calls removeCargo here.
    doomed->die(0);
    EXPECT_EQ(bunker->getCargoCount(), 0);
    EXPECT_EQ(bunker->getCargoSpace(), 3);
}

// ---- the passengers fight ----------------------------------------------------------------------------

TEST_F(cargo, TheBunkersPassengersTakeTheTargetTheyCanReach) {
    // Seats at x = 19 and 20, the enemy at 25: only the second is within 5.5.
    tuning.weapon(kRobot, 0.0f, 5.5f, UNIT_TYPE(0xFF));
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    // Boarding order decides the seats: the first robot gets x = 19, which is 6 from the enemy,
    // and the second gets x = 20, which is 5 away. With a reach of 5.5 only the second can hit.
    passenger* far = robot(objpos(20, 0, 15));
    passenger* near = robot(objpos(20, 0, 15));
    ASSERT_TRUE(bunker->loadPassenger(h(far), false));
    ASSERT_TRUE(bunker->loadPassenger(h(near), false));
    jxtest::testSob* enemy = unit(computer, kEnemyTank, objpos(25, 0, 20));
    enemy->centre = enemy->position;
    enemy->perPlayer[human->getPlayerNumber()] = 2;
    bunker->orders.add(orderPacket(ORDER_ATTACK_NME, h(enemy)), 0);
    // Processing the order only asks for GS_ATTACK. The targets are handed to the passengers in
    // the update that follows.
    bunker->orders.process();
    EXPECT_EQ(bunker->pendingState, GS_ATTACK);
    bunker->update();
    EXPECT_EQ(near->combat->getTargetHandle(), h(enemy));
    EXPECT_EQ(near->combat->getOrderedTargetHandle(), h(enemy));
    // A passenger out of reach is left without a target, so the holder tests each one separately.
    EXPECT_EQ(far->combat->getTargetHandle(), 0);
    // Through its passengers the bunker can attack what one of them reaches.
    EXPECT_TRUE(bunker->canPassengersHit(enemy));
    OBJ_TYPE none = 0;
    EXPECT_TRUE(canAttack(bunker, enemy, &none, nullptr, nullptr));
    // At x = 45 the enemy is 25 or more from both seats, far beyond 5.5. Position and centre are
    // changed together, as at the start of the test.
    enemy->position = enemy->centre = objpos(45, 0, 20);
    EXPECT_FALSE(bunker->canPassengersHit(enemy));
    // A new order first stops every passenger's attack.
    bunker->orders.nextOrder(0);
    bunker->orders.add(orderPacket(ORDER_STOP_ATTACK), 0);
    bunker->orders.process();
    EXPECT_EQ(near->combat->getTargetHandle(), 0);
    // A target gone: the order goes and the bunker works; no order at all: the same.
    bunker->orders.add(orderPacket(ORDER_ATTACK_NME, 4095), 0);
    // The state is set directly, so the attack update itself meets the order whose target handle
    // names no unit.
    bunker->setState(GS_ATTACK, __FILE__, __LINE__);
    bunker->update();
    EXPECT_EQ(bunker->orders.head, nullptr);
    EXPECT_EQ(bunker->pendingState, GS_WORK);
    // Lets the wanted GS_WORK take effect before the attack state is set again, this time with an
    // empty queue.
    bunker->update();
    bunker->setState(GS_ATTACK, __FILE__, __LINE__);
    bunker->update();
    EXPECT_EQ(bunker->pendingState, GS_WORK);
    // An empty holder reaches nothing.
    EXPECT_FALSE(holder(kTower, objpos(40, 0, 40))->canPassengersHit(enemy));
}

// The APC's own attack test relies on its passenger: the robot at x = 20 reaches 10 and the enemy
// stands 5 away. The last check uses an object of the same type number that is no cargo holder,
// and it must come out as unable to attack.
TEST_F(cargo, TheAPCAsksItsPassengersAndStopsTheirAttacksFirst) {
    tuning.weapon(kRobot, 0.0f, 10.0f, UNIT_TYPE(0xFF));
    testCargoVehicle* apc = carrier(kApc, objpos(20, 0, 20));
    passenger* r = robot(objpos(20, 0, 15));
    ASSERT_TRUE(apc->loadPassenger(h(r), false));
    jxtest::testSob* enemy = unit(computer, kEnemyTank, objpos(25, 0, 20));
    enemy->centre = enemy->position;
    enemy->perPlayer[human->getPlayerNumber()] = 2;
    OBJ_TYPE none = 0;
    EXPECT_TRUE(canAttack(apc, enemy, &none, nullptr, nullptr));
    EXPECT_TRUE(apc->canPassengersHit(enemy));
    // The target is given straight to the passenger, so there is an attack for the stop order to
    // end.
    r->combat->setBothTargets(enemy);
    apc->orders.add(orderPacket(ORDER_STOP), 0);
    apc->orders.process();
    EXPECT_EQ(r->combat->getTargetHandle(), 0);
    // A plain unit of a carrier's type holds nobody.
    EXPECT_FALSE(canAttack(unit(human, kApc, objpos(30, 0, 30)), enemy, &none, nullptr, nullptr));
}

// ---- the panel, the computer's transports and the end ------------------------------------------------

TEST_F(cargo, APassengersIconSendsItsUnloadUnlessTheHolderIsUnloading) {
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    passenger* r = robot(objpos(20, 0, 15));
    ASSERT_TRUE(bunker->loadPassenger(h(r), false));
    // The robot is aboard the bunker only, yet the APC's panel sends the order for it too. The
    // panel does not check who is inside; that is left to unloadSingle, which ignores a unit that
    // is not aboard.
    for (commandObj* holderObject :
         {static_cast<commandObj*>(bunker), static_cast<commandObj*>(apc)}) {
        jxtest::takeSentOrders();
        holderObject->update();
        holderObject->panelOrder(2, 0, h(r), false, 0);
        std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
        ASSERT_EQ(sent.size(), 1u);
        // Three 32-bit fields follow one another in the sent bytes: the order type at 35, the
        // holder that is to act at 39 and the passenger at 43. A change to the packet's layout has
        // to be followed here.
        EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 35), ORDER_UNLOAD_SINGLE);
        EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 39), h(holderObject));
        EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 43), h(r));
        // setState records only the wanted state, so the current one is written as well; the panel
        // then sees an unload in progress whichever of the two it reads.
        holderObject->setState(GS_UNLOAD, __FILE__, __LINE__);
        holderObject->state = GS_UNLOAD;
        holderObject->panelOrder(2, 0, h(r), false, 0);
        EXPECT_TRUE(jxtest::takeSentOrders().empty());
    }
}

TEST_F(cargo, AComputersTransportWaitingForTheAllClearTellsItsManager) {
    testCargoVehicle* transport = carrier(kTransport, objpos(20, 0, 20), computer);
    aiTransportManager* manager = jxtest::giveTransport(computer);
    for (const int word : {1, 2}) {
        // Empty at the drop-off with a rider left behind: told, the manager counts the trip done
        // and detaches the vehicle for another.
        aiTransportManager::request& r =
            jxtest::openRequest(manager, {0x7fff0001u}, 1, 2, uint32_t(h(transport)), true);
        // The second pass uses the same vehicle, so the order of the first must go before the new
        // one can be at the head.
        transport->orders.clear();
        transport->orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, word), 0);
        transport->setState(GS_AWAIT_ALL_CLEAR, __FILE__, __LINE__);
        transport->update();
        // Only word 2 reaches the manager as a finished trip: one trip is counted and the vehicle
        // is detached. With word 1 the request stays as it was opened, at 0 trips and still
        // attached.
        EXPECT_EQ(r.tripsCompleted, word == 2 ? 1 : 0) << word;
        EXPECT_EQ(r.vehicleAttached, word != 2) << word;
    }
    computer->getBoltOns()->removeBoltOn(aiBoltOnManager::kTransport);
}

// Deleting a holder works in two steps. The passengers are killed and shown at once but stay in
// the object list, and the list's next update removes them. That delay keeps the pointers to them
// valid for the checks in between.
TEST_F(cargo, ADestroyedHolderKillsItsPassengers) {
    aiTransportManager* manager = jxtest::giveTransport(human);
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    passenger* inBunker = robot(objpos(20, 0, 15));
    passenger* inApc = robot(objpos(30, 0, 15));
    ASSERT_TRUE(bunker->loadPassenger(h(inBunker), false));
    ASSERT_TRUE(apc->loadPassenger(h(inApc), false));
    const int apcHandle = h(apc);
    // A rider waiting outside for the APC.
    passenger* waiting = robot(objpos(34, 0, 15));
    aiTransportManager::request& ride =
        jxtest::openRequest(manager, {uint32_t(h(waiting))}, 1, 2, uint32_t(apcHandle));
    jxtest::clearJournal();
    EXPECT_FALSE(theObjectHandler->deleteObject(bunker));
    EXPECT_FALSE(theObjectHandler->deleteObject(apc));
    for (passenger* r : {inBunker, inApc}) {
        EXPECT_NE(r->flags & game_object::kDeadFlag, 0u);
        EXPECT_FALSE(hidden(r));
    }
    // The manager closed the APC's request and told the rider outside to fend for itself.
    EXPECT_FALSE(ride.inUse);
    EXPECT_EQ(manager->activeRequests, 0);
    EXPECT_TRUE(waiting->orders.hasOrderOfType(ORDER_ALL_CLEAR));
    // The next pass deletes them.
    const int32_t before = theObjectHandler->getCount();
    // The count was taken after both holders had gone, so the drop of 2 is the two passengers. The
    // robot waiting outside remains.
    theObjectHandler->update();
    EXPECT_EQ(theObjectHandler->getCount(), before - 2);
}

// ---- the saved form ----------------------------------------------------------------------------------

TEST_F(cargo, SaveLoadSaveGivesTheSameBytesAndTheFireNodesAreFoundAgain) {
    // The teams are deleted before the save, and both pointers are cleared so that nothing can
    // reach the deleted objects through them.
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    // A space of 5 differs from the 3 that the fire nodes would give, so the loaded initial space
    // shows whether the saved value was kept or overwritten when the nodes were looked up again.
    bunker->setCapacity(3, 5);
    ASSERT_TRUE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
    ASSERT_TRUE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
    // Values other than the resting ones, so a field that is left out of the saved form would show
    // after the load.
    bunker->releaseCountdown = 7;
    bunker->unloading = true;
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    ASSERT_TRUE(apc->loadPassenger(h(robot(objpos(30, 0, 15))), false));
    apc->releaseCountdown = 3;
    const std::vector<unsigned char> first = jxtest::saveWorld();
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(first, &error)) << error;
    // Saving the loaded world again must give identical bytes. The field checks below are still
    // needed, because a value missing from both saves would not show in this comparison.
    EXPECT_EQ(jxtest::saveWorld(), first);

    testCargoBuilding* loaded = nullptr;
    testCargoVehicle* loadedApc = nullptr;
    // The holders are looked up again by type among the live objects, since the pointers from
    // before the reload belong to the old world. One of each was saved, so a match is unambiguous.
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        if (auto* b = dynamic_cast<testCargoBuilding*>(e->object))
            loaded = b;
        if (auto* v = dynamic_cast<testCargoVehicle*>(e->object))
            loadedApc = v;
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loadedApc, nullptr);
    EXPECT_EQ(loaded->getCargoLimit(), 3);
    // 5 less the two robots aboard.
    EXPECT_EQ(loaded->getCargoSpace(), 3);
    EXPECT_EQ(loaded->initialSpace, 5);
    EXPECT_EQ(loaded->releaseCountdown, 7);
    EXPECT_TRUE(loaded->unloading);
    EXPECT_EQ(loaded->getCargoCount(), 2);
    EXPECT_EQ(loaded->fireNodeCount, 3);
    EXPECT_TRUE(loaded->hasFireNodes);
    ASSERT_NE(loaded->getCargo(1), nullptr);
    // The link must hold in both directions after a load: the holder lists the passenger, and the
    // passenger's cargo mark carries the holder's handle.
    EXPECT_EQ(loaded->getCargo(1)->inCargo, h(loaded));
    EXPECT_EQ(loadedApc->getCargoCount(), 1);
    EXPECT_EQ(loadedApc->fireNodeCount, 2);
    EXPECT_EQ(loadedApc->releaseCountdown, 3);
    EXPECT_EQ(loadedApc->getCargoSpace(), 1);
}

// Saves the world with the holder's limit below its passengers and reads it back.
class badCount : public cargo {
  protected:
    // The limit comes in as a reference to the holder's own field and is lowered here, after the
    // boarding. Had it been 1 from the start, loadPassenger would have refused the second robot
    // and there would be no bad save to test.
    void expectLoadFails(int16_t& limit, const char* text) {
        limit = 1;
        const std::vector<unsigned char> bytes = jxtest::saveWorld();
        std::string error;
        // The load has to report failure and say why. The text must name the holder class with
        // both numbers, so that a broken save can be traced to its object.
        EXPECT_FALSE(jxtest::reloadWorld(bytes, &error));
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
    void SetUp() override {
        cargo::SetUp();
        // Done after the base set-up, which makes the teams, and for the same kind of world save
        // as in the round-trip test above.
        delete humanTeam;
        delete computerTeam;
        humanTeam = computerTeam = nullptr;
    }
};

TEST_F(badCount, ABuildingWithMorePassengersThanItsLimitFailsTheLoad) {
    testCargoBuilding* bunker = holder(kBunker, objpos(20, 0, 20));
    ASSERT_TRUE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
    ASSERT_TRUE(bunker->loadPassenger(h(robot(objpos(20, 0, 15))), false));
    // Two robots fit the bunker's three nodes, so the save holds 2 entries next to a limit of 1.
    expectLoadFails(bunker->cargoLimit, "cargoBuilding: 2 passengers for a limit of 1");
}

TEST_F(badCount, AVehicleWithMorePassengersThanItsLimitFailsTheLoad) {
    testCargoVehicle* apc = carrier(kApc, objpos(30, 0, 20));
    ASSERT_TRUE(apc->loadPassenger(h(robot(objpos(30, 0, 15))), false));
    ASSERT_TRUE(apc->loadPassenger(h(robot(objpos(30, 0, 15))), false));
    // The vehicle has a check of its own with its own message, so a change to the building's check
    // does not cover it.
    expectLoadFails(apc->cargoLimit, "cargoVehicle: 2 passengers for a limit of 1");
}

} // namespace
