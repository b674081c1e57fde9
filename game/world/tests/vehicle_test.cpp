// Vehicles: the speed, the timing of a path against an independent computation (bridge start,
// ships at water height, the APC's water segments, aircraft flags), the movement cycle of
// waiting, turning, driving and standing through the engine's path animator under the fixed
// frame, the attack run, the hand-over to the neutral player and to a new owner, and the archive
// form with a flight path.
#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "mission/heroblocks.h"
#include "neterror.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "oxpath.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/transportmanager.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/jxselect.h"
#include "world/objectmap.h"
#include "world/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Type numbers that index objectInfoTable. Numbers 20 to 24 are treated as aircraft below, so the
// two helicopters skip the check that a unit stands on its path's start.
constexpr int kTank = 12;
constexpr int kLauncher = 14;
constexpr int kApc = 15;
constexpr int kHelicopter = 20;
constexpr int kTransportCopter = 22;
constexpr int kHovercraft = 25;
constexpr int kShip = 28;
// Side of the square map in cells. A cell's index is x + 64 * z, so (35, 10) is cell 675.
constexpr int kSide = 64;

// The target choice a test steers: its answers are the test's, its calls go to the journal.
class testCombat : public combat {
  public:
    // The position is written only when there is a target. With a null target the caller's out
    // value stays as it was, so code that reads it without checking the result sees its own old
    // value.
    commandObj* answer(const char* call, commandObj* target, objpos& out) {
        jxtest::note(call);
        if (target)
            out = target->position;
        return target;
    }
    commandObj* chooseTarget(objpos& out) override {
        return answer("combat::chooseTarget", attackTarget, out);
    }
    commandObj* chooseTargetToAttack(objpos& out) override {
        return answer("combat::chooseTargetToAttack", moveTarget, out);
    }
    commandObj* getLiveOrderedTarget(objpos& out) override {
        return answer("combat::getLiveOrderedTarget", orderedTarget, out);
    }
    void clearAllTargets() override { jxtest::note("combat::clearAllTargets"); }
    void removeAggression(uint16_t bits) override {
        jxtest::note("combat::removeAggression " + std::to_string(bits));
    }

    // Raw pointers to units that the fixture deletes. Null, the default, makes the matching call
    // answer that there is no target.
    commandObj* attackTarget = nullptr;
    commandObj* moveTarget = nullptr;
    commandObj* orderedTarget = nullptr;
};
// A namespace-scope object, so the class is registered under its name before any test runs. The
// archive test needs this to rebuild the unit's combat object by that name.
poNDynCreate::factory<testCombat> testCombatFactory("vehicleTestCombat");

// A vehicle of the test's: the node belongs to the test and leaves the unit's tree with it.
class testVehicle : public vehicle {
  public:
    // The base class is built first, with whatever combat object it chooses. Only then are the
    // test's node and combat put in, so nothing the base constructor does reaches the journal
    // through testCombat.
    testVehicle(int32_t type, const objpos& at, player* owner, oxCNode* model)
        : vehicle(type, at, owner) {
        node = model;
        setPositionFrom(at);
        position = at;
        // The dummy combat is one object shared between units, so it must never be deleted here.
        // Any other combat object belongs to this unit and would leak when replaced.
        if (combat != getDummyCombat())
            delete combat;
        // Both pointers name one object, and the unit owns it through combat. steering only gives
        // tests the derived type. It does not follow later changes: after makeNeutral, combat is
        // the dummy and steering must not be used.
        combat = steering = new testCombat();
    }
    testVehicle() = default; // the archive's
    // Runs before the base destructor. The node is unlinked while the flight path still exists, so
    // that the path cannot take the test's node down with it. An ordinary route needs no such care
    // here, because TearDown cancels it first.
    ~testVehicle() override {
        if (flightPath && node && node->getParent() == flightPath)
            node->unlink();
        // Hides the node from the base destructor, since the fixture's node list frees it later.
        node = nullptr;
    }
    // Journals the aim in place of turning a turret. Coordinates are cut to whole numbers and the
    // height is dropped, so {7, 0, 8} becomes "aimAt 7,8".
    void aimAt(const objpos& p) override {
        jxtest::note("aimAt " + std::to_string(int(p.x)) + "," + std::to_string(int(p.z)));
    }
    void aimAndFire(const objpos& p) override {
        jxtest::note("aimAndFire " + std::to_string(int(p.x)) + "," + std::to_string(int(p.z)));
    }

    // Null in a unit read from an archive, because only the other constructor sets it.
    testCombat* steering = nullptr;
};
poNDynCreate::factory<testVehicle> testVehicleFactory("testVehicle");

class vehicles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The engine is filled in before the3dEngine publishes it, so that whatever is created
        // afterwards finds the model ids and grid size in place.
        for (int32_t& id : engine.modelIds)
            id = -1;
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        the3dEngine = &engine;
        theObjectMap = new ObjectMap(16, float(kSide));
        // Player 0 is the one that makeNeutral hands units to, and player 1, red, is the local
        // player and the default owner in make().
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        // The map globals point straight into this vector. Tests may change cells in place but
        // must not resize it, or attributeMap::cells would dangle. The previous globals are kept
        // so that TearDown can put them back.
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        savedCells = attributeMap::cells;
        savedSide = attributeMap::mapSide;
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        // Comes after the cells and the side are set, so the route manager starts on this map
        // rather than on one left from before.
        ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, attributeMap::kLand));
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed 66 ms frame
        // The clock is updated once here so that a frame length is already known to tests that
        // never call frame(), such as the one for turning.
        gameClock.init();
        gameClock.update(false);
        oxCAnimator::setTime(0.0f, true);
        // objectInfoTable is global and outlives the test, so the speeds are saved for TearDown. A
        // test that changes the speed of another type has to add that type to this list, or the
        // change leaks into later tests.
        for (int type : {kTank, kLauncher, kApc, kHelicopter, kTransportCopter, kHovercraft, kShip})
            speeds[type] = objectInfoTable[type]->getMovementSpeed();
        // Drops whatever the set-up wrote, so each test starts with an empty journal.
        jxtest::clearJournal();
    }
    void TearDown() override {
        // Units go first, while their owners, the object map and the engine they refer to still
        // exist. Their nodes go last, when the fixture's members are destroyed after TearDown.
        for (testVehicle* v : units) {
            // A request the test left unfinished is done, so that it is freed.
            if (v->path)
                v->path->status |= apath::kDone;
            // Takes the unit's node out of the route before the unit is deleted. The destructor
            // deals only with flightPath.
            v->cancelPath();
            delete v;
        }
        units.clear();
        apath::discard();
        for (auto& [type, speed] : speeds)
            objectInfoTable[type]->setMovementSpeed(speed);
        attributeMap::cells = savedCells;
        attributeMap::mapSide = savedSide;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
        the3dEngine = nullptr;
    }

    // The node list keeps ownership and the unit gets the bare pointer. That pointer stays valid
    // when the vector grows, because only the unique_ptr moves and not the node. Units pile up
    // over the cases of a test until TearDown deletes them.
    testVehicle* make(int type, objpos at, player* owner = nullptr) {
        nodes.emplace_back(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        units.push_back(new testVehicle(type, at, owner ? owner : red, nodes.back().get()));
        return units.back();
    }
    // A ready route along the points (a straight request whose node gets the points).
    apath* route(testVehicle* v, const std::vector<objpos>& points) {
        // An earlier route is released first, since v->path is overwritten below.
        v->cancelPath();
        auto* p = new apath(points.front(), points.back(), v->routeVehicle);
        oxCPath* node = p->getPathNode();
        EXPECT_NE(node, nullptr);
        // The request brings waypoints of its own. They are cleared so that the node holds exactly
        // the given points, each inserted at the end and then placed.
        node->clearAllWaypoints();
        for (size_t i = 0; i < points.size(); ++i) {
            node->insertWaypoint(int(i));
            node->setWaypointPosition(int(i), oxCVector3d(points[i].x, points[i].y, points[i].z));
        }
        v->path = p;
        return p;
    }
    // The order matters: the animator takes its time from the game clock, so the clock must step
    // first. The clock counts milliseconds and the animator seconds, so a frame of 66 ms moves the
    // animation by 0.066.
    void frame() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
    }

    C3dEngine engine;
    std::vector<uint32_t> cells;
    uint32_t* savedCells = nullptr;
    int32_t savedSide = 0;
    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    std::vector<std::unique_ptr<oxCNode>> nodes;
    std::vector<testVehicle*> units;
    std::map<int, float> speeds;
};

TEST_F(vehicles, SpeedFollowsTheTypeTheOwnersFactorAndTheResearchLevel) {
    objectInfoTable[kTank]->setMovementSpeed(4.0f);
    red->setHealthFactor(0, 1.0f); // another row: not the speed
    testVehicle* tank = make(kTank, {10, 0, 10});
    EXPECT_FLOAT_EQ(tank->getSpeed(), 4.0f);
    // Research level 2 multiplies the type's speed by 1.3, here 4.0 to 5.2.
    tank->speedLevel = 2;
    EXPECT_FLOAT_EQ(tank->getSpeed(), 4.0f * 1.3f);
}

// The path's timing against a computation of its own: the segment lengths (water segments of
// the APC counted twice), the duration = length / speed, and where the unit stands at the start.
TEST_F(vehicles, APathIsTimedByItsLengthAndTheUnitsSpeed) {
    // A strip of water across x = 30..39 (cells keep x + side * z).
    for (int z = 0; z < kSide; ++z)
        for (int x = 30; x < 40; ++x)
            cells[size_t(x + kSide * z)] = attributeMap::kWater;
    // Each flag in flagsSet must be on and each in flagsClear off. A flag in neither list is not
    // checked for that case.
    struct Case {
        const char* what;
        int type;
        std::vector<objpos> points;
        bool water;
        float speed;
        uint32_t flagsSet, flagsClear;
    } cases[] = {
        {"a tank on land",
         kTank,
         {{10, 0, 10}, {20, 0, 10}, {20, 0, 30}},
         false,
         4.0f,
         OX_PATH_ORIENT | OX_PATH_HIDE_LINES,
         OX_PATH_SPLINE | OX_PATH_KEEP_HEIGHT},
        {"a tank across the water",
         kTank,
         {{20, 0, 10}, {35, 0, 10}, {50, 0, 10}},
         false,
         2.0f,
         OX_PATH_ORIENT | OX_PATH_HIDE_LINES,
         OX_PATH_SPLINE},
        {"the APC wades at half speed",
         kApc,
         {{20, 0, 10}, {35, 0, 10}, {50, 0, 10}},
         false,
         2.0f,
         OX_PATH_ORIENT | OX_PATH_HIDE_LINES,
         OX_PATH_SPLINE},
        {"a helicopter keeps its height",
         kHelicopter,
         {{10, 5, 10}, {10, 5, 40}},
         false,
         8.0f,
         OX_PATH_KEEP_HEIGHT | OX_PATH_HIDE_LINES | OX_PATH_SPLINE,
         OX_PATH_ORIENT},
        {"a hovercraft glides",
         kHovercraft,
         {{10, 0, 10}, {40, 0, 50}},
         false,
         5.0f,
         OX_PATH_ORIENT | OX_PATH_HIDE_LINES | OX_PATH_SPLINE,
         0},
        {"a ship at water height",
         kShip,
         {{32, 3, 10}, {32, 7, 40}, {36, 1, 40}},
         true,
         3.0f,
         OX_PATH_ORIENT | OX_PATH_HIDE_LINES,
         OX_PATH_SPLINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The speed has to be in the table before moveAlongPath, which turns the length into a
        // duration with it.
        objectInfoTable[c.type]->setMovementSpeed(c.speed);
        testVehicle* v = make(c.type, c.points.front());
        // Switched on for every type, so that the last check can tell that a ship's move turned it
        // off and the others left it alone.
        v->node->setOption(OX_NODE_ON_GROUND);
        route(v, c.points);
        v->moveAlongPath(c.water);
        oxCPath* node = v->path->getPathNode();
        ASSERT_EQ(v->node->getParent(), node);
        // Independent: lengths in double, water cells looked up by hand.
        double total = 0.0, weighted = 0.0;
        std::vector<double> lengths;
        for (size_t i = 0; i + 1 < c.points.size(); ++i) {
            const objpos& a = c.points[i];
            const objpos& b = c.points[i + 1];
            // A move on water puts every waypoint at water height, so the ship's own heights of 3,
            // 7 and 1 must not count. Its segments are then 30 and 4 long, and at speed 3 they
            // take about 11.33 seconds.
            const double ay = c.water ? 0.0 : a.y, by = c.water ? 0.0 : b.y;
            const double d = std::sqrt(double(b.x - a.x) * (b.x - a.x) + (by - ay) * (by - ay) +
                                       double(b.z - a.z) * (b.z - a.z));
            // The strip covers every z, so x alone decides. A segment is wet when either end lies
            // in water. One that only crosses the strip, from 20 straight to 50, would count as
            // dry, which is why the cases have a point at 35.
            const bool wet = (a.x >= 30 && a.x < 40) || (b.x >= 30 && b.x < 40);
            lengths.push_back(d);
            total += d;
            // Only the APC pays for water. Its two segments of 15 both touch x = 35 and count 30
            // each, so 60 / 2.0 gives 30 seconds, where the tank on the same points needs 30 / 2.0
            // = 15.
            weighted += c.type == kApc && wet ? 2 * d : d;
        }
        EXPECT_NEAR(node->getDuration(), weighted / c.speed, 1e-4);
        double along = 0.0;
        for (size_t i = 0; i < c.points.size(); ++i) {
            // Relative times are shares of the plain length, not of the weighted one. The first
            // tank has segments of 10 and 20, so its times are 0, 1/3 and 1. The last point is
            // compared with exactly 1.0, free of rounding in the sum.
            EXPECT_NEAR(node->getWaypointRelativeTime(int(i)),
                        i + 1 == c.points.size() ? 1.0 : along / total, 1e-5)
                << i;
            if (i < lengths.size())
                along += lengths[i];
            if (c.water)
                EXPECT_FLOAT_EQ(node->getWaypointPosition(int(i)).y, 0.0f); // no map: level 0
        }
        EXPECT_EQ(node->getMode(), oxANIMATOR_PLAYONCE);
        EXPECT_EQ(node->getFlags() & c.flagsSet, c.flagsSet);
        EXPECT_EQ(node->getFlags() & c.flagsClear, 0u);
        // The first update puts the unit on the path's start.
        if (c.type < 20 || c.type > 24)
            EXPECT_NEAR(v->node->getTranslation().x, c.points.front().x, 1e-3);
        // Ships leave the ground: their node follows the path's height.
        EXPECT_EQ(v->node->getOption(OX_NODE_ON_GROUND) != 0, !c.water);
    }
}

// Length divided by speed gives no duration at speed 0. The unit must then drop the route and ask
// to stand, with its node hung under nothing, and an attack run must not be built at all.
TEST_F(vehicles, AVehicleOfNoSpeedGetsNoUntimedPathAndStands) {
    objectInfoTable[kTank]->setMovementSpeed(0.0f);
    testVehicle* tank = make(kTank, {10, 0, 10});
    route(tank, {{10, 0, 10}, {20, 0, 10}});
    // Moving only requests a new state: the result is read from pendingState, and state itself
    // changes when takeOverState runs.
    tank->state = GS_DRIVE;
    tank->moveAlongPath(false);
    EXPECT_EQ(tank->path, nullptr);
    EXPECT_EQ(tank->pendingState, GS_STAND);
    EXPECT_EQ(tank->node->getParent(), nullptr);
    tank->buildAttackRun({30, 0, 30});
    EXPECT_EQ(tank->flightPath, nullptr);
}

// Headings count from +z, with +x at 90. Each call turns by one frame's step until the rest is
// smaller than a step. From 350 to 5.71 is 15.71 degrees, so 13.2 and then 2.51, two frames. The
// ship's step is 6.6, and 90 / 6.6 = 13.6 makes 14 frames. The transport's is 10.56, and 90 /
// 10.56 = 8.5 makes 9.
TEST_F(vehicles, TurningOnTheSpotTowardTheFirstWaypoint) {
    struct Case {
        int type;
        float heading;  // the node's heading at the start
        objpos towards; // waypoint 1, from (30, 0, 30)
        int frames;     // frames of 66 ms until GS_DRIVE
        float final;
    } cases[] = {
        {kTank, 0, {30, 0, 40}, 1, 0},   // already facing it: a step ends the turn
        {kTank, 0, {40, 0, 30}, 7, 90},  // 90 at 13.2 a frame
        {kTank, 0, {20, 0, 30}, 7, 270}, // -90 the short way
        {kTank, 350, {31, 0, 40}, 2, 5.7106f},
        {kShip, 0, {40, 0, 30}, 14, 90},           // half as fast
        {kTransportCopter, 0, {40, 0, 30}, 9, 90}, // 0.8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " to " << c.towards.x << "," << c.towards.z);
        testVehicle* v = make(c.type, {30, 0, 30});
        v->node->setRotation(oxCVector3d(0, c.heading, 0), OX_TRANSFORM_SET);
        route(v, {{30, 0, 30}, c.towards});
        v->state = GS_TURN;
        int frames = 0;
        // The limit turns a turn that never ends into a wrong frame count instead of a hang. The
        // loop watches pendingState because nothing here takes the request over.
        while (v->pendingState != GS_DRIVE && frames < 100) {
            v->turnTowardsPath();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        // Brings the node's heading into 0 to 360 before comparing, as a turn the short way may
        // leave it negative: -90 becomes 270.
        float heading = std::fmod(v->node->getRotation().y + 360.0f, 360.0f);
        EXPECT_NEAR(heading, c.final, 1e-3);
        EXPECT_EQ(v->turnRemaining, 0.0f);
    }
}

TEST_F(vehicles, WaitingForTheRoute) {
    // The player needs its pool before the cases run, because a unit let go by its battalion is
    // expected to turn up there.
    auto* pool = new nullBattalion(red);
    red->setNullBattalion(pool);
    // A transport manager whose requests are all taken: it refuses every ride.
    jxtest::fillTransportRequests(jxtest::giveTransport(red));
    // pending 0 means that no new state was requested, as when the route is still being worked
    // out. keepsRoute tells whether the unit still holds its request afterwards.
    struct Case {
        const char* what;
        int type;
        bool hasRoute;
        uint8_t status;
        bool inBattalion;
        uint16_t pending;
        bool keepsRoute;
        std::vector<std::string> calls;
        // The unit's path end tells a hero's alight block.
        bool notifies = false;
    } cases[] = {
        {"no route", kTank, false, 0, false, GS_STAND, false, {}},
        {"not ready yet", kTank, true, 0, false, 0, true, {}},
        {"ready", kTank, true, apath::kDone, false, GS_TURN, true, {}},
        {"already there: the arrival stands the unit",
         kTank,
         true,
         apath::kDone | apath::kNoRouteNeeded,
         false,
         GS_STAND,
         false,
         {},
         true},
        {"failed",
         kTank,
         true,
         apath::kDone | apath::kNotAgreed,
         false,
         GS_STAND,
         false,
         {"combat::clearAllTargets", "combat::removeAggression 48"}},
        {"failed in a battalion without an order: no ride, the battalion lets it go",
         kTank,
         true,
         apath::kDone | apath::kNotAgreed,
         true,
         GS_STAND,
         false,
         {"combat::clearAllTargets"}},
        {"a helicopter's battalion lets it go",
         kHelicopter,
         true,
         apath::kDone | apath::kNotAgreed,
         true,
         GS_STAND,
         false,
         {"combat::clearAllTargets"}},
        {"the transport helicopter stays",
         kTransportCopter,
         true,
         apath::kDone | apath::kNotAgreed,
         true,
         GS_STAND,
         false,
         {"combat::clearAllTargets"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testVehicle* v = make(c.type, {10, 0, 10});
        if (c.hasRoute) {
            route(v, {{10, 0, 10}, {20, 0, 10}});
            v->path->status = c.status;
        }
        // An attack that wants two of the type: letting one go leaves the battalion standing.
        battalion* attack = nullptr;
        if (c.inBattalion) {
            attack =
                red->createBattalionAtPosition(AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 0);
            // With two wanted and one taken, letting the unit go shows in both numbers:
            // memberCount falls from 1 to 0 and the wanted count from 2 to 1. The transport
            // helicopter leaves them at 1 and 2.
            attack->addUnitCount(c.type, 2);
            ASSERT_EQ(attack->takeUnit(v), 1);
        }
        v->state = GS_WAIT_FOR_PATH;
        jxtest::clearJournal();
        // Linked at the head of the global list under this unit's handle. Only arriving where no
        // route is needed finishes it; a failed route or a missing one must leave it open.
        eaCHeroAlightBlock alight;
        alight.hero = v->handleRecord.handle;
        alight.next = heroAlightBlockList;
        heroAlightBlockList = &alight;
        v->vehWaitForPath();
        EXPECT_EQ(alight.isFinished(), c.notifies);
        if (attack) {
            // Let go: the unit is in the pool and its place is given up.
            const bool letGo = c.type != kTransportCopter;
            EXPECT_EQ(attack->memberCount, letGo ? 0 : 1);
            EXPECT_EQ(attack->getWanted(c.type), letGo ? 1 : 2);
            EXPECT_EQ(pool->firstOfType(c.type) == v, letGo);
            red->removeBattalion(attack, true);
            pool->handUnitsTo(true);
        }
        EXPECT_EQ(v->pendingState, c.pending);
        EXPECT_EQ(v->path != nullptr, c.keepsRoute);
        // Keeps only journal lines that begin with one of the case's own calls, so their order and
        // number are compared while other lines are ignored. Matching by prefix lets a case leave
        // out a call's arguments.
        std::vector<std::string> names;
        for (const std::string& line : jxtest::journal())
            for (const std::string& call : c.calls)
                if (line.rfind(call, 0) == 0)
                    names.push_back(call);
        EXPECT_EQ(names, c.calls);
        // The unit lives on until TearDown, longer than this case's battalion, so its link to the
        // battalion is cut.
        v->battalion = nullptr;
    }
}

// A unit new from a factory waits for a battalion until its first route ends. When that route
// fails it stands where it is, and there it must still join the battalion that wants its type:
// waiting for ever it is never idle, so no battalion takes it from the pool and one that
// ordered it never fills.
TEST_F(vehicles, ANewUnitWhoseFirstRouteFailsJoinsTheBattalionThatWantsIt) {
    auto* pool = new nullBattalion(red);
    red->setNullBattalion(pool);
    auto* manager = new aiResourceManager(red);
    red->setResourceManager(manager);
    battalion* attack =
        red->createBattalionAtPosition(AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 0);
    attack->addUnitCount(kTank, 1);
    // The failing tank comes first. It joins and fills the single place, leaving the pool, so the
    // second tank is the one the pool then finds first, still waiting and not idle.
    for (const uint8_t status :
         {uint8_t(apath::kDone | apath::kNotAgreed), uint8_t(apath::kDone)}) {
        const bool fails = (status & apath::kNotAgreed) != 0;
        SCOPED_TRACE(fails ? "the route fails" : "the route is found");
        testVehicle* v = make(kTank, {10, 0, 10});
        pool->addUnit(v);
        v->awaitingBattalion = true;
        route(v, {{10, 0, 10}, {20, 0, 10}});
        v->path->status = status;
        v->state = GS_WAIT_FOR_PATH;
        v->vehWaitForPath();
        // A found route is still to be driven: the unit joins only at its end.
        EXPECT_EQ(v->awaitingBattalion, !fails);
        EXPECT_EQ(attack->findMember(v) != nullptr, fails);
        EXPECT_EQ(pool->firstOfType(kTank) == v, !fails);
        if (fails) {
            EXPECT_EQ(attack->getHave(kTank), 1);
            EXPECT_EQ(attack->memberCount, 1);
        } else {
            EXPECT_FALSE(v->isIdle());
        }
    }
    red->removeBattalion(attack, true);
    pool->handUnitsTo(true);
    // The player lets go of the manager before it is deleted, so that clearing the player table in
    // TearDown does not reach a dead object.
    red->setResourceManager(nullptr);
    delete manager;
}

// The whole cycle under the fixed frame: wait, turn, drive along the engine's animation, stand.
TEST_F(vehicles, TheMovementCycleDrivesThroughTheEnginesAnimation) {
    objectInfoTable[kTank]->setMovementSpeed(5.0f);
    testVehicle* tank = make(kTank, {10, 0, 10});
    route(tank, {{10, 0, 10}, {10, 0, 20}, {20, 0, 20}});
    tank->state = GS_WAIT_FOR_PATH;
    tank->path->status = apath::kDone;
    std::vector<uint16_t> states;
    // Taken before the loop because the unit may give up its path. The pointer may be used only
    // while tank->path is set, which each use below checks.
    oxCPath* pathNode = tank->path->getPathNode();
    int frames = 0;
    for (; frames < 200 && tank->path; ++frames) {
        frame();
        // Requests from the last frame take effect here, so each state gets a frame of its own:
        // the first frame waits, the second turns, and the third starts to drive. The tank already
        // faces +z, where the first waypoint lies, so one step ends its turn.
        tank->takeOverState();
        if (states.empty() || states.back() != tank->state)
            states.push_back(tank->state);
        switch (tank->state) {
        case GS_WAIT_FOR_PATH:
            tank->vehWaitForPath();
            break;
        case GS_TURN:
            tank->turnTowardsPath();
            break;
        // vehDrive comes first, as it hangs the tank's node under the path. The path is then
        // updated by hand to carry the node along.
        case GS_DRIVE:
            tank->vehDrive();
            if (tank->path)
                pathNode->update();
            break;
        default:
            break;
        }
        if (tank->state == GS_DRIVE && tank->path && tank->node->getParent() == pathNode &&
            pathNode->getMode() == oxANIMATOR_FINISHED) {
            // The route's end as the unit's arrival handling takes it.
            EXPECT_NEAR(tank->node->getTranslation().x, 20.0f, 1e-3);
            EXPECT_NEAR(tank->node->getTranslation().z, 20.0f, 1e-3);
            break;
        }
    }
    EXPECT_EQ(states, (std::vector<uint16_t>{GS_WAIT_FOR_PATH, GS_TURN, GS_DRIVE}));
    // 20 units at 5 a second take 4 s: 61 frames of 66 ms after the wait and the turn.
    EXPECT_GE(frames, 2 + 61);
    EXPECT_LE(frames, 2 + 63);
}

// The cases run in order of precedence. A target chosen on the move is fired at, but the launcher
// only aims at it. Without one the unit aims at the ordered target, then at the attack order's
// position, and otherwise does not aim.
TEST_F(vehicles, TheDriveFiresOnTheMoveUnlessItIsTheLauncherOrOnABridge) {
    objectInfoTable[kTank]->setMovementSpeed(5.0f);
    testVehicle* enemy = make(kTank, {40, 0, 40}, blue);
    struct Case {
        int type;
        bool moveTarget, orderedTarget, attackOrder;
        std::string expected;
    } cases[] = {
        {kTank, true, true, false, "aimAndFire 40,40"},
        {kLauncher, true, true, false, "aimAt 40,40"},
        {kTank, false, true, false, "aimAt 40,40"},
        {kTank, false, false, true, "aimAt 7,8"},
        {kTank, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        testVehicle* v = make(c.type, {10, 0, 10});
        route(v, {{10, 0, 10}, {10, 0, 30}});
        v->state = GS_DRIVE;
        v->steering->moveTarget = c.moveTarget ? enemy : nullptr;
        v->steering->orderedTarget = c.orderedTarget ? enemy : nullptr;
        if (c.attackOrder) {
            orderPacket attack(ORDER_ATTACK);
            attack.setTargetPosition({7, 0, 8});
            v->orders.add(attack, 0);
        }
        jxtest::clearJournal();
        v->vehDrive();
        std::vector<std::string> aims;
        // The prefix matches both aimAt and aimAndFire but none of the target calls, which begin
        // with "combat::". An empty expectation therefore means that the unit did not aim at all.
        for (const std::string& line : jxtest::journal())
            if (line.rfind("aim", 0) == 0)
                aims.push_back(line);
        EXPECT_EQ(aims, c.expected.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.expected});
    }
}

TEST_F(vehicles, AnAttackTakenUpOnTheMoveLetsGoOfTheRouteOnceItIsDriven) {
    objectInfoTable[kTank]->setMovementSpeed(5.0f);
    testVehicle* enemy = make(kTank, {40, 0, 40}, blue);
    testVehicle* tank = make(kTank, {10, 0, 10});
    tank->orders.add(orderPacket(ORDER_MOVE), 0);
    route(tank, {{10, 0, 10}, {10, 0, 12}});
    tank->path->status = apath::kDone;
    tank->state = GS_DRIVE;
    tank->vehDrive();
    oxCPath* pathNode = tank->path->getPathNode();
    ASSERT_EQ(tank->node->getParent(), pathNode);
    // A target found on the move: the attack begins while the route still runs, under it.
    tank->state = GS_ATTACK;
    tank->steering->attackTarget = enemy;
    tank->vehAttack();
    EXPECT_EQ(tank->node->getParent(), pathNode);
    EXPECT_NE(tank->path, nullptr);
    // The route driven to its end: the attack goes on from where the tank stands.
    for (int i = 0; i < 40 && pathNode->getMode() != oxANIMATOR_FINISHED; ++i) {
        frame();
        pathNode->update();
    }
    ASSERT_EQ(pathNode->getMode(), oxANIMATOR_FINISHED);
    jxtest::clearJournal();
    tank->vehAttack();
    // From here on pathNode may be gone with the path, so it is only compared and no longer
    // followed.
    EXPECT_EQ(tank->path, nullptr);
    EXPECT_NE(tank->node->getParent(), pathNode);
    // Leaving the path must not throw the tank back to where it set out. Its own position is now
    // the route's end, z = 12.
    EXPECT_NEAR(tank->node->getPosition().z, 12.0f, 1e-3);
    // The move is done; the target is still fired at.
    EXPECT_EQ(tank->orders.head, nullptr);
    EXPECT_TRUE(jxtest::journalInOrder({"combat::chooseTarget", "aimAndFire 40,40"}));
}

TEST_F(vehicles, TheAttackRunDivesOverTheTarget) {
    objectInfoTable[kHelicopter]->setMovementSpeed(16.0f);
    testVehicle* plane = make(kHelicopter, {10, 30, 10});
    plane->buildAttackRun({40, 2, 10});
    oxCPath* run = plane->flightPath;
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(plane->node->getParent(), run);
    // Waypoints are relative to the target: x runs along the line of flight, from 256 before it to
    // 256 beyond, and the low point of 8 lies over it. The sway to -10 and then 10 in z is the
    // same on both sides.
    const float expected[15][3] = {{-256, 18, 0}, {-192, 18, 0}, {-160, 18, 0},  {-128, 18, 0},
                                   {-96, 18, 0},  {-64, 17, 0},  {-32, 14, -10}, {0, 8, 0},
                                   {32, 14, 10},  {64, 17, 0},   {96, 18, 0},    {128, 18, 0},
                                   {160, 18, 0},  {192, 18, 0},  {256, 18, 0}};
    ASSERT_EQ(run->getNumWaypoints(), 15);
    double length = 0.0;
    for (int i = 0; i < 15; ++i) {
        const oxCVector3d p = run->getWaypointPosition(i);
        EXPECT_FLOAT_EQ(p.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(p.y, expected[i][1]) << i; // the target's height 2 (no terrain: 0)
        EXPECT_FLOAT_EQ(p.z, expected[i][2]) << i;
        if (i > 0) {
            const double dx = expected[i][0] - expected[i - 1][0];
            const double dy = expected[i][1] - expected[i - 1][1];
            const double dz = expected[i][2] - expected[i - 1][2];
            length += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    // The segments add up to about 519.47, so at speed 16 the run takes about 32.47 seconds.
    EXPECT_NEAR(run->getDuration(), length / 16.0, 1e-3);
    EXPECT_FLOAT_EQ(run->getTranslation().x, 40.0f);
    EXPECT_FLOAT_EQ(run->getTranslation().z, 10.0f);
    // The run lies along the line from the aircraft to the target (here +x: angle 0).
    EXPECT_NEAR(run->getRotation().y, 0.0f, 1e-4);
    EXPECT_EQ(plane->node->getOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND), 0u);
    // A second run replaces the first.
    plane->buildAttackRun({10, 0, 40});
    EXPECT_NE(plane->flightPath, nullptr);
    EXPECT_NEAR(plane->flightPath->getRotation().y, 90.0f, 1e-3);
}

TEST_F(vehicles, NeutralAndNewOwnersKeepTheBooks) {
    struct Case {
        const char* what;
        bool neutral;
        player* to;
    } cases[] = {{"to the neutral player", true, nullptr}, {"to blue", false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testVehicle* v = make(kTank, {10, 0, 10});
        route(v, {{10, 0, 10}, {20, 0, 10}});
        battalion* attack =
            red->createBattalionAtPosition(AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 0);
        attack->addUnitCount(kTank, 2);
        ASSERT_EQ(attack->takeUnit(v), 1);
        // Any value but 0 serves, so that clearing it can be seen.
        v->guardHandle = 77;
        v->orders.add(orderPacket(ORDER_MOVE), 0);
        // Counted after make(), so the new tank is already in red's number. The unit must leave
        // one count and enter the other exactly once.
        const int redBefore = red->getTypeCount(kTank);
        const int blueBefore = blue->getTypeCount(kTank);
        const int neutralBefore = neutral->getTypeCount(kTank);
        jxtest::clearJournal();
        if (c.neutral)
            v->makeNeutral();
        else
            EXPECT_FALSE(v->transferTo(blue));
        player* now = c.neutral ? neutral : blue;
        EXPECT_EQ(v->owner, now);
        EXPECT_EQ(red->getTypeCount(kTank), redBefore - 1);
        EXPECT_EQ(now->getTypeCount(kTank), (c.neutral ? neutralBefore : blueBefore) + 1);
        EXPECT_EQ(v->path, nullptr);
        EXPECT_EQ(v->orders.count, 0);
        EXPECT_EQ(v->battalion, nullptr);
        EXPECT_EQ(v->pendingState, GS_STAND);
        // It left its battalion, whose place for it stays open.
        EXPECT_EQ(attack->memberCount, 0);
        // Unlike after a failed route, the battalion does not give up the place: a spare record
        // for the tank's type remains to be filled again.
        ASSERT_NE(attack->spareRecords, nullptr);
        EXPECT_EQ(attack->spareRecords->type, kTank);
        red->removeBattalion(attack, true);
        if (c.neutral) {
            EXPECT_TRUE(v->becameNeutral);
            EXPECT_EQ(v->guardHandle, 0);
            EXPECT_EQ(v->combat, getDummyCombat());
            // Both outcomes are checked for the selection mark: a neutral unit loses it, while one
            // handed to blue has it set.
            EXPECT_EQ(v->selection.flags & jxselect::kMarked, 0);
            EXPECT_EQ(v->timer->kind, commandObjTimer::kIdle);
        } else {
            EXPECT_NE(v->selection.flags & jxselect::kMarked, 0);
        }
    }
}

TEST_F(vehicles, AVehicleWithAFlightPathComesBackFromAnArchive) {
    objectInfoTable[kHelicopter]->setMovementSpeed(16.0f);
    testVehicle* plane = make(kHelicopter, {10, 30, 10});
    plane->buildAttackRun({40, 2, 10});
    // Values that differ from the defaults, so a field left out of the archive shows up as a
    // mismatch.
    plane->spareFloat = 1.5f;
    plane->turnRemaining = -33.0f;
    plane->initialRotation[1] = 45.0f;
    // The players are written before the vehicle that refers to one of them as its owner. The
    // reader has to take them back in the same order.
    std::vector<player*> table = {neutral, red, blue};
    poCArchive out;
    out.openMemory();
    for (player*& p : table)
        out.serialize(p, false);
    testVehicle* written = plane;
    out.serialize(written, false);
    ASSERT_TRUE(out.close()) << out.getError();
    const std::vector<unsigned char> bytes = out.getBytes();

    // Reads the players and the vehicle; what was read belongs to the caller.
    auto read = [&](size_t size, std::vector<player*>& players, testVehicle*& unit) {
        poCArchive in;
        if (!in.openMemory(bytes.data(), size))
            return false;
        for (size_t i = 0; i < table.size(); ++i) {
            player* p = nullptr;
            in.serialize(p, true);
            if (in.claim(p))
                players.push_back(p);
        }
        in.serialize(unit, true);
        if (!in.claim(unit))
            unit = nullptr;
        // Closing reports whether the whole read succeeded, so objects may have been claimed even
        // when this is false. The caller disposes of them in either case.
        return in.close();
    };
    std::vector<player*> players;
    testVehicle* copy = nullptr;
    ASSERT_TRUE(read(bytes.size(), players, copy));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->spareFloat, 1.5f);
    EXPECT_FLOAT_EQ(copy->turnRemaining, -33.0f);
    EXPECT_FLOAT_EQ(copy->initialRotation[1], 45.0f);
    EXPECT_EQ(copy->dustNode, nullptr);
    ASSERT_NE(copy->flightPath, nullptr);
    ASSERT_EQ(copy->flightPath->getNumWaypoints(), 15);
    for (int i = 0; i < 15; ++i) {
        const oxCVector3d a = plane->flightPath->getWaypointPosition(i);
        const oxCVector3d b = copy->flightPath->getWaypointPosition(i);
        EXPECT_FLOAT_EQ(a.x, b.x);
        EXPECT_FLOAT_EQ(a.y, b.y);
        EXPECT_FLOAT_EQ(a.z, b.z);
    }
    EXPECT_FLOAT_EQ(copy->flightPath->getDuration(), plane->flightPath->getDuration());
    // The unit goes before its owner, in the same order as in TearDown. Clearing the list and the
    // pointer lets the list serve again for the cut archives.
    auto dispose = [](std::vector<player*>& ps, testVehicle*& unit) {
        delete unit;
        unit = nullptr;
        for (player* p : ps)
            delete p;
        ps.clear();
    };
    dispose(players, copy);

    // Cut archives fail cleanly and leave nothing behind.
    for (size_t cut = bytes.size() / 2; cut < bytes.size(); cut += 7) {
        testVehicle* lost = nullptr;
        EXPECT_FALSE(read(cut, players, lost)) << cut;
        dispose(players, lost);
    }
}

} // namespace
