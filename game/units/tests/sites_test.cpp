// The building site tests against a brute-force scan of a small crowded map: objects of every
// kind the tests tell apart (walls, towers, gates and bridges; idle friends; busy friends;
// enemies; units driving away and driving in) stand at seeded places, and every footprint of a
// sweep of sites is judged by the object map's query and by a scan of every object with what its
// kind says of it. Then the Part's own cases: friends sent off the site and the wait for them,
// an enemy on the site, the margin test's routes, and the orders that are never moved aside.
#include "units/buildsites.h"
#include "units/const_rob.h"
#include "units/htank.h"
#include "units/tests/unitworld.h"

#include "oxlockstep.h"

#include "oxpath.h"

#include <algorithm>
#include <map>

namespace {

using namespace unittest;

// What a placed object is, for the scan.
enum class kind {
    structurePassed, // a wall piece, tower, gate or bridge: never blocks the robot's test
    idleFriend,      // a friend's object with nothing to do: may be moved aside
    busyFriend,      // a friend attacking: may not be moved
    enemy,           // blocks every test
    drivingAway,     // a unit of the robot's owner whose ready route ends far off the site
    drivingIn,       // one whose ready route ends at the site
    self,            // the robot that asks
};

struct placed {
    int32_t handle;
    kind what;
};

class sites : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        robot = make<constRob>(red, constRob::kType, objpos(2, 0, 2));
        ASSERT_NE(robot, nullptr);
        placedObjects.push_back({robot->handleRecord.handle, kind::self});
    }

    // An object of the kind at the position.
    commandObj* place(kind what, objpos at) {
        commandObj* o = nullptr;
        switch (what) {
        case kind::structurePassed: {
            static const int types[] = {kWallTower, kWall, 42, kBridge};
            o = make(red, types[placedObjects.size() % 4], at);
            break;
        }
        case kind::idleFriend:
            o = make(placedObjects.size() % 2 ? green : red, 10, at);
            break;
        case kind::busyFriend:
            o = make(red, 10, at);
            o->orders.add(orderPacket(ORDER_MOVE), 0);
            o->state = GS_ATTACK;
            break;
        case kind::enemy:
            o = make(blue, placedObjects.size() % 2 ? 10 : kRadar, at);
            break;
        case kind::drivingAway:
        case kind::drivingIn: {
            auto* u = make<sob>(red, 10, at);
            // Driving in: a route to a point beside it (a route to where it stands has no path).
            const objpos end = what == kind::drivingAway ? objpos(60, 0, 60)
                                                         : objpos(at.x + 0.25f, 0, at.z + 0.25f);
            u->path = new apath(at, end, u->routeVehicle);
            u->state = GS_DRIVE;
            o = u;
            break;
        }
        case kind::self:
            // The robot that asks stands from the start.
            break;
        }
        if (o) {
            o->position = at;
            o->setPositionFrom(at);
            theObjectMap->move(o);
            placedObjects.push_back({o->handleRecord.handle, what});
        }
        return o;
    }

    // The crowd: a kind at every other place of a seeded scatter over the west of the map.
    void crowd(uint32_t seed, int count) {
        uint32_t s = seed;
        const auto next = [&s](int bound) {
            s = s * 1103515245u + 12345u;
            return int((s >> 16) % uint32_t(bound));
        };
        for (int i = 0; i < count; ++i) {
            const objpos at(4.0f + float(next(2400)) / 100.0f, 0.0f,
                            4.0f + float(next(2400)) / 100.0f);
            place(kind(next(6)), at);
        }
    }

    oxCNode* modelAt(int type, objpos at) {
        oxCNode* m = engine->createModel(at.x, at.y, at.z, type, oxCColour(0, 0, 0, 255));
        models.push_back(m);
        return m;
    }
    void TearDown() override {
        for (oxCNode* m : models)
            engine->freeModel(m, 0);
        unitWorld::TearDown();
    }

    // The scan: every placed object whose position lies in the box, with its kind.
    std::vector<placed> inBox(float x0, float z0, float x1, float z1) const {
        std::vector<placed> found;
        for (const placed& p : placedObjects) {
            commandObj* o = obj_index_list::getObject(p.handle);
            if (o && o->position.x >= x0 && o->position.x <= x1 && o->position.z >= z0 &&
                o->position.z <= z1)
                found.push_back(p);
        }
        return found;
    }

    constRob* robot = nullptr;
    std::vector<placed> placedObjects;
    std::vector<oxCNode*> models;
};

TEST_F(sites, EveryTestAgreesWithAScanOfTheCrowdedMap) {
    crowd(7, 120);
    int judged = 0, blockedSites = 0;
    for (int type : {kRadar, kWallTower, kHeavyGun})
        for (float x = 5.0f; x < 26.0f; x += 2.5f)
            for (float z = 5.0f; z < 26.0f; z += 3.25f) {
                SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(x) + ", " +
                             std::to_string(z));
                oxCNode* model = modelAt(type, objpos(x, 0, z));
                const buildSites::cellBox f = buildSites::footprintOf(model, type);
                if (buildSites::isSingleCellType(type)) {
                    EXPECT_EQ(f.x0, std::trunc(x));
                    EXPECT_EQ(f.z1, std::trunc(z) + 1.0f);
                } else {
                    EXPECT_EQ(f.x0, std::floor(f.x0));
                    EXPECT_EQ(f.x1, std::ceil(f.x1));
                    EXPECT_GE(f.width(), 5);
                }
                const std::vector<placed> there = inBox(f.x0, f.z0, f.x1, f.z1);
                // The robot's own test with the owner's number, and without one.
                const bool clearScan =
                    std::none_of(there.begin(), there.end(), [](const placed& p) {
                        return p.what == kind::busyFriend || p.what == kind::enemy;
                    });
                const bool clearScanNoFriends =
                    std::none_of(there.begin(), there.end(), [](const placed& p) {
                        return p.what != kind::structurePassed && p.what != kind::self;
                    });
                std::vector<uint8_t> grid(size_t((f.width() + 2) * (f.depth() + 2)), 1);
                EXPECT_EQ(
                    robot->isSiteClearForBuilding(model, grid.data(), type, red->getPlayerNumber()),
                    clearScan);
                EXPECT_EQ(robot->isSiteClearForBuilding(model, nullptr, type, -1),
                          clearScanNoFriends);
                // Blocked cells lie under a blocker, inside the footprint; the margin stays 1.
                for (int j = 0; j < f.depth() + 2; ++j)
                    for (int i = 0; i < f.width() + 2; ++i) {
                        const uint8_t cell = grid[size_t(j * (f.width() + 2) + i)];
                        if (i == 0 || j == 0 || i == f.width() + 1 || j == f.depth() + 1)
                            EXPECT_EQ(cell, 1);
                    }
                if (clearScan)
                    EXPECT_EQ(std::count(grid.begin(), grid.end(), 0), 0);
                else
                    EXPECT_GT(std::count(grid.begin(), grid.end(), 0), 0);
                // The units on the footprint.
                std::vector<int32_t> units;
                collectUnitsOnFootprint(model, type, units);
                std::vector<int32_t> scanUnits;
                for (const placed& p : there)
                    if (obj_index_list::getObject(p.handle)->objType <= 31)
                        scanUnits.push_back(p.handle);
                std::sort(units.begin(), units.end());
                std::sort(scanUnits.begin(), scanUnits.end());
                EXPECT_EQ(units, scanUnits);
                // None moving: no route, no moving state.
                const bool stillScan = std::none_of(there.begin(), there.end(), [](auto& p) {
                    return p.what == kind::drivingAway || p.what == kind::drivingIn;
                });
                EXPECT_EQ(isSiteClearOfMovingUnits(model, type), stillScan);
                // The margin test without an object to exempt: only units whose route leads out
                // of the grown box pass.
                const float m = 1.5f;
                const objpos site(x, 0, z);
                float bx0 = f.x0 - m, bz0 = f.z0 - m, bx1 = f.x1 + m, bz1 = f.z1 + m;
                if (buildSites::isSingleCellType(type)) {
                    bx0 = std::trunc(x) - m;
                    bx1 = std::trunc(x) + m;
                    bz0 = std::trunc(z) + 1.0f - m;
                    bz1 = std::trunc(z) + 1.0f + m;
                }
                const std::vector<placed> grown = inBox(bx0, bz0, bx1, bz1);
                uint8_t found = 9;
                EXPECT_EQ(isBuildSiteFree(model, site, type, m, found, nullptr),
                          std::all_of(grown.begin(), grown.end(),
                                      [](const placed& p) { return p.what == kind::drivingAway; }));
                EXPECT_EQ(found, 0);
                ++judged;
                blockedSites += !clearScan;
            }
    // The sweep saw both answers.
    EXPECT_GT(judged, 100);
    EXPECT_GT(blockedSites, 10);
    EXPECT_LT(blockedSites, judged);
}

TEST_F(sites, WallsTowersGatesAndBridgesNeverBlockAndIdleFriendsAreSentOff) {
    const objpos site(12.5f, 0, 12.5f);
    oxCNode* model = modelAt(kRadar, site);
    for (int t : {kWallTower, kWall, 42, kBridge})
        make(red, t, objpos(12, 0, 12 + 0.2f * float(t - kWallTower)));
    commandObj* tank = place(kind::idleFriend, objpos(11.5f, 0, 13.5f));
    ASSERT_TRUE(robot->isSiteClearForBuilding(model, nullptr, kRadar, red->getPlayerNumber()));
    EXPECT_TRUE(robot->clearSiteOfUnits(model, kRadar));
    ASSERT_NE(tank->orders.head, nullptr);
    EXPECT_EQ(tank->orders.head->packet.type, ORDER_MOVE_UNRESTRICTED);
    const objpos spot = tank->orders.head->packet.getPosition();
    const buildSites::cellBox f = buildSites::footprintOf(model, kRadar);
    EXPECT_FALSE(spot.x >= f.x0 && spot.x <= f.x1 && spot.z >= f.z0 && spot.z <= f.z1)
        << spot.x << ", " << spot.z;
    // The footprint's cells are free again once the units are sent.
    for (int z = int(f.z0); z < int(f.z1); ++z)
        for (int x = int(f.x0); x < int(f.x1); ++x)
            EXPECT_EQ(attributeMap::getCell(x, z) & attributeMap::kBlocked, 0u);
    // While the tank still stands or waits for its route, the site is not clear of moving units.
    tank->state = GS_WAIT_FOR_PATH;
    EXPECT_FALSE(isSiteClearOfMovingUnits(model, kRadar));
}

TEST_F(sites, AnEnemyOnTheSiteFailsTheTestAndTheClearingMovesNobody) {
    const objpos site(12.5f, 0, 12.5f);
    oxCNode* model = modelAt(kRadar, site);
    commandObj* friendTank = place(kind::idleFriend, objpos(11.5f, 0, 13.5f));
    commandObj* enemyTank = make(blue, 10, objpos(13.5f, 0, 11.5f));
    ASSERT_NE(enemyTank, nullptr);
    EXPECT_FALSE(robot->isSiteClearForBuilding(model, nullptr, kRadar, red->getPlayerNumber()));
    EXPECT_FALSE(robot->clearSiteOfUnits(model, kRadar));
    EXPECT_EQ(friendTank->orders.head, nullptr);
}

TEST_F(sites, UnitsAttackingOrBuildingAreNeverMovedAside) {
    const struct {
        const char* what;
        int32_t order;
        uint16_t state;
        bool movable;
    } cases[] = {{"idle", ORDER_NULL, GS_STAND, true},
                 {"moving", ORDER_MOVE, GS_DRIVE, true},
                 {"attacking an enemy", ORDER_ATTACK_NME, GS_STAND, false},
                 {"building", ORDER_BUILD_NOW, GS_STAND, false},
                 {"firing on a move", ORDER_MOVE, GS_ATTACK, false},
                 {"waiting for all clear", ORDER_AWAIT_ALL_CLEAR, GS_STAND, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tank = make<htank>(red, 10, objpos(20, 0, 20));
        if (c.order != ORDER_NULL)
            tank->orders.add(orderPacket(c.order), 0);
        tank->state = c.state;
        EXPECT_EQ(robot->isMovableFriend(tank), c.movable);
        tank->orders.clear();
        theObjectHandler->deleteObject(tank);
    }
    // Another player's: an ally's idle unit may be moved, an enemy's never.
    auto* ally = make<htank>(green, 10, objpos(22, 0, 20));
    auto* enemy = make<htank>(blue, 10, objpos(24, 0, 20));
    EXPECT_TRUE(robot->isMovableFriend(ally));
    EXPECT_FALSE(robot->isMovableFriend(enemy));
}

TEST_F(sites, TheMarginTestPassesAUnitDrivingAwayAndRefusesOneDrivingIn) {
    const objpos site(12.5f, 0, 12.5f);
    oxCNode* model = modelAt(kRadar, site);
    place(kind::drivingAway, objpos(12, 0, 12));
    uint8_t found = 0;
    EXPECT_TRUE(isBuildSiteFree(model, site, kRadar, 1.0f, found, nullptr));
    place(kind::drivingIn, objpos(13, 0, 13));
    EXPECT_FALSE(isBuildSiteFree(model, site, kRadar, 1.0f, found, nullptr));
    // With the robot exempt: it finds itself, and its owner's idle units pass.
    robot->position = objpos(12.2f, 0, 12.8f);
    robot->setPositionFrom(robot->position);
    theObjectMap->move(robot);
    EXPECT_TRUE(isBuildSiteFree(model, site, kRadar, 1.0f, found, robot));
    EXPECT_EQ(found, 1);
    // The same on a model the test makes of the type.
    EXPECT_TRUE(isBuildSiteFreeForType(site, kRadar, 1.0f, found, robot));
    EXPECT_EQ(found, 1);
}

} // namespace
