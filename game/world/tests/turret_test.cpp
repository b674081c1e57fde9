// Turrets on the test turret model, read back from its spinners: binding, rates and limits, turns
// and tilts, coarse and fine aim (lobbed too), firing one node or all, the idle animations, and
// the saved forms with the nodes and spinner state bound again on loading.
#include "neterror.h"
#include "oxanimator.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "world/objecthandler.h"
#include "world/shot.h"
#include "world/tests/combattestworld.h"
#include "world/tests/testturret.h"
#include "world/turret.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace combattest;
using turrettest::makeTurretModel;

class turrets : public world {
  protected:
    void SetUp() override {
        world::SetUp();
        m = makeTurretModel(oxCVector3d(50.0f, 0.0f, 50.0f));
        hull.reset(m.hull);
        // Turning speed 36 (a circle in 3.6 s); barrel from -5 to 20 degrees of elevation.
        objectInfo* shot = objectInfoTable[kShot];
        shot->setTurretturningspeed(36, 0);
        shot->setBarrelmaxelevation(20, 0);
        shot->setBarrelminelevation(-5, 0);
        shot->setMovementType(0, 0);
    }
    void TearDown() override {
        hull.reset();
        world::TearDown();
    }
    std::unique_ptr<turret> makeTurret() {
        auto t = std::make_unique<turret>(m.hull);
        t->setupFromWeapon(objectInfoTable[kShot], 0);
        return t;
    }
    // The turret body's own turn as the spinner leaves it, then the turret's reading.
    void turnBodyTo(turret& t, float degrees) {
        m.turretBody->setRotation(OX_AXIS_Y, degrees, OX_TRANSFORM_SET);
        t.update();
    }

    turrettest::model m;
    std::unique_ptr<oxCNode> hull;
};

TEST_F(turrets, BindingFindsTheTurretBarrelAndFireNodesAndHoldsTheSpinners) {
    m.hull->setData(0x5A5A, 0);
    m.turretSpinner->setMode(oxANIMATOR_LOOPFORWARD);
    turret t(m.hull);
    EXPECT_EQ(t.getTurretNode(), m.turretSpinner);
    EXPECT_EQ(t.getBarrelNode(), m.barrelSpinner);
    ASSERT_EQ(t.getFireNodeCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.getFireNode(i), m.fire[i]) << i;
    EXPECT_EQ(t.getFireNode(3), nullptr);
    EXPECT_EQ(t.getFireNode(-1), nullptr);
    EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_OFF);
    EXPECT_EQ(m.turretSpinner->getData(0), 0x5A5Au); // the model's link to its object
    EXPECT_EQ(m.barrelSpinner->getData(0), 0x5A5Au);
    // The starting values.
    EXPECT_TRUE(t.isOnTarget());
    EXPECT_EQ(t.getElevation(), 90.0f);
    EXPECT_EQ(t.turretMin, -360.0f);
    EXPECT_EQ(t.turretMax, 360.0f);
    EXPECT_EQ(t.reserveA, turret::kNoReserve);

    // A model without a turret node: the barrel is found under the model.
    auto bare = makeTurretModel();
    std::unique_ptr<oxCNode> owner(bare.hull);
    bare.turretSpinner->rename(oxCName("body"));
    turret b(bare.hull);
    EXPECT_EQ(b.getTurretNode(), nullptr);
    EXPECT_EQ(b.getBarrelNode(), bare.barrelSpinner);
    EXPECT_EQ(b.getFireNodeCount(), 3);
    // Nothing to turn: the operations that need the node do nothing.
    b.turnTowards(90.0f);
    b.returnToRest();
    EXPECT_FALSE(b.idle);
}

TEST_F(turrets, RatesAndLimitsComeFromTheWeaponRecord) {
    auto t = makeTurret();
    EXPECT_FLOAT_EQ(t->turnFactor, 0.04f);
    EXPECT_FLOAT_EQ(t->elevationFactor, 0.04f);
    EXPECT_EQ(t->barrelMin, -20.0f);
    EXPECT_EQ(t->barrelMax, 5.0f);
}

TEST_F(turrets, TurnsGoTheShortWayAndLastByTheTurningSpeed) {
    struct Case {
        float body;   // the turret body's current turn
        float wanted; // world heading
        float end;    // the spinner's angle
        float seconds;
    } cases[] = {
        {0, 90, 90, 0.9f},    // a quarter circle at speed 36
        {0, 270, 270, 0.9f},  // the short way round: -90
        {350, 10, 10, 0.2f},  // across north
        {10, 350, 350, 0.2f}, // back across north
        {0, 180, 180, 1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        auto t = makeTurret();
        turnBodyTo(*t, c.body);
        t->turnTowards(c.wanted);
        EXPECT_FLOAT_EQ(m.turretSpinner->getMinAngle(), c.end);
        EXPECT_FLOAT_EQ(m.turretSpinner->getMaxAngle(), c.end);
        EXPECT_NEAR(m.turretSpinner->getDuration(), c.seconds, 1e-5f);
        EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_PLAYONCE);
        EXPECT_EQ(m.turretSpinner->getPhase(), 0.0f);
    }
    // The hull's heading counts: a hull turned by 90 needs no local turn to face 90.
    auto t = makeTurret();
    m.hull->setRotation(OX_AXIS_Y, 90.0f, OX_TRANSFORM_SET);
    turnBodyTo(*t, 0.0f);
    EXPECT_EQ(t->worldAngle, 90.0f);
    m.turretSpinner->setMode(oxANIMATOR_OFF);
    t->turnTowards(90.0f);
    EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_OFF); // already there
    t->turnTowards(180.0f);
    EXPECT_FLOAT_EQ(m.turretSpinner->getMaxAngle(), 90.0f); // local
}

TEST_F(turrets, ATurnOutsideTheLimitsDoesNothing) {
    auto t = makeTurret();
    t->turretMin = -45.0f;
    t->turretMax = 45.0f;
    turnBodyTo(*t, 0.0f);
    m.turretSpinner->setMode(oxANIMATOR_OFF);
    for (float wanted : {90.0f, 180.0f, 270.0f}) {
        t->turnTowards(wanted);
        EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_OFF) << wanted;
    }
    t->idle = true;
    t->turnTowards(30.0f); // inside: turns and is no longer idle
    EXPECT_EQ(m.turretSpinner->getMaxAngle(), 30.0f);
    EXPECT_FALSE(t->idle);
    t->turnTowards(330.0f); // -30, inside once brought below the upper limit
    EXPECT_EQ(m.turretSpinner->getMaxAngle(), 330.0f);
}

TEST_F(turrets, TiltsAreClampedToTheBarrelLimits) {
    struct Case {
        float wanted;
        float end;
        float elevation;
    } cases[] = {
        {120, 5, 95},  // b = 30 above the lower limit's 5
        {60, -20, 70}, // 20 degrees up at most
        {80, -10, 80}, // within
        {90, 0, 90},   // level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        auto t = makeTurret();
        m.barrelBody->setRotation(OX_AXIS_X, 2.0f, OX_TRANSFORM_SET);
        t->setElevation(c.wanted);
        EXPECT_EQ(t->getElevation(), c.elevation);
        EXPECT_EQ(m.barrelSpinner->getMinAngle(), 2.0f); // from where the barrel is
        EXPECT_EQ(m.barrelSpinner->getMaxAngle(), c.end);
        EXPECT_NEAR(m.barrelSpinner->getDuration(), 0.01f * std::fabs(2.0f - c.end), 1e-6f);
        EXPECT_EQ(m.barrelSpinner->getMode(), oxANIMATOR_PLAYONCE);
    }
}

TEST_F(turrets, TheDirectionIndexTruncatesBeforeItWraps) {
    auto t = makeTurret();
    struct Case {
        float heading;
        int octant;
    } cases[] = {{0, 0}, {22.9f, 0}, {23, 1}, {90, 2}, {180, 4}, {337, 7}, {338, 0}, {359, 0}};
    for (const Case& c : cases) {
        t->heading.heading = c.heading;
        t->idle = true;
        EXPECT_EQ(t->getDirectionIndex(), c.octant) << c.heading;
        EXPECT_FALSE(t->idle);
    }
}

// Angles wrap into [0, 360] as the remainder of a division by 360 always gave them, bit for bit:
// an angle in range is itself (a -0 keeps its sign), 360 is 0, a whole negative turn is 360, and
// what is not a number stays so.
TEST(turretAngles, NormaliseWrapsBitForBitAsTheRemainderGaveIt) {
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const float below360 = std::nextafter(360.0f, 0.0f);
    struct Case {
        float in, out;
    } cases[] = {{0.0f, 0.0f},         {-0.0f, -0.0f},    {1e-45f, 1e-45f}, {90.25f, 90.25f},
                 {below360, below360}, {360.0f, 0.0f},    {720.5f, 0.5f},   {-90.0f, 270.0f},
                 {-360.0f, 360.0f},    {-1e-45f, 360.0f}, {-450.0f, 270.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(bits(turret::normalise(c.in)), bits(c.out)) << c.in;
    EXPECT_TRUE(std::isnan(turret::normalise(NAN)));
    EXPECT_TRUE(std::isnan(turret::normalise(INFINITY)));
    EXPECT_TRUE(std::isnan(turret::normalise(-INFINITY)));
}

// ---- Aiming ----

class aiming : public turrets {
  protected:
    void SetUp() override {
        turrets::SetUp();
        tuneWeapons(kTank, {{0.0f, 60.0f, 0xFF, 0}});
        objectInfoTable[kShot]->setBarrelmaxelevation(90, 0);
        objectInfoTable[kShot]->setBarrelminelevation(-90, 0);
        owner = armed(red, kTank, objpos(50, 0, 50));
    }
    // The heading and elevation from the turret body's centre toward the point.
    void expected(const objpos& p, float& heading, float& elevation) {
        const oxCVector3d o = m.turretBody->getGlobalCentre(false);
        const float dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
        heading = std::atan2(dx, dz) * 57.29578f;
        if (heading < 0)
            heading += 360.0f;
        elevation = 90.0f - std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 57.29578f;
    }
    unit* owner = nullptr;
};

TEST_F(aiming, AnOffTargetAimStartsTheTurnAndTheTilt) {
    auto t = makeTurret();
    t->update();
    const objpos target(60, 5, 60);
    m.barrelBody->setTranslation(OX_AXIS_Z, -0.01f, OX_TRANSFORM_SET);
    EXPECT_FALSE(t->aim(owner, target, 0, true));
    EXPECT_TRUE(t->aimedThisFrame);
    EXPECT_EQ(m.barrelBody->getTranslation().z, 0.0f); // recoil undone
    float heading = 0, elevation = 0;
    expected(target, heading, elevation);
    EXPECT_NEAR(m.turretSpinner->getMaxAngle(), heading, 0.01f);
    EXPECT_NEAR(t->getElevation(), elevation, 0.01f);
    EXPECT_NEAR(m.barrelSpinner->getMaxAngle(), elevation - 90.0f, 0.01f);
}

TEST_F(aiming, ALobbedWeaponAimsAtTheRaisedMidpoint) {
    objectInfoTable[kShot]->setMovementType(1, 0);
    auto t = makeTurret();
    t->update();
    const objpos target(80, 0, 50);
    EXPECT_FALSE(t->aim(owner, target, 0, true));
    const oxCVector3d o = m.turretBody->getGlobalCentre(false);
    const float dx = target.x - o.x, dy = target.y - o.y, dz = target.z - o.z;
    const float half = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    const objpos apex(o.x + dx * 0.5f, o.y + dy * 0.5f + half, o.z + dz * 0.5f);
    float heading = 0, elevation = 0, straightHeading = 0, direct = 0;
    expected(apex, heading, elevation);
    expected(target, straightHeading, direct);
    EXPECT_NEAR(t->getElevation(), elevation, 0.01f);
    EXPECT_LT(t->getElevation(), direct - 20.0f); // well above the straight line
    EXPECT_NEAR(m.turretSpinner->getMaxAngle(), heading, 0.01f);
    EXPECT_NEAR(heading, straightHeading, 0.01f); // the same way round
}

TEST_F(aiming, OnTargetWithinTheCoarseOrFineToleranceMovesNothing) {
    // The target needs no lead (no target object): the turret is compared as it stands.
    struct Case {
        float x;    // the target's x; z 80
        float turn; // the turret body's turn away from the target
        float tilt; // the barrel's elevation away from the target's
        bool coarse;
        bool on;
    } cases[] = {
        {60, 15, 0, true, true},      {60, 25, 0, true, false},   {60, 1.5f, 0, false, true},
        {60, 3, 0, false, false},     {60, -15, 0, true, true},   {60, 0, 8, true, true},
        {60, 0, 12, true, false},     {60, 0, 1.5f, false, true}, {60, 0, 3, false, false},
        {50.2f, -5, 0, true, true}, // across north: 355 and 0.4 are 5 apart
        {50.2f, -5, 0, false, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        auto t = makeTurret();
        const objpos target(c.x, 1, 80);
        float heading = 0, elevation = 0;
        // The body's centre moves a little as it turns: settle the turn against it.
        for (int i = 0; i < 4; ++i) {
            expected(target, heading, elevation);
            turnBodyTo(*t, turret::normalise(heading + c.turn));
        }
        expected(target, heading, elevation);
        // The barrel as its spinner leaves it.
        m.barrelBody->setRotation(OX_AXIS_X, elevation + c.tilt - 90.0f, OX_TRANSFORM_SET);
        m.barrelSpinner->setMode(oxANIMATOR_OFF);
        EXPECT_EQ(t->aim(owner, target, 0, c.coarse), c.on);
        // Only an aim off target tilts the barrel.
        EXPECT_EQ(m.barrelSpinner->getMode() == oxANIMATOR_OFF, c.on);
    }
}

TEST_F(aiming, TheTiltIsDoneWhenTheBarrelStandsThereNotWhenItWasAsked) {
    auto t = makeTurret();
    const objpos target(60, 15, 80);
    float heading = 0, elevation = 0;
    for (int i = 0; i < 4; ++i) {
        expected(target, heading, elevation);
        turnBodyTo(*t, heading);
    }
    expected(target, heading, elevation);
    ASSERT_GT(std::fabs(elevation - 90.0f), 10.0f); // well off the level barrel
    // The turret faces the target; the barrel is level and the tilt is asked for.
    EXPECT_FALSE(t->aim(owner, target, 0, true));
    EXPECT_NEAR(t->getElevation(), elevation, 0.01f);
    // Its spinner has not moved the barrel yet: still off target, coarse or fine.
    EXPECT_FALSE(t->aim(owner, target, 0, true));
    EXPECT_FALSE(t->aim(owner, target, 0, false));
    // Once the barrel stands at the asked tilt the weapon is on target.
    m.barrelBody->setRotation(OX_AXIS_X, elevation - 90.0f, OX_TRANSFORM_SET);
    EXPECT_TRUE(t->aim(owner, target, 0, false));
    // A turret without a barrel spinner keeps comparing the recorded elevation.
    auto bare = makeTurret();
    turnBodyTo(*bare, heading);
    bare->setBarrelNode(nullptr);
    bare->elevation = elevation;
    EXPECT_TRUE(bare->aim(owner, target, 0, false));
}

TEST_F(aiming, WithoutAWeaponTypeTheAimFails) {
    auto t = makeTurret();
    owner->combat->weaponType = 0;
    m.turretSpinner->setMode(oxANIMATOR_OFF);
    EXPECT_FALSE(t->aim(owner, objpos(60, 0, 60), 0, true));
    EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_OFF);
}

// ---- Firing ----

class firing : public aiming {
  protected:
    void SetUp() override {
        aiming::SetUp();
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        gameClock.update(false);
        // The shots join the live-object list, which owns them.
        theObjectHandler = new jxCObjectHandler();
    }
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        aiming::TearDown();
    }
    // The shots in flight, in the order they were fired.
    std::vector<shot*> shots() {
        std::vector<shot*> out;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (auto* s = dynamic_cast<shot*>(e->object))
                out.push_back(s);
        return out;
    }
    // The fire node each shot left from, by its x offset; the shots are then gone.
    std::vector<int> shooters() {
        std::vector<int> order;
        for (shot* s : shots()) {
            order.push_back(int(std::lround((s->position.x - 50.0f) / 0.25f)) + 1);
            theObjectHandler->deleteObject(s);
        }
        return order;
    }
};

TEST_F(firing, AllNodesFireInMountOrderWithRecoil) {
    auto t = makeTurret();
    t->reserveA = 1.0f;
    t->fire(owner, objpos(70, 0, 80), false, 2);
    const std::vector<shot*> fired = shots();
    ASSERT_EQ(fired.size(), 3u);
    for (shot* s : fired) {
        EXPECT_EQ(s->targetPosition.x, 70.0f);
        EXPECT_EQ(s->targetPosition.z, 80.0f);
        EXPECT_EQ(s->weaponIndex, 2);
    }
    EXPECT_EQ(shooters(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.barrelBody->getTranslation().z, -0.01f);
    EXPECT_EQ(t->reserveA, turret::kNoReserve);
}

TEST_F(firing, OneNodeAtATimeFiresInTurnOnePerTimerTick) {
    auto t = makeTurret();
    t->fireTimer.setPeriod(100);
    // A call every 66 ms frame: node 0 at once, then one node for each 100 ms period.
    std::vector<int> framesFired;
    for (int frame = 0; frame < 6; ++frame) {
        const size_t before = shots().size();
        t->fire(owner, objpos(70, 0, 80), true, 0);
        if (shots().size() > before)
            framesFired.push_back(frame);
        gameClock.update(false);
    }
    EXPECT_EQ(shooters(), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(framesFired, (std::vector<int>{0, 2, 4, 5}));
    // Without a period every call fires; an index past the nodes starts again at 0.
    t->fireTimer.setPeriod(0);
    t->fireIndex = 7;
    for (int i = 0; i < 4; ++i)
        t->fire(owner, objpos(70, 0, 80), true, 0);
    EXPECT_EQ(shooters(), (std::vector<int>{0, 1, 2, 0}));
}

// ---- Idle animations ----

TEST_F(turrets, ReturningToRestIsFourTimesSlowerThanAnAimingTurn) {
    auto t = makeTurret();
    turnBodyTo(*t, 90.0f);
    t->returnToRest();
    EXPECT_NEAR(m.turretSpinner->getDuration(), 3.6f, 1e-5f);
    EXPECT_EQ(m.turretSpinner->getMinAngle(), 90.0f);
    EXPECT_EQ(m.turretSpinner->getMaxAngle(), 0.0f);
    EXPECT_EQ(m.turretSpinner->getAxis(), OX_AXIS_Y);
    EXPECT_TRUE(t->idle);
    EXPECT_FALSE(t->barrelAtRest);
    // From 300 it goes on round to 360.
    auto u = makeTurret();
    turnBodyTo(*u, 300.0f);
    u->returnToRest();
    EXPECT_EQ(m.turretSpinner->getMaxAngle(), 360.0f);
    EXPECT_NEAR(m.turretSpinner->getDuration(), 60.0f * 0.04f, 1e-5f);
    // Already idle: only the barrel goes back, once.
    m.barrelBody->setRotation(OX_AXIS_X, -10.0f, OX_TRANSFORM_SET);
    m.turretBody->setRotation(OX_AXIS_Y, 40.0f, OX_TRANSFORM_SET);
    u->returnToRest();
    EXPECT_TRUE(u->barrelAtRest);
    EXPECT_EQ(m.barrelSpinner->getMinAngle(), -10.0f);
    EXPECT_EQ(m.barrelSpinner->getMaxAngle(), 0.0f);
    EXPECT_NEAR(m.barrelSpinner->getDuration(), 0.4f, 1e-5f);
    EXPECT_EQ(m.turretBody->getRotation().y, 0.0f);
    m.barrelSpinner->setMode(oxANIMATOR_OFF);
    u->resetBarrel();
    EXPECT_EQ(m.barrelSpinner->getMode(), oxANIMATOR_OFF);
}

TEST_F(turrets, IdleSweepsRunBetweenTheLimits) {
    auto t = makeTurret();
    t->turretMin = -90.0f;
    t->turretMax = 90.0f;
    turnBodyTo(*t, 45.0f);
    // From the current angle: a loop whose direction is the gameplay generator's draw.
    // The generator's next state over 65535 is the draw in [0, 1].
    std::set<int32_t> modes;
    for (unsigned seed : {12345u, 100u, 30000u, 40000u}) {
        gameRandom.setSeed(int(seed));
        const unsigned next = (seed * 43u + 1509u) & 0xFFFFu;
        const int32_t mode =
            double(next) / 65535.0 > 0.5 ? oxANIMATOR_LOOPFORWARD : oxANIMATOR_LOOPBACKWARD;
        modes.insert(mode);
        t->startIdleSweep(2.0f, 1, true);
        EXPECT_EQ(m.turretSpinner->getMode(), mode) << seed;
    }
    EXPECT_EQ(modes.size(), 2u); // both directions were drawn
    EXPECT_FLOAT_EQ(m.turretSpinner->getPhase(), 135.0f / 180.0f);
    EXPECT_FLOAT_EQ(m.turretSpinner->getDuration(), 0.08f);
    EXPECT_EQ(m.turretSpinner->getMinAngle(), -90.0f);
    EXPECT_EQ(m.turretSpinner->getMaxAngle(), 90.0f);
    EXPECT_TRUE(t->idle);
    // Not from the current angle: ping-pong at half the duration and phase.
    t->startIdleSweep(2.0f, 1, false);
    EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_PINGPONG);
    EXPECT_FLOAT_EQ(m.turretSpinner->getPhase(), 135.0f / 360.0f);
    EXPECT_FLOAT_EQ(m.turretSpinner->getDuration(), 0.04f);
    // The barrel's sweep.
    t->startBarrelSweep(3.0f, 0, false);
    EXPECT_EQ(m.barrelSpinner->getMode(), oxANIMATOR_LOOPFORWARD);
    EXPECT_EQ(m.barrelSpinner->getMinAngle(), -20.0f);
    EXPECT_EQ(m.barrelSpinner->getMaxAngle(), 5.0f);
    EXPECT_FLOAT_EQ(m.barrelSpinner->getDuration(), 0.12f);
    // Reset holds the turret where it is; deactivate ends the idle state.
    t->reset();
    EXPECT_EQ(m.turretSpinner->getMode(), oxANIMATOR_ORIGIN);
    EXPECT_EQ(m.turretSpinner->getMinAngle(), 45.0f);
    EXPECT_EQ(m.barrelSpinner->getMode(), oxANIMATOR_OFF);
    t->deactivate();
    EXPECT_FALSE(t->idle);
}

// ---- Saved forms ----

std::vector<unsigned char> saveTurret(turret& t, oxCNode* model, gun* mount, launcher* tube) {
    poCArchive out;
    out.openMemory();
    poCPersistence* root = &t;
    out.serialize(root, false);
    t.serializeNodes(out, model, false);
    poCPersistence* g = mount;
    poCPersistence* l = tube;
    out.serialize(g, false);
    out.serialize(l, false);
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

TEST_F(turrets, ALoadBindsTheNodesAgainAndRestoresTheSpinners) {
    auto t = makeTurret();
    turnBodyTo(*t, 30.0f);
    t->turnTowards(100.0f);
    t->setElevation(85.0f);
    t->fireIndex = 2;
    t->onTarget = false;
    t->spareValue = 17;
    gun mount(m.fire[0]);
    mount.spareValue = 5;
    launcher tube(m.fire[1]);
    const std::vector<unsigned char> bytes = saveTurret(*t, m.hull, &mount, &tube);

    // Another instance of the model, as a loaded unit makes it.
    auto other = makeTurretModel(oxCVector3d(50.0f, 0.0f, 50.0f));
    std::unique_ptr<oxCNode> otherHull(other.hull);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    poCPersistence* root = nullptr;
    in.serialize(root, true);
    auto* loaded = dynamic_cast<turret*>(root);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(in.claim(loaded));
    std::unique_ptr<turret> owned(loaded);
    EXPECT_EQ(loaded->getFireNodeCount(), 0); // rebuilt from the model
    loaded->serializeNodes(in, other.hull, true);
    poCPersistence* g = nullptr;
    poCPersistence* l = nullptr;
    in.serialize(g, true);
    in.serialize(l, true);
    ASSERT_TRUE(in.claim(g) && in.claim(l));
    std::unique_ptr<poCPersistence> ownedGun(g), ownedLauncher(l);
    ASSERT_TRUE(in.close()) << in.getError();

    EXPECT_EQ(loaded->getTurretNode(), other.turretSpinner);
    EXPECT_EQ(loaded->getBarrelNode(), other.barrelSpinner);
    ASSERT_EQ(loaded->getFireNodeCount(), 3);
    EXPECT_EQ(loaded->getFireNode(2), other.fire[2]);
    EXPECT_EQ(loaded->fireIndex, 2);
    EXPECT_FALSE(loaded->isOnTarget());
    EXPECT_EQ(loaded->spareValue, 17);
    EXPECT_FLOAT_EQ(loaded->turnFactor, 0.04f);
    EXPECT_EQ(loaded->barrelMax, 5.0f);
    EXPECT_EQ(loaded->relativeAngle, 30.0f);
    EXPECT_EQ(loaded->getElevation(), t->getElevation());
    for (auto [saved, restored] : {std::pair{m.turretSpinner, other.turretSpinner},
                                   std::pair{m.barrelSpinner, other.barrelSpinner}}) {
        EXPECT_EQ(restored->getMode(), saved->getMode());
        EXPECT_EQ(restored->getMinAngle(), saved->getMinAngle());
        EXPECT_EQ(restored->getMaxAngle(), saved->getMaxAngle());
        EXPECT_EQ(restored->getDuration(), saved->getDuration());
        EXPECT_EQ(restored->getPhase(), saved->getPhase());
        EXPECT_EQ(restored->getStartTime(), saved->getStartTime());
    }
    auto* loadedGun = dynamic_cast<gun*>(g);
    auto* loadedLauncher = dynamic_cast<launcher*>(l);
    ASSERT_NE(loadedGun, nullptr);
    ASSERT_NE(loadedLauncher, nullptr);
    EXPECT_EQ(loadedGun->spareValue, 5);
    EXPECT_EQ(loadedGun->getNode(), nullptr); // the owner binds it again
    EXPECT_FALSE(loadedLauncher->isFired());
}

// A turret saved mid-turn, its barrel sweeping about another axis and recoiled, is read onto a
// fresh model while the clock stands elsewhere (a load reads the objects before its clock):
// before any update its parts stand as the last update left them (the turret reads its turn
// from them); after it, both turn alike about the same axes.
TEST_F(turrets, ALoadedTurretMidTurnStandsAndTurnsAsTheUnbrokenOne) {
    oxCAnimator::setTime(5.0f, true);
    auto t = makeTurret();
    turnBodyTo(*t, 30.0f);
    t->turnTowards(100.0f);
    t->startBarrelSweep(3.0f, OX_AXIS_Z, false);
    oxCAnimator::setTime(5.2f, false);
    m.turretSpinner->update();
    m.barrelSpinner->update();
    m.barrelBody->setTranslation(OX_AXIS_Z, -0.25f, OX_TRANSFORM_SET);
    const std::vector<unsigned char> bytes = saveTurret(*t, m.hull, nullptr, nullptr);

    oxCAnimator::setTime(0.0f, true);
    auto other = makeTurretModel(oxCVector3d(50.0f, 0.0f, 50.0f));
    std::unique_ptr<oxCNode> otherHull(other.hull);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    poCPersistence* root = nullptr;
    in.serialize(root, true);
    auto* loaded = dynamic_cast<turret*>(root);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(in.claim(loaded));
    std::unique_ptr<turret> owned(loaded);
    loaded->serializeNodes(in, other.hull, true);
    poCPersistence* none = nullptr;
    in.serialize(none, true);
    in.serialize(none, true);
    ASSERT_TRUE(in.close()) << in.getError();
    oxCAnimator::setTime(5.2f, false);

    ASSERT_NE(m.turretBody->getRotation(), oxCVector3d()) << "the saved turret had turned";
    EXPECT_EQ(other.turretBody->getRotation(), m.turretBody->getRotation());
    EXPECT_EQ(other.barrelBody->getTranslation(), m.barrelBody->getTranslation());
    EXPECT_EQ(other.barrelSpinner->getAxis(), OX_AXIS_Z);
    EXPECT_EQ(other.turretSpinner->getAxis(), m.turretSpinner->getAxis());
    for (const float now : {5.3f, 5.6f}) {
        oxCAnimator::setTime(now, false);
        for (auto* model : {&m, &other}) {
            model->turretSpinner->update();
            model->barrelSpinner->update();
        }
        EXPECT_EQ(other.turretBody->getRotation(), m.turretBody->getRotation()) << now;
        EXPECT_EQ(other.barrelBody->getRotation(), m.barrelBody->getRotation()) << now;
    }
    oxCAnimator::setTime(0.0f, true);
}

TEST_F(turrets, BadIndexesOrModesFailTheLoad) {
    auto t = makeTurret();
    t->update();
    // A saved turret whose fire index or spinner mode is out of its table.
    struct Case {
        const char* what;
        int32_t fireIndex;
        int32_t mode;
    } cases[] = {{"negative fire index", -3, oxANIMATOR_OFF}, {"spinner mode 9", 0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->fireIndex = c.fireIndex;
        m.turretSpinner->setMode(oxAnimatorMode(c.mode));
        const std::vector<unsigned char> bytes = saveTurret(*t, m.hull, nullptr, nullptr);
        auto other = makeTurretModel();
        std::unique_ptr<oxCNode> otherHull(other.hull);
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        poCPersistence* root = nullptr;
        in.serialize(root, true);
        if (auto* loaded = dynamic_cast<turret*>(root)) {
            in.claim(loaded);
            std::unique_ptr<turret> owned(loaded);
            loaded->serializeNodes(in, other.hull, true);
        }
        in.serialize(root, true);
        in.serialize(root, true);
        EXPECT_FALSE(in.close());
        EXPECT_NE(std::string(in.getError()), "");
    }
}

} // namespace
