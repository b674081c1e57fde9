// The transport manager on the shipped catalogue, over a 64 x 64 level cut by a river into two
// land zones (x < 32 and x >= 32) with one bridge: shared requests and their limit, the choice of
// vehicle and the battalion's wants, a whole trip (pickup, boarding, travel, drop-off), the
// releases (an empty pickup, riders who stopped waiting, a destroyed vehicle, a repaired bridge),
// the broken-bridge list, the teleporter's plan and trips, the archive and the checking count.
#include "ai/transport.h"

#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "ai/tests/aiworld.h"
#include "catalogue/options.h"
#include "mission/errorsinks.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/landmap.h"
#include "units/tranheli.h"
#include "world/comandob.h"

#include "oxfile.h"
#include "testutil.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests call the transport manager directly and stand in for the moving game: nothing here
// drives, boards or lands by itself. A rider is entered with `requestTransport`, `process` finds
// it a vehicle and gives that vehicle its orders, and then the test reports arrival with
// `vehicleReachedPoint` and the wait for departure with `vehicleAwaitingAllClear`, in that order
// at each end of the trip. Between the steps the tests clear order lists and set cargo counts by
// hand, so that what each call adds can be read off the units. Tests of request keeping and of the
// archive use a manager made without a player, while the others use the one among red's bolt-ons.
constexpr int kApc = aiTransportManager::kApc;
constexpr int kHelicopter = aiTransportManager::kHelicopter;
constexpr int kTeleporter = aiTransportManager::kTeleporter;
// Type numbers of the shipped catalogue. The vehicle test asserts the cargo sizes it relies on: 1
// for the robot, more than 1 for the tank.
constexpr int kRobot = 1;
constexpr int kTank = 12;
constexpr int kWeaponsFactory = 33;
constexpr int kAirFactory = 34;
constexpr int kRobotFactory = 35;
constexpr int kCommandCentre = 36;

int h(const commandObj* o) {
    return o->handleRecord.handle;
}

// A mobile unit that carries: its room is the test's, its passengers are those whose carrier
// handle names it.
class carrierUnit : public jxtest::testSob {
  public:
    // The base constructor is given no place, so position and centre are set here, and the object
    // map is told only once both are right.
    carrierUnit(player* owner, int type, const objpos& at) : testSob(owner, type) {
        position = at;
        centre = at;
        if (theObjectMap)
            theObjectMap->move(this);
    }
    // The three cargo answers are independent fields: raising `carried` does not lower `space`,
    // and `aboard` changes neither. A test that loads a vehicle has to set `carried` itself
    // wherever the count matters.
    int getCargoCount() override { return carried; }
    int getCargoLimit() override { return limit; }
    int getCargoSpace() override { return space; }
    bool isTeleportReady() override { return ready; }
    int carried = 0;
    int limit = 4;
    int space = 4;
    bool ready = true;
};

// Taken aboard, as a carrier marks the units it holds.
void aboard(commandObj* u, const commandObj* holder) {
    // Both handles are needed for a unit to count as inside. The trip test sets `carrierHandle`
    // alone to show a rider still on its way in, and the vehicle must not leave for that.
    u->carrierHandle = u->inCargo = h(holder);
}

// The order types from the head of the list to its end, empty when the unit has none. Comparing
// the whole vector also catches an order too many or a wrong sequence, but not an order's
// arguments.
std::vector<int32_t> typesOf(const commandObj* u) {
    std::vector<int32_t> out;
    for (const order* o = u->orders.head; o; o = o->next)
        out.push_back(o->packet.type);
    return out;
}

// Red gets an AI with a transport manager on a map of two zones. Much of what SetUp changes is
// global (the zone grid, the technology limit, the tuning, the error sinks), so TearDown has to
// put each of them back for the next test.
class transport : public aitest::worldOn<oxtest::GameRootTest> {
  protected:
    void SetUp() override {
        worldOn::SetUp();
        ASSERT_TRUE(aitest::loadShippedTuning());
        ground = std::make_unique<jxtest::landMap>(aitest::kSide);
        // The grid is indexed column first, x * kGridSide + z. Column 31 is the last of zone 1 and
        // column 32 the first of zone 2, so a trip from x = 10 to x = 50 always changes zone.
        for (int x = 0; x < aitest::kSide; ++x)
            for (int z = 0; z < aitest::kSide; ++z)
                attributeMap::zoneGrid[x * attributeMap::kGridSide + z] = x < 32 ? 1 : 2;
        // Three entries for two zones: the grid's values 1 and 2 index this list directly, so
        // entry 0 has to exist as a filler.
        for (int zone = 0; zone <= 2; ++zone)
            attributeMap::zones.add(new zoneInfo);
        // The vehicle test lowers this global to hide the helicopter, so the value found here is
        // kept for TearDown.
        savedTech = maxTechLevel;
        maxTechLevel = objectInfo::getMaxTechLevel();
        giveAi(red);
        red->setBoltOns(new aiBoltOnManagerManager);
        red->setTechLevel(objectInfo::getMaxTechLevel());
        // A limit of 100 is far above the handful of vehicles a test asks for, so type limits do
        // not decide any of the outcomes.
        for (int type = 1; type <= 70; ++type)
            red->setTypeLimit(type, 100);
        // A manager is added only if red has none yet, so that the tests never drive one manager
        // while a second one serves the same player.
        manager = findTransportManager(red);
        if (!manager)
            manager = static_cast<aiTransportManager*>(
                red->getBoltOns()->addBoltOn(aiBoltOnManager::kTransport, 0, 0));
        sink = new jxtest::CaptureSink;
        poCArchive::poErr.addSink(sink, true);
    }
    void TearDown() override {
        poCArchive::poErr.removeSink(sink);
        // The carriers belong to the fixture, not to the world, and go first, while the player and
        // the map they were placed on are still there.
        carriers.clear();
        maxTechLevel = savedTech;
        attributeMap::clear();
        // The grid is a plain global array, so zones left in it would be seen by whichever test
        // runs next.
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        ground.reset();
        worldOn::TearDown();
        delete theTuning;
        theTuning = nullptr;
    }
    // The fixture keeps the unit until TearDown. Since the vector holds pointers, adding further
    // vehicles does not move the earlier ones, and the returned pointer stays good for the whole
    // test.
    carrierUnit* vehicle(int type, const objpos& at, player* owner = nullptr) {
        carriers.push_back(std::make_unique<carrierUnit>(owner ? owner : red, type, at));
        return carriers.back().get();
    }
    // A rider waiting for its transport, as the units do when they asked for one.
    aitest::unit* rider(const objpos& at, int type = kRobot) {
        aitest::unit* u = make(red, type, at);
        // The waiting order is what marks a unit as a rider when its vehicle arrives: one without
        // it is struck from the request at the pickup.
        u->orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, 1), 0);
        return u;
    }
    // The battalion exists after a first run; the vehicle joins it idle.
    battalion* battalionWith(commandObj* member) {
        // `process` makes the battalion, but it also serves requests, so it is run here only when
        // the battalion does not exist yet. Call this before entering requests, or that first run
        // may already act on them.
        if (!manager->transportBattalion)
            manager->process(red);
        if (member)
            manager->transportBattalion->addUnit(member);
        return manager->transportBattalion;
    }
    // Looks through everything caught since SetUp. The lines are not cleared between steps, so a
    // text logged early in a test still matches later; to show that a step logs it, check that it
    // was absent before.
    bool logged(const std::string& text) const {
        for (const std::string& line : sink->lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    static std::vector<unsigned char> write(aiTransportManager* m) { return aitest::archiveOut(m); }
    // Gives null when the archive is refused, with the reason in `error` if the caller passed one.
    static std::unique_ptr<aiTransportManager> read(const std::vector<unsigned char>& bytes,
                                                    std::string* error = nullptr) {
        return aitest::archiveIn<aiTransportManager>(bytes, error);
    }

    std::unique_ptr<jxtest::landMap> ground;
    std::vector<std::unique_ptr<carrierUnit>> carriers;
    // Held by red's bolt-ons, not by the fixture. A test that removes and re-adds the bolt-on must
    // store the new pointer here.
    aiTransportManager* manager = nullptr;
    jxtest::CaptureSink* sink = nullptr;
    int32_t savedTech = 0;
};

// ---- requests ----------------------------------------------------------------------------------

TEST_F(transport, RidersNearTheSameEndsShareARequestAndAUnitRidesInOneOnly) {
    // The pickup lies in zone 1 and the drop-off in zone 2.
    const objpos from(10, 0, 10), to(50, 0, 10);
    struct Case {
        const char* what;
        objpos secondFrom, secondTo;
        int requests;
    } cases[] = {
        {"19 apart at both ends", objpos(10, 0, 29), objpos(50, 0, 29), 1},
        {"21 apart at the pickup", objpos(10, 0, 31), to, 2},
        {"21 apart at the drop-off", from, objpos(50, 0, 31), 2},
        {"near, but in the other zone", objpos(33, 0, 10), to, 2},
    };
    // A manager without a player is enough here, and 101 and 102 name no unit: entering requests
    // works on handles and places alone. A fresh manager for each case keeps the counts from
    // adding up.
    for (const Case& c : cases) {
        aiTransportManager m(nullptr);
        ASSERT_TRUE(m.requestTransport(101, from, to));
        ASSERT_TRUE(m.requestTransport(102, c.secondFrom, c.secondTo));
        EXPECT_EQ(m.activeRequests, c.requests) << c.what;
        EXPECT_TRUE(m.countsAgree()) << c.what;
        // The rider that opens a request sits in slot 0, while the one that joins is put in slot
        // 11 of 0 to 11. Code reading the slots must therefore expect gaps and cannot stop at
        // `passengerCount`.
        if (c.requests == 1) {
            // The joining rider takes the last free slot.
            EXPECT_EQ(m.requests[0].passengers[11], 102u) << c.what;
            EXPECT_EQ(m.requests[0].passengerCount, 2) << c.what;
        }
    }
    // Asking twice, even for another trip, leaves one place in one request.
    aiTransportManager m(nullptr);
    // The third call repeats the first rider, and the count stays at 2.
    ASSERT_TRUE(m.requestTransport(101, from, to));
    ASSERT_TRUE(m.requestTransport(102, from, to));
    ASSERT_TRUE(m.requestTransport(101, from, to));
    EXPECT_EQ(m.activeRequests, 1);
    EXPECT_EQ(m.requests[0].passengerCount, 2);
    // This pickup is 50 away from the first one, so a second request opens. Rider 101 gives up its
    // old place, which leaves 102 alone in request 0.
    ASSERT_TRUE(m.requestTransport(101, objpos(5, 0, 60), to));
    EXPECT_EQ(m.activeRequests, 2);
    EXPECT_EQ(m.requests[0].passengerCount, 1);
    EXPECT_EQ(m.requests[0].pickupZone, 1);
    EXPECT_EQ(m.requests[0].dropOffZone, 2);
    // The last rider leaving closes the request.
    m.removePassenger(102);
    // Request 1, with rider 101, is the one still counted. It is not moved down into the freed
    // record, so a record in use can follow one that is not.
    EXPECT_EQ(m.activeRequests, 1);
    EXPECT_FALSE(m.requests[0].inUse);
    EXPECT_TRUE(m.countsAgree());
}

TEST_F(transport, TheTwentyFirstRequestIsRefusedWithTheWarningAndAFullOneOpensAnother) {
    aiTransportManager m(nullptr);
    // Places 25 or more apart: no two of the 20 share.
    const objpos places[] = {objpos(5, 0, 5), objpos(30, 0, 5), objpos(5, 0, 30), objpos(30, 0, 30),
                             objpos(55, 0, 55)};
    // Four pickups times five drop-offs make 20 different pairs: i = 6, for instance, goes from
    // places[2] to places[1]. Two different pairs differ by at least 25 at one end, which is too
    // far to share.
    for (uint32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(m.requestTransport(100 + i, places[i % 4], places[i / 4]));
    EXPECT_EQ(m.activeRequests, 20);
    EXPECT_FALSE(logged("MAX_AI_TRANSPORT_REQUESTS"));
    // places[4] has served only as a drop-off so far, so this rider cannot join an open request
    // and needs a record of its own. The refusal must leave the count at 20.
    EXPECT_FALSE(m.requestTransport(200, places[4], places[4]));
    EXPECT_TRUE(logged("!!!WARNING!!! MAX_AI_TRANSPORT_REQUESTS reached"));
    EXPECT_EQ(m.activeRequests, 20);
    // A request holds twelve: the thirteenth rider at the same place opens a new one.
    aiTransportManager n(nullptr);
    // All thirteen ask for the very same trip, so only the full request can send the last one (i =
    // 12) to a new record.
    for (uint32_t i = 0; i < 13; ++i)
        ASSERT_TRUE(n.requestTransport(300 + i, objpos(10, 0, 10), objpos(50, 0, 10)));
    EXPECT_EQ(n.requests[0].passengerCount, 12);
    EXPECT_EQ(n.requests[1].passengerCount, 1);
    EXPECT_TRUE(n.countsAgree());
}

// ---- vehicles ----------------------------------------------------------------------------------

TEST_F(transport, FiveRidersOrARiderVehicleCallForTheHelicopterElseAnApc) {
    // Read from the catalogue rather than written as a number; one level below it the helicopter
    // is out of reach and the choice has to fall back.
    const int heliTech = int(objectInfo::getTechLevelOf(OBJ_TYPE(kHelicopter)));
    // The APC is the choice for up to four robots, and also for five as long as there is no
    // helicopter. A tank does not go by APC at all: without the helicopter neither vehicle is
    // wanted, and its request simply waits.
    struct Case {
        const char* what;
        int riders;
        int riderType;
        int techLevel;
        bool waterAtDropOff;
        int wantedApc, wantedHeli;
    } cases[] = {
        {"one robot", 1, kRobot, heliTech, false, 1, 0},
        {"four robots", 4, kRobot, heliTech, false, 1, 0},
        {"five robots", 5, kRobot, heliTech, false, 0, 1},
        {"five robots, no helicopter yet", 5, kRobot, heliTech - 1, false, 1, 0},
        {"a tank", 1, kTank, heliTech, false, 0, 1},
        {"a tank, no helicopter yet", 1, kTank, heliTech - 1, false, 0, 0},
        {"a robot to a zone without ground access", 1, kRobot, heliTech, true, 0, 1},
    };
    // The cases rest on these two sizes. If the catalogue changed them, the test should stop here
    // rather than fail with misleading counts.
    ASSERT_GT(objectInfo::getCargoSize(OBJ_TYPE(kTank)), 1);
    ASSERT_EQ(objectInfo::getCargoSize(OBJ_TYPE(kRobot)), 1);
    for (const Case& c : cases) {
        maxTechLevel = c.techLevel;
        // Set in both directions on each round, because the zone outlives the round and would
        // otherwise keep the water of an earlier case.
        attributeMap::zones[2]->water = c.waterAtDropOff ? 1 : 0;
        // A new manager for each case starts without requests, so the previous case's riders
        // cannot add to this one's choice.
        red->getBoltOns()->removeBoltOn(aiBoltOnManager::kTransport);
        manager = static_cast<aiTransportManager*>(
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kTransport, 0, 0));
        battalion* b = battalionWith(nullptr);
        // The riders stand apart, but all name the same pickup and drop-off, so they form one
        // request, whose size is the number under test.
        for (int i = 0; i < c.riders; ++i)
            manager->requestTransport(uint32_t(h(rider(objpos(10, 0, 10 + i), c.riderType))),
                                      objpos(10, 0, 10), objpos(50, 0, 10));
        manager->process(red);
        EXPECT_EQ(b->getWanted(kApc), c.wantedApc) << c.what;
        EXPECT_EQ(b->getWanted(kHelicopter), c.wantedHeli) << c.what;
        // Red owns no vehicle here, so the run can only raise the battalion's wants; nothing may
        // be attached to the request.
        EXPECT_FALSE(manager->requests[0].vehicleAttached) << c.what;
    }
}

TEST_F(transport, AnIdleApcOfTheBattalionIsSentAndOnlyOneRequestIsServedARun) {
    // The busy APC joins first and also stands nearer the first pickup, about 6.4 against 7.1.
    // Only its pending move order speaks against it, so the test fails if idleness is not checked.
    carrierUnit* apc = vehicle(kApc, objpos(5, 0, 5));
    carrierUnit* busy = vehicle(kApc, objpos(6, 0, 5));
    busy->orders.add(orderPacket(ORDER_MOVE), 0);
    battalion* b = battalionWith(busy);
    b->addUnit(apc);
    aitest::unit* a = rider(objpos(10, 0, 10));
    aitest::unit* c = rider(objpos(10, 0, 50));
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(a)), a->position, objpos(50, 0, 10)));
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(c)), c->position, objpos(50, 0, 50)));
    manager->process(red);
    EXPECT_EQ(manager->requests[0].vehicle, uint32_t(h(apc)));
    EXPECT_TRUE(manager->requests[0].vehicleAttached);
    EXPECT_EQ(typesOf(apc), (std::vector<int32_t>{ORDER_MOVE, ORDER_AWAIT_ALL_CLEAR}));
    // The vehicle's wait carries 2, where a rider's carries 1. The move ends within 3 of the
    // pickup (9 is the squared distance), not necessarily on it.
    EXPECT_EQ(apc->orders.head->next->packet.getInt(0), 2);
    EXPECT_LT(apc->orders.head->packet.getPosition().distanceSquaredXZ(objpos(10, 0, 10)), 9.0f);
    EXPECT_FALSE(manager->requests[1].vehicleAttached);
    // The second request finds no idle APC: one more is wanted.
    manager->process(red);
    // The APC sent in the first run still has its orders and so no longer counts as idle.
    EXPECT_FALSE(manager->requests[1].vehicleAttached);
    EXPECT_EQ(b->getWanted(kApc), 1);
}

TEST_F(transport, TheTransportHelicopterParksWhereItsOwnLandingSearchPutsIt) {
    // Five riders stand on the pickup: a spot beside them (a ground vehicle's) would leave the
    // helicopter's footprint among them; its own search keeps 2 clear of every one of them.
    auto heli = std::make_unique<tranheli>(objpos(5.5f, 0, 5.5f), red);
    battalionWith(heli.get());
    std::vector<aitest::unit*> riders;
    for (int i = 0; i < 5; ++i) {
        // The riders stand in two columns: (10.5, 10.5), (11.5, 10.5), (10.5, 11.5), (11.5, 11.5)
        // and (10.5, 12.5). Both ends of the trip lie in zone 1, so it is the number of riders
        // that calls for the helicopter.
        riders.push_back(rider(objpos(10.5f + float(i % 2), 0, 10.5f + float(i / 2))));
        ASSERT_TRUE(manager->requestTransport(uint32_t(h(riders.back())), objpos(11, 0, 11),
                                              objpos(20, 0, 40)));
    }
    objpos expected = manager->requests[0].pickup;
    // The expected spot comes from running the same search beforehand, which replaces the pickup
    // in `expected` with the spot found. Putting the seed back lets the manager's own search start
    // from the same random state; without that the two spots could differ.
    const int seed = gameRandom.getSeed();
    ASSERT_TRUE(heli->findLandingSpot(expected));
    gameRandom.setSeed(seed);
    manager->process(red);
    ASSERT_TRUE(manager->requests[0].vehicleAttached);
    ASSERT_EQ(typesOf(heli.get()), (std::vector<int32_t>{ORDER_MOVE, ORDER_AWAIT_ALL_CLEAR}));
    const orderPacket& move = heli->orders.head->packet;
    EXPECT_EQ(move.getInt(7), 2);
    const objpos parked = move.getPosition();
    EXPECT_EQ(parked.x, expected.x);
    EXPECT_EQ(parked.z, expected.z);
    for (const aitest::unit* r : riders)
        EXPECT_GT(std::hypot(parked.x - r->position.x, parked.z - r->position.z), 2.0f);
    // The helicopter is local to this test and is destroyed before the fixture's manager, so its
    // orders and the request's hold on it are cleared first.
    heli->orders.clear();
    manager->requests[0].vehicleAttached = false;
    manager->requests[0].vehicle = 0;
}

TEST_F(transport, ARiderIsCarriedThroughPickupBoardingTravelAndDropOff) {
    carrierUnit* apc = vehicle(kApc, objpos(5, 0, 5));
    battalionWith(apc);
    aitest::unit* a = rider(objpos(10, 0, 10));
    aitest::unit* b = rider(objpos(11, 0, 10));
    aitest::unit* strayed = rider(objpos(12, 0, 10));
    for (aitest::unit* u : {a, b, strayed})
        ASSERT_TRUE(manager->requestTransport(uint32_t(h(u)), u->position, objpos(50, 0, 10)));
    // The three pickups are at most 2 apart, so the riders share one request and one run is enough
    // to send the vehicle.
    manager->process(red);
    ASSERT_TRUE(manager->requests[0].vehicleAttached);
    apc->orders.clear();
    // One rider stopped waiting; another had an order before its wait.
    strayed->orders.clear();
    b->orders.clear();
    // Here the wait is not the first order. The rider must still count as waiting, and the
    // boarding order has to replace the move, not queue behind it.
    b->orders.add(orderPacket(ORDER_MOVE), 0);
    b->orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, 1), 0);
    manager->vehicleReachedPoint(uint32_t(h(apc)));
    {
        const aiTransportManager::request& r = manager->requests[0];
        // Three riders entered and one struck, so later checks for everyone being aboard must not
        // wait for the third.
        EXPECT_EQ(r.passengerCount, 2) << "the rider no longer waiting is struck";
        for (aitest::unit* u : {a, b}) {
            ASSERT_EQ(typesOf(u), (std::vector<int32_t>{ORDER_BOARD, ORDER_AWAIT_ALL_CLEAR}));
            EXPECT_EQ(u->orders.head->packet.getInt(0), h(apc));
        }
        EXPECT_TRUE(typesOf(strayed).empty());
    }
    // Not everyone aboard yet: the vehicle waits, also for a rider that names it as its carrier
    // on its way in.
    aboard(a, apc);
    b->carrierHandle = h(apc);
    manager->vehicleAwaitingAllClear(h(apc));
    EXPECT_TRUE(apc->orders.head == nullptr);
    aboard(b, apc);
    // Set by hand, since `aboard` marks only the rider.
    apc->carried = 2;
    manager->vehicleAwaitingAllClear(h(apc));
    EXPECT_EQ(typesOf(apc), (std::vector<int32_t>{ORDER_ALL_CLEAR, ORDER_MOVE}));
    EXPECT_EQ(manager->requests[0].tripsStarted, 1);
    // At the drop-off it unloads and strikes its riders.
    apc->orders.clear();
    // The same call as at the pickup, and the APC has not moved from (5, 5) in this test. Which
    // end was reached must come from the request, not from where the vehicle stands.
    manager->vehicleReachedPoint(uint32_t(h(apc)));
    EXPECT_EQ(typesOf(apc), (std::vector<int32_t>{ORDER_UNLOAD, ORDER_AWAIT_ALL_CLEAR}));
    // The riders are struck as soon as the unloading is ordered, while the vehicle still carries
    // 2. The request itself stays open until the vehicle reports again empty.
    EXPECT_EQ(manager->requests[0].passengerCount, 0);
    // Still carrying: nothing; empty: the trip is done and the request closed.
    apc->orders.clear();
    manager->vehicleAwaitingAllClear(h(apc));
    EXPECT_TRUE(apc->orders.head == nullptr);
    apc->carried = 0;
    manager->vehicleAwaitingAllClear(h(apc));
    EXPECT_EQ(typesOf(apc), (std::vector<int32_t>{ORDER_ALL_CLEAR}));
    EXPECT_FALSE(manager->requests[0].inUse);
    EXPECT_EQ(manager->activeRequests, 0);
    EXPECT_TRUE(manager->countsAgree());
}

TEST_F(transport, ReleasesOnAnEmptyPickupADestroyedVehicleAndAStrangeVehicle) {
    carrierUnit* apc = vehicle(kApc, objpos(5, 0, 5));
    battalionWith(apc);
    aitest::unit* a = rider(objpos(10, 0, 10));
    aitest::unit* inside = rider(objpos(11, 0, 10));
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(a)), a->position, objpos(50, 0, 10)));
    // Both riders name the first one's position as pickup, so they share a request.
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(inside)), a->position, objpos(50, 0, 10)));
    manager->process(red);
    ASSERT_TRUE(manager->requests[0].vehicleAttached);
    // Destroyed: the rider outside is told to fend for itself, the one inside is not.
    aboard(inside, apc);
    // Both order lists are emptied first, so that an order found afterwards can only come from
    // `vehicleDestroyed`.
    inside->orders.clear();
    a->orders.clear();
    const uint32_t handle = uint32_t(h(apc));
    manager->vehicleDestroyed(handle);
    EXPECT_EQ(manager->activeRequests, 0);
    EXPECT_EQ(typesOf(a), (std::vector<int32_t>{ORDER_ALL_CLEAR}));
    EXPECT_TRUE(typesOf(inside).empty());
    // An empty request at the pickup is closed when its vehicle arrives.
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(a)), a->position, objpos(50, 0, 10)));
    // The APC was only reported as destroyed; the object lives on and is used again. Its old
    // orders have to go, or it would not count as idle and the new request would get no vehicle.
    apc->orders.clear();
    manager->process(red);
    aiTransportManager::request& r = manager->requests[0];
    ASSERT_EQ(r.vehicle, handle);
    manager->removePassenger(h(a));
    EXPECT_FALSE(r.inUse) << "the last rider leaving closes it";
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(a)), a->position, objpos(50, 0, 10)));
    apc->orders.clear();
    manager->process(red);
    ASSERT_EQ(r.vehicle, handle);
    // Emptied by hand, because `removePassenger` would close the request by itself. This is how
    // the vehicle comes to arrive at a request that is open but has no riders.
    r.passengers[0] = 0;
    r.passengerCount = 0;
    manager->vehicleReachedPoint(handle);
    EXPECT_FALSE(r.inUse);
    EXPECT_EQ(manager->activeRequests, 0);
    // A vehicle of no request is cleaned: the all-clear, and an unload when it carries.
    apc->orders.clear();
    apc->carried = 1;
    manager->vehicleAwaitingAllClear(h(apc));
    EXPECT_TRUE(logged("Vehicle awaiting all clear but isn't attached to a request!"));
    EXPECT_EQ(typesOf(apc), (std::vector<int32_t>{ORDER_ALL_CLEAR, ORDER_UNLOAD}));
    // By now no request names this vehicle, so the call can only report it.
    manager->vehicleReachedPoint(handle);
    EXPECT_TRUE(logged("Vehicle reached pickup/dropoff but isn't attached to a request!"));
}

// ---- bridges -----------------------------------------------------------------------------------

TEST_F(transport, BrokenBridgesOnTheRouteAreListedAndARepairClosesTheRequests) {
    aitest::unit* bridge = make(neutral, 120, objpos(32, 0, 32));
    bridge->health = 0.0f;
    // The bridge joins zones 1 and 2, so the trip from x = 10 to x = 50 leads over it. With no
    // health left it counts as broken.
    attributeMap::addBridgeZone(h(bridge), 1, 2);
    battalionWith(nullptr);
    aitest::unit* a = rider(objpos(10, 0, 10));
    aitest::unit* same = rider(objpos(10, 0, 12));
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(a)), a->position, objpos(50, 0, 10)));
    ASSERT_TRUE(manager->requestTransport(uint32_t(h(same)), a->position, objpos(50, 0, 10)));
    // Two riders asked for the route, yet the bridge is listed once.
    ASSERT_EQ(manager->brokenBridges.count, 1);
    EXPECT_EQ(manager->brokenBridges[0], uint32_t(h(bridge)));
    // Still down: the request stays and the bridge stays listed.
    manager->dropRequestsWithPath(h(bridge));
    EXPECT_EQ(manager->activeRequests, 1);
    // Under repair with health: still listed.
    bridge->health = 100.0f;
    // Health alone does not make a bridge usable: while its state says it is under repair,
    // `process` must keep it in the list.
    bridge->state = GS_UNDER_BRIDGE_REPAIR;
    manager->process(red);
    EXPECT_EQ(manager->brokenBridges.count, 1);
    // Standing again: the riders are released, the request closed, the list emptied.
    bridge->state = 0;
    // Cleared so that the all-clear is the only order left to find.
    a->orders.clear();
    manager->dropRequestsWithPath(h(bridge));
    EXPECT_EQ(manager->activeRequests, 0);
    EXPECT_EQ(typesOf(a), (std::vector<int32_t>{ORDER_ALL_CLEAR}));
    manager->process(red);
    EXPECT_EQ(manager->brokenBridges.count, 0);
}

// ---- the teleporter ------------------------------------------------------------------------------

TEST_F(transport, ATeleportTripTakesUpToFourIdleArmedUnitsAndSendsThemOnceAboard) {
    carrierUnit* gate = vehicle(kTeleporter, objpos(10, 0, 10));
    std::vector<aitest::unit*> idle;
    // Five candidates for four places, so that the limit shows. They stand in the null battalion,
    // as does the busy tank, which is the nearest to the gate and must still be passed over for
    // its move order.
    for (int i = 0; i < 5; ++i) {
        idle.push_back(make(red, kTank, objpos(12.0f + float(i), 0, 12)));
        red->getNullBattalion()->addUnit(idle.back());
    }
    aitest::unit* busy = make(red, kTank, objpos(11, 0, 11));
    red->getNullBattalion()->addUnit(busy);
    busy->orders.add(orderPacket(ORDER_MOVE), 0);
    const objpos far(50, 0, 50);
    // The refusals run before the first success, since after that `teleporterBusy` would refuse
    // the calls for another reason. From the gate at (10, 10), the point (30, 30) is about 28 away
    // and so too near, while (50, 50) is about 57 away.
    EXPECT_FALSE(manager->tryTeleport(far, nullptr, nullptr)) << "no teleporter yet";
    manager->setTeleporter(uint32_t(h(gate)));
    EXPECT_FALSE(manager->tryTeleport(objpos(30, 0, 30), nullptr, nullptr)) << "within 35";
    gate->ready = false;
    EXPECT_FALSE(manager->tryTeleport(far, nullptr, nullptr)) << "not ready";
    gate->ready = true;
    ASSERT_TRUE(manager->tryTeleport(far, nullptr, nullptr));
    EXPECT_TRUE(manager->teleporterBusy);
    EXPECT_FALSE(manager->tryTeleport(far, nullptr, nullptr)) << "busy";
    int queued = 0;
    // A handle of 0 is an empty place in the queue.
    for (uint32_t handle : manager->teleporterQueue)
        queued += handle != 0 ? 1 : 0;
    EXPECT_EQ(queued, 4);
    EXPECT_TRUE(typesOf(busy) == std::vector<int32_t>{ORDER_MOVE});
    EXPECT_EQ(typesOf(gate), (std::vector<int32_t>{ORDER_AWAIT_ALL_CLEAR}));
    // Until every queued unit is inside, nothing; then the all-clear and the unload there.
    gate->orders.clear();
    manager->checkTeleporterLoaded(uint32_t(h(gate)));
    EXPECT_TRUE(gate->orders.head == nullptr);
    // Which four of the five were taken is left open, so the queue itself tells which tanks to put
    // aboard. The gate's `carried` stays 0: the check goes by the queued units, not by the
    // vehicle's count.
    for (aitest::unit* u : idle)
        for (uint32_t handle : manager->teleporterQueue)
            if (handle == uint32_t(h(u))) {
                EXPECT_EQ(typesOf(u), (std::vector<int32_t>{ORDER_BOARD}));
                aboard(u, gate);
            }
    manager->checkTeleporterLoaded(uint32_t(h(gate)));
    ASSERT_EQ(typesOf(gate), (std::vector<int32_t>{ORDER_ALL_CLEAR, ORDER_UNLOAD}));
    // 25 is a squared distance, so the unloading point lies within 5 of the place asked for.
    EXPECT_LT(gate->orders.head->next->packet.getPosition().distanceSquaredXZ(far), 25.0f);
    manager->resetTeleporterQueue(0);
    EXPECT_FALSE(manager->teleporterBusy);
    EXPECT_EQ(manager->teleporterQueue[0], 0u);
}

TEST_F(transport, AStrongPlayerPlansOneTeleporterInItsCommandCentresTerritory) {
    aitest::unit* centre = make(red, kCommandCentre, objpos(10, 0, 10));
    red->setCommandCentreHandle(h(centre));
    // The factories exist only as counts; no building is made for them.
    red->setTypeCount(kWeaponsFactory, 2);
    red->setTypeCount(kRobotFactory, 2);
    red->setTypeCount(kAirFactory, 1);
    // Two of the four territories: 50 percent.
    red->addTerritory();
    red->addTerritory();
    battalionWith(nullptr);
    aiResourceManager* resources = red->getResourceManager();
    // The tables start wanting one; the manager plans only when they want none.
    resourceTable* buildings = resources->table(resourceTable::kBuildings);
    // Tables and allowances take changes, not values, so the current amount is subtracted to reach
    // exactly 0 here and exactly 1 for the allowance below.
    buildings->addValue(kTeleporter, -resources->getBuildingValue(kTeleporter));
    ASSERT_EQ(resources->getBuildingValue(kTeleporter), 0);
    red->changeAllowance(kTeleporter, 1 - red->getAllowance(kTeleporter));
    // Each case breaks one condition and then restores it, so a failure names the condition that
    // was not checked. Giving up one territory leaves one of four, 25 percent, which is below the
    // 40 needed.
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    } refusals[] = {
        {"a teleporter stands", [&] { red->setTypeCount(kTeleporter, 1); },
         [&] { red->setTypeCount(kTeleporter, 0); }},
        {"below 40 percent", [&] { red->removeTerritory(); }, [&] { red->addTerritory(); }},
        {"one weapons factory", [&] { red->setTypeCount(kWeaponsFactory, 1); },
         [&] { red->setTypeCount(kWeaponsFactory, 2); }},
        {"one robot factory", [&] { red->setTypeCount(kRobotFactory, 1); },
         [&] { red->setTypeCount(kRobotFactory, 2); }},
        {"no air factory", [&] { red->setTypeCount(kAirFactory, 0); },
         [&] { red->setTypeCount(kAirFactory, 1); }},
        {"no command centre", [&] { red->setCommandCentreHandle(0); },
         [&] { red->setCommandCentreHandle(h(centre)); }},
        {"no allowance", [&] { red->changeAllowance(kTeleporter, -1); },
         [&] { red->changeAllowance(kTeleporter, 1); }},
    };
    for (const Case& c : refusals) {
        c.set();
        manager->process(red);
        EXPECT_EQ(resources->getBuildingValue(kTeleporter), 0) << c.what;
        c.undo();
    }
    // With every condition met, one teleporter is wanted and the single allowance is spent. This
    // has to come after the refusals, as it uses up what they need.
    manager->process(red);
    EXPECT_EQ(resources->getBuildingValue(kTeleporter), 1);
    EXPECT_EQ(red->getAllowance(kTeleporter), 0);
}

// ---- the archive and the checking count --------------------------------------------------------

TEST_F(transport, TheArchiveGivesBackTheRequestsTheTeleporterAndTheBridges) {
    aiTransportManager m(nullptr);
    // The fractions used (.5 and .25) are exact in binary, so the values read back can be compared
    // for equality.
    ASSERT_TRUE(m.requestTransport(101, objpos(10.5f, 1, 10), objpos(50, 0, 10.25f)));
    ASSERT_TRUE(m.requestTransport(102, objpos(10, 0, 12), objpos(50, 0, 10)));
    ASSERT_TRUE(m.requestTransport(103, objpos(10, 0, 60), objpos(50, 0, 60)));
    // These fields are filled by hand with values a new manager would not have, so one that the
    // archive lost would show. 77, 55 and 66 name no real units.
    m.requests[0].vehicle = 77;
    m.requests[0].vehicleAttached = true;
    m.requests[0].boarding[11] = true;
    m.requests[0].tripsStarted = 2;
    m.requests[0].tripsCompleted = 1;
    m.teleporter = 55;
    m.teleporterQueue[3] = 66;
    m.teleporterBusy = true;
    m.teleportDestination = objpos(1.5f, 2, 3.25f);
    m.brokenBridges.add(9);
    m.brokenBridges.add(8);
    const std::vector<unsigned char> bytes = write(&m);
    std::string error;
    std::unique_ptr<aiTransportManager> copy = read(bytes, &error);
    ASSERT_NE(copy, nullptr) << error;
    // Writing the copy again and comparing the bytes covers everything archived; the single checks
    // after it make a failure easier to place.
    EXPECT_EQ(write(copy.get()), bytes);
    EXPECT_EQ(copy->activeRequests, 2);
    EXPECT_EQ(copy->requests[0].passengers[11], 102u);
    EXPECT_TRUE(copy->requests[0].boarding[11]);
    EXPECT_EQ(copy->requests[0].pickup.x, 10.5f);
    EXPECT_EQ(copy->requests[0].dropOff.z, 10.25f);
    EXPECT_EQ(copy->teleportDestination.z, 3.25f);
    ASSERT_EQ(copy->brokenBridges.count, 2);
    EXPECT_EQ(copy->brokenBridges[1], 8u);
    // Run on alike: the next rider joins the same request in both.
    for (aiTransportManager* t : {&m, copy.get()}) {
        // This rider is 1 away from the second request at both ends and about 50 from the first,
        // so it joins the second. Equal bytes afterwards show that both managers also chose the
        // same slot.
        ASSERT_TRUE(t->requestTransport(104, objpos(10, 0, 61), objpos(50, 0, 61)));
        EXPECT_EQ(t->requests[1].passengerCount, 2);
    }
    EXPECT_EQ(write(&m), write(copy.get()));
}

TEST_F(transport, HostileArchivesFailTheRead) {
    // Two kinds of bad count: some are outside their range (13 of 12 riders, -1, 21 of 20
    // requests), others are in range but do not match one rider in one request. A range check
    // alone would let the second kind through.
    struct Case {
        const char* what;
        std::function<void(aiTransportManager&)> spoil;
    } cases[] = {
        {"13 passengers", [](aiTransportManager& m) { m.requests[0].passengerCount = 13; }},
        {"a negative passenger count",
         [](aiTransportManager& m) { m.requests[0].passengerCount = -1; }},
        {"a passenger count the slots do not hold",
         [](aiTransportManager& m) { m.requests[0].passengerCount = 2; }},
        {"21 requests in use", [](aiTransportManager& m) { m.activeRequests = 21; }},
        {"an active count the records do not hold",
         [](aiTransportManager& m) { m.activeRequests = 2; }},
    };
    for (const Case& c : cases) {
        aiTransportManager m(nullptr);
        ASSERT_TRUE(m.requestTransport(101, objpos(10, 0, 10), objpos(50, 0, 10)));
        c.spoil(m);
        // The writer puts the spoiled counts out as they are, so it is the read that has to refuse
        // them.
        const std::vector<unsigned char> bytes = write(&m);
        std::string error;
        EXPECT_EQ(read(bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    aiTransportManager sound(nullptr);
    ASSERT_TRUE(sound.requestTransport(101, objpos(10, 0, 10), objpos(50, 0, 10)));
    sound.brokenBridges.add(5);
    const std::vector<unsigned char> bytes = write(&sound);
    // The whole archive must read first, so that the failures below come from the missing end
    // alone.
    ASSERT_NE(read(bytes), nullptr);
    // Cuts at 0, 7, 14 and so on, always short of the full length. The step of 7 keeps the number
    // of reads down while the cuts fall at varying places in the fields.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        const std::vector<unsigned char> part(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(read(part), nullptr) << cut;
    }
}

TEST_F(transport, TheCheckingBuildReportsCountsThatDisagreeWithTheRequests) {
    ASSERT_TRUE(manager->requestTransport(101, objpos(10, 0, 10), objpos(50, 0, 10)));
    EXPECT_TRUE(checkTransportCounts(red));
    // The count check reports through `gameError`, not through the archive sink the fixture
    // listens to, so it needs a sink of its own.
    auto* capture = new jxtest::CaptureSink;
    gameError.addSink(capture, true);
    // The first round claims two requests where one is in use, the second three riders where one
    // slot is filled. Both counts are put back after each round, so that each report has a single
    // cause.
    for (int spoil = 0; spoil < 2; ++spoil) {
        capture->lines.clear();
        if (spoil == 0)
            manager->activeRequests = 2;
        else
            manager->requests[0].passengerCount = 3;
        EXPECT_FALSE(checkTransportCounts(red)) << spoil;
        EXPECT_EQ(capture->lines.size(), 1u) << spoil;
        manager->activeRequests = 1;
        manager->requests[0].passengerCount = 1;
    }
    gameError.removeSink(capture);
    EXPECT_TRUE(checkTransportCounts(blue)) << "no manager";
}

} // namespace
