// The planes: the strike path's fifteen waypoints against the table turned by the ground line's
// angle, the fighter's one bomb at the first tick in range, its shot at the farthest enemy
// aircraft strictly within the height window, the stealth bomber's scattered load against a model
// of the gameplay generator, the marker for the local player only (and a run without it when its
// model cannot be made), the end of the run, and the fighter bomb's infection of enemy buildings.
#include "catalogue/objinfo.h"
#include "units/attaheli.h"
#include "units/fighter.h"
#include "units/stealth.h"
#include "units/tests/unitworld.h"

#include "world/building.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxpath.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The run's points (along, height above the base, across).
constexpr float kRun[15][3] = {{-256, 16, 0}, {-192, 16, 0}, {-160, 16, 0},  {-128, 16, 0},
                               {-96, 16, 0},  {-64, 15, 0},  {-32, 12, -10}, {0, 6, 0},
                               {32, 12, 10},  {64, 15, 0},   {96, 16, 0},    {128, 16, 0},
                               {160, 16, 0},  {192, 16, 0},  {256, 16, 0}};

// The shots of the live list, by weapon index.
std::vector<genericBullet*> shotsOf(int weapon) {
    std::vector<genericBullet*> out;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (auto* b = dynamic_cast<genericBullet*>(e->object))
            if (b->weaponIndex == weapon)
                out.push_back(b);
    return out;
}

float rangeOf(strikePlane* plane, int weapon) {
    const OBJ_TYPE type = plane->combat->getWeaponType();
    return type > 0 ? objectInfoTable[type]->getTargetMaxRange(weapon) : 0.0f;
}

class planes : public unitWorld {
  protected:
    void attack(strikePlane* plane, const objpos& target) {
        orderPacket o(ORDER_ATTACK, 0);
        o.setTargetPosition(target);
        plane->orders.add(o, 0);
        plane->executeOrder();
    }
};

TEST_F(planes, TheStrikePathRunsThroughTheTargetTurnedByTheLineFromTheServiceBuilding) {
    const objpos target(32, 0, 32);
    const struct {
        const char* what;
        bool withBuilding;
        objpos building;
    } cases[] = {{"no building", false, {}},
                 {"a building due west", true, {12, 0, 32}},
                 {"a building to the south-west", true, {20, 0, 14}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* plane = make<fighter>(red, fighter::kType, objpos(5, 0, 5));
        ASSERT_NE(plane, nullptr);
        commandObj* hangar = c.withBuilding ? make(red, kAirHanger, c.building) : nullptr;
        if (hangar)
            plane->serviceHandle = hangar->handleRecord.handle;
        attack(plane, target);
        oxCPath* run = plane->flightPath;
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(run->getNumWaypoints(), 15);
        EXPECT_EQ(plane->getNode()->getParent(), run);
        const float angle =
            c.withBuilding ? std::atan2(target.z - c.building.z, target.x - c.building.x) : 0.0f;
        for (int i = 0; i < 15; ++i) {
            const float along = kRun[i][0], across = kRun[i][2];
            const oxCVector3d w = run->getWaypointPosition(i);
            EXPECT_NEAR(w.x, target.x + std::cos(angle) * along - std::sin(angle) * across, 1e-3f)
                << i;
            EXPECT_NEAR(w.z, target.z + std::cos(angle) * across + std::sin(angle) * along, 1e-3f)
                << i;
            EXPECT_NEAR(w.y, kRun[i][1], 1e-3f) << i;
        }
        EXPECT_EQ(run->getMode(), oxANIMATOR_PLAYONCE);
        EXPECT_EQ(plane->pendingState, GS_ATTACK);
        // The queue is closed behind the strike.
        EXPECT_EQ(plane->orders.flags & orderList::open, 0);
        theObjectHandler->deleteObject(plane);
        if (hangar)
            theObjectHandler->deleteObject(hangar);
    }
}

TEST_F(planes, TheFighterDropsOneBombAtTheFirstTickItsTargetIsInRange) {
    auto* plane = make<fighter>(red, fighter::kType, objpos(5, 0, 5));
    ASSERT_NE(plane, nullptr);
    const objpos target(32, 0, 32);
    attack(plane, target);
    const float r0 = rangeOf(plane, 0);
    ASSERT_GT(r0, 0.0f);
    float lastDistance = -1.0f;
    int tick = 0;
    for (; tick < 2000 && !plane->bombDropped; ++tick) {
        lastDistance = plane->updatePosition().distanceSquaredXZ(target);
        frame();
    }
    ASSERT_TRUE(plane->bombDropped);
    // The tick before it was still out of range.
    EXPECT_GE(lastDistance, r0 * r0);
    EXPECT_LT(plane->position.distanceSquaredXZ(target), r0 * r0);
    const auto bombs = shotsOf(0);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->objType, fighter::kBulletType);
    // The rest of the run drops nothing more, and the plane goes at its end.
    const int32_t handle = plane->handleRecord.handle;
    for (int i = 0; i < 3000 && obj_index_list::getObject(handle); ++i) {
        frame();
        EXPECT_LE(shotsOf(0).size(), 1u);
    }
    EXPECT_EQ(obj_index_list::getObject(handle), nullptr);
}

TEST_F(planes, TheFighterShootsTheFarthestEnemyAircraftStrictlyInsideTheHeightWindow) {
    auto* plane = make<fighter>(red, fighter::kType, objpos(10, 0, 10));
    ASSERT_NE(plane, nullptr);
    plane->getNode()->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
    plane->getNode()->setTranslation(oxCVector3d(10, 10, 10), OX_TRANSFORM_SET);
    plane->updatePosition();
    const float r1 = rangeOf(plane, 1);
    ASSERT_GT(r1, 0.5f);
    // The probe circle's centre lies 2 r1 ahead (heading 0: +z).
    const objpos probe(10, 10, 10 + 2.0f * r1);
    auto heli = [&](player* owner, float dz, float height) {
        auto* h = make<attaheli>(owner, attaheli::kType, objpos(probe.x, 0, probe.z + dz));
        h->getNode()->setTranslation(oxCVector3d(probe.x, height, probe.z + dz), OX_TRANSFORM_SET);
        h->updatePosition();
        theObjectMap->move(h);
        return h;
    };
    const struct {
        const char* what;
        float height;
        bool shot;
    } heights[] = {{"8 above", 18.0f, false},
                   {"8 below", 2.0f, false},
                   {"just inside above", 17.9f, true},
                   {"just inside below", 2.1f, true}};
    for (const auto& c : heights) {
        SCOPED_TRACE(c.what);
        attaheli* h = heli(blue, 0.0f, c.height);
        EXPECT_EQ(plane->findAircraftAhead() == h, c.shot);
        theObjectHandler->deleteObject(h);
    }
    // Of three, the farthest from the fighter; a friend farther still does not count.
    attaheli* near = heli(blue, -0.6f * r1, 10.0f);
    attaheli* far = heli(blue, 0.6f * r1, 10.0f);
    attaheli* mid = heli(blue, 0.0f, 10.0f);
    heli(green, 0.9f * r1, 10.0f);
    EXPECT_EQ(plane->findAircraftAhead(), far);
    (void)near;
    (void)mid;
}

TEST_F(planes, TheStealthBomberDropsItsLoadScatteredAsTheGeneratorSays) {
    auto* plane = make<stealth>(red, stealth::kType, objpos(10, 0, 10));
    ASSERT_NE(plane, nullptr);
    const objpos target(31, 0, 30);
    attack(plane, target);
    plane->ammo[0] = 5;
    const OBJ_TYPE type = plane->combat->getWeaponType();
    ASSERT_GT(type, 0);
    const float spread = 10.0f * objectInfoTable[type]->getShotAccuracy(0);
    gameRandom.setSeed(2024);
    uint32_t state = 2024;
    auto draw = [&state](float a, float b) {
        state = (state * 43u + 1509u) % 65536u;
        return a + float(state) * (b - a) / 65535.0f;
    };
    const float rangeSq = objectInfoTable[type]->getTargetMaxRangeSQ(0);
    const float accuracy = objectInfoTable[type]->getShotAccuracy(0);
    const size_t before = shotsOf(0).size();
    for (int i = 0; i < 2000 && !plane->bombDropped; ++i)
        frame();
    ASSERT_TRUE(plane->bombDropped);
    // Where it was as it dropped.
    const objpos from = plane->position;
    const auto bombs = shotsOf(0);
    ASSERT_EQ(bombs.size(), before + 5);
    EXPECT_EQ(plane->ammo[0], 0);
    // The run's draws: before each bomb after the first its offset from the target, x then z,
    // within the spread; and each bomb's own scatter as every lobbed shot's (an angle, then a
    // distance), which moves where it lands but not its target.
    std::vector<objpos> expected;
    for (int i = 0; i < 5; ++i) {
        objpos aim = target;
        if (i > 0) {
            const float dx = draw(0.0f, 2.0f * spread) - spread;
            const float dz = draw(0.0f, 2.0f * spread) - spread;
            EXPECT_LE(std::abs(dx), spread);
            EXPECT_LE(std::abs(dz), spread);
            aim = objpos(target.x + dx, target.y, target.z + dz);
        }
        const float rMax = from.distanceSquaredXZ(aim) / rangeSq * accuracy * 10.0f;
        const float angle = draw(0.0f, 359.99f) / 57.29577951f;
        const float r = draw(0.0f, rMax);
        (void)angle;
        (void)r;
        expected.push_back(aim);
    }
    EXPECT_EQ(gameRandom.getSeed(), int(state)) << "the run's draws, no more";
    // Each predicted aim is one new bomb's target (the list keeps its own order).
    for (size_t i = 0; i < 5; ++i) {
        int matches = 0;
        for (size_t j = before; j < bombs.size(); ++j) {
            const oxCVector3d& end = bombs[j]->targetPosition;
            if (std::abs(end.x - expected[i].x) < 0.01f && std::abs(end.z - expected[i].z) < 0.01f)
                ++matches;
        }
        EXPECT_EQ(matches, 1) << i;
    }
}

TEST_F(planes, AStealthBomberOfUnlimitedBombsDropsOneAndAPlaneWithoutAPathEnds) {
    auto* plane = make<stealth>(red, stealth::kType, objpos(10, 0, 10));
    attack(plane, objpos(31, 0, 30));
    plane->ammo[0] = -1;
    const size_t before = shotsOf(0).size();
    for (int i = 0; i < 2000 && !plane->bombDropped; ++i)
        frame();
    ASSERT_TRUE(plane->bombDropped);
    EXPECT_EQ(shotsOf(0).size(), before + 1);
    auto* idle = make<fighter>(red, fighter::kType, objpos(10, 0, 40));
    idle->state = GS_ATTACK;
    idle->strike();
    EXPECT_NE(idle->flags & game_object::kDeadFlag, 0u);
}

TEST_F(planes, OnlyTheLocalPlayersPlaneShowsTheTargetMarker) {
    for (player* owner : {red, blue}) {
        SCOPED_TRACE(owner == red ? "local" : "other");
        auto* plane = make<fighter>(owner, fighter::kType, objpos(5, 0, 5));
        attack(plane, objpos(40, 0, 40));
        plane->strike();
        EXPECT_EQ(plane->targetMarker != nullptr, owner == red);
        if (plane->targetMarker) {
            EXPECT_NEAR(plane->targetMarker->getTranslation().y, 2.0f, 1e-4f);
        }
        theObjectHandler->deleteObject(plane);
    }
}

TEST_F(planes, APlaneWhoseMarkerCannotBeMadeFliesItsStrikeWithoutIt) {
    const struct {
        const char* what;
        int type;
        int marker;
    } cases[] = {{"fighter", fighter::kType, fighter::kTargetMarker},
                 {"stealth bomber", stealth::kType, stealth::kTargetMarker}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker's model refused by the database, as a file that failed to load.
        const int32_t savedId = engine->modelIds[c.marker];
        engine->modelIds[c.marker] = -1;
        auto* plane = dynamic_cast<strikePlane*>(make(red, c.type, objpos(5, 0, 5)));
        ASSERT_NE(plane, nullptr);
        attack(plane, objpos(40, 0, 40));
        const size_t before = shotsOf(0).size();
        bool everMarked = false;
        for (int i = 0; i < 2000 && !plane->bombDropped; ++i) {
            frame();
            everMarked = everMarked || plane->targetMarker != nullptr;
        }
        EXPECT_FALSE(everMarked);
        EXPECT_TRUE(plane->bombDropped);
        EXPECT_GT(shotsOf(0).size(), before);
        // And the run goes on to the path's end.
        bool gone = false;
        for (int i = 0; i < 4000 && !gone; ++i) {
            frame();
            gone = true;
            for (jxCObjectHandler::entry* e = theObjectHandler->first();
                 e != theObjectHandler->end(); e = e->next)
                gone = gone && e->object != plane;
        }
        EXPECT_TRUE(gone);
        engine->modelIds[c.marker] = savedId;
        if (!gone)
            theObjectHandler->deleteObject(plane);
    }
}

TEST_F(planes, TheFighterBombInfectsUnshieldedEnemyBuildingsInItsBlast) {
    auto* plane = make<fighter>(red, fighter::kType, objpos(5, 0, 5));
    const float radius = objectInfoTable[fighter::kBulletType]->getShotDamageRadius(0);
    ASSERT_GT(radius, 1.0f);
    auto* enemy = dynamic_cast<building*>(make(blue, kFactory, objpos(40, 0, 40)));
    auto* own = dynamic_cast<building*>(make(red, kFactory, objpos(40, 0, 40 + radius * 0.5f)));
    auto* allied =
        dynamic_cast<building*>(make(green, kFactory, objpos(40 + radius * 0.5f, 0, 40)));
    auto* far = dynamic_cast<building*>(make(blue, kFactory, objpos(40 + radius + 4, 0, 40)));
    ASSERT_TRUE(enemy && own && allied && far);
    genericBullet* bomb = createShot(plane, 0);
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->objType, fighter::kBulletType);
    bomb->position = objpos(40, 0, 40);
    bomb->fighterBulletBlast();
    EXPECT_TRUE(enemy->isInfected());
    EXPECT_FALSE(own->isInfected());
    EXPECT_FALSE(allied->isInfected());
    EXPECT_FALSE(far->isInfected());
    delete bomb;
}

} // namespace
