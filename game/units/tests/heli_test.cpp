// The helicopter base on the attack helicopter: the altitude and tilt model against a step model
// of our own with fixed frame times (water, the clearance floor, rising terrain, the slider, the
// tilt's clamps), the downdraft (left out when it cannot be made), the height queries at their
// thresholds, stun on the ground only, the land and take-off order, the reload's route end, and
// the attack helicopter's salvo order.
#include "buildings/nodeutil.h"
#include "buildings/trails.h"
#include "units/attaheli.h"
#include "units/htank.h"
#include "units/tests/unitworld.h"

#include "world/combat.h"
#include "world/objstun.h"
#include "world/robot.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxforce.h"
#include "oxmap.h"
#include "oxslider.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr float kPi = 3.14159265358979f;

// Fixture that lends the engine its own terrain and water level and puts the saved ones back
// afterwards. Tests mostly call updateAltitude themselves rather than run whole frames, so the
// frame times set here decide the length of a tick.
class helicopters : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        savedMap = engine->map;
        savedWater = engine->waterHeight;
        // Water this low lies under the terrains built here, so the water depth counts as 0 until
        // a test raises the level.
        engine->waterHeight = -100.0f;
        // The altitude model steps by the mean of the four frame times: 4 * 33 ms gives 0.033 s a
        // tick.
        setFrameTimes({33, 33, 33, 33});
    }
    void TearDown() override {
        // The engine holds a plain pointer to the terrain this fixture owns, so it must let go of
        // it before the fixture's map is destroyed.
        engine->map = savedMap;
        engine->waterHeight = savedWater;
        unitWorld::TearDown();
    }
    static void setFrameTimes(std::array<int64_t, 4> times) {
        for (int i = 0; i < 4; ++i)
            frameTimes[i] = times[size_t(i)];
    }
    // A terrain of the heights at the grid points.
    void terrain(const std::function<float(int, int)>& height) {
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kSide, false));
        map->setHeightScale(1.0f);
        // Both loops include kSide, since a grid of kSide cells has kSide + 1 points along a side.
        for (int z = 0; z <= kSide; ++z)
            for (int x = 0; x <= kSide; ++x) {
                map->setHeight(x, z, height(x, z));
                map->setPointWater(x, z, false);
            }
        engine->map = map.get();
    }
    // Without an owner given, the helicopter is red's. It is not updated here, so a test can set
    // its state before the first tick.
    attaheli* copter(const objpos& at, player* owner = nullptr) {
        auto* h = make<attaheli>(owner ? owner : red, attaheli::kType, at);
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h->getNode(), nullptr);
        return h;
    }
    // Puts the unit's node (and its kept position) at the point on the ground plane.
    static void moveTo(heli* h, float x, float z) {
        oxCNode* n = h->getNode();
        // The height is kept as it was, because updateAltitude alone is meant to change it in
        // these tests.
        n->setTranslation(oxCVector3d(x, n->getTranslation().y, z), OX_TRANSFORM_SET);
        h->updatePosition();
    }

    oxCMap* savedMap = nullptr;
    float savedWater = 0.0f;
    std::unique_ptr<oxCMap> map;
};

// The altitude and tilt model written out step by step from the rules, on the engine's ground.
struct stepModel {
    int type;
    bool landed;
    float clearance, cruise, bob;
    float ground, altitude, climb, driftX, driftZ, vx, vz;
    float nodeY = 0, pitch = 0, roll = 0, bobMin = 0, bobMax = 0;

    // Copies the helicopter's current state, so build the model after landed is set and before the
    // first updateAltitude; otherwise the two start apart.
    explicit stepModel(const heli& h)
        : type(h.objType), landed(h.landed), clearance(h.groundClearance), cruise(h.cruiseHeight),
          bob(h.bobHeight), ground(h.groundHeight), altitude(h.altitude), climb(h.climbSpeed),
          driftX(h.driftX), driftZ(h.driftZ), vx(h.driftVelocityX), vz(h.driftVelocityZ) {}

    // One tick of t seconds at the ground-plane point (px, pz). The height comes first, since the
    // bobbing at the end depends on the new altitude; driving selects the weaker damping of the
    // drift.
    void step(C3dEngine* e, float t, float px, float pz, float headingDegrees, bool driving) {
        float c = e->getGroundHeight(px, pz);
        if (!landed) {
            float sum = c;
            for (auto [ox, oz] :
                 {std::pair(-3.0f, -3.0f), {3.0f, 3.0f}, {-3.0f, 3.0f}, {3.0f, -3.0f}})
                sum += e->getGroundHeight(px + ox, pz + oz);
            // In the air the ground is the greater of the centre and the mean of five samples.
            // With 0 at the centre and 3 at the four corners it is 12 / 5 = 2.4, while a peak
            // right below still counts in full.
            c = std::max(c, sum / 5.0f);
        }
        // The depth of water over the ground, never negative, so dry land adds nothing to the
        // wanted height.
        const float water = std::max(0.0f, e->waterHeight - c);
        const float wanted = c + water + (landed ? clearance : cruise);
        const float now = ground + altitude;
        // Climbing pulls twice as hard as sinking: 1 below the wanted height adds 0.132 to the
        // speed in a tick of 0.033 s, 1 above it takes off 0.066.
        if (wanted > now)
            climb += (wanted - now) * 4.0f * t;
        if (wanted < now)
            climb -= (now - wanted) * 2.0f * t;
        // The altitude is relative to the ground, so a change of ground is taken out of it to keep
        // the absolute height. This needs the last tick's ground, which is why ground is replaced
        // only further down.
        altitude += ground - c + climb * t;
        // At the floor only a downward speed is cancelled; an upward one stays, so that a take-off
        // is not held back.
        if (altitude < clearance) {
            altitude = clearance;
            climb = std::max(climb, 0.0f);
        }
        nodeY = c + altitude;
        // Damping comes after the move, so the stored speed is 0.85 of the one that moved the
        // helicopter in this tick.
        climb *= 0.85f;
        ground = c;
        // A drift point chases the helicopter like a damped spring: its speed gains a tenth of the
        // distance it lags behind, whatever the tick's length, and then moves it by speed times t.
        vx += (px - driftX) / 10.0f;
        vz += (pz - driftZ) / 10.0f;
        driftX += vx * t;
        driftZ += vz * t;
        vx *= driving ? 0.95f : 0.9f;
        vz *= driving ? 0.95f : 0.9f;
        // The tilt follows where the drift point would be eight ticks on at its present speed,
        // relative to the helicopter.
        const float dx = driftX + 8.0f * t * vx - px, dz = driftZ + 8.0f * t * vz - pz;
        const float a = headingDegrees / 180.0f * kPi;
        // The offset is split along the heading for the pitch and across it for the roll. At
        // heading 0, a drift point 1 behind in z gives a pitch of 15 degrees; 3 behind would give
        // 45 and is held at 35.
        pitch = std::min(35.0f, std::max(-35.0f, -15.0f * (std::sin(a) * dx + std::cos(a) * dz)));
        roll = std::min(20.0f, std::max(-20.0f, 20.0f * (std::cos(a) * dx - std::sin(a) * dz)));
        // The bobbing grows from 0 at the clearance to its full size at cruise height: with 0.5
        // and 5, an altitude of 2.75 gives half. It is not capped, so cruising above water 2 deep
        // gives 6.5 / 4.5, about 1.44 times the size.
        const float k = (altitude - clearance) / (cruise - clearance);
        bobMin = -k * bob;
        bobMax = k * bob;
    }
};

// Runs the helicopter and the model side by side on the same inputs and compares them after every
// tick, so a failure names the first tick at which they part. Both read the ground from the
// engine, so a wrong ground height would not show here.
TEST_F(helicopters, TheAltitudeAndTiltFollowAStepModelOfTheRules) {
    const struct {
        const char* what;
        std::function<float(int, int)> height;
        // Absolute height of the water surface, not its depth.
        float water;
        bool landed;
        // Ground-plane speed (units a tick) and heading.
        float speedX, speedZ, heading;
        // In milliseconds; uneven values show that the mean of all four is used, not the latest.
        std::array<int64_t, 4> times;
    } cases[] = {
        {"landed on flat ground",
         [](int, int) { return 2.0f; },
         -100.0f,
         true,
         0,
         0,
         0,
         {33, 33, 33, 33}},
        {"taking off over flat ground",
         [](int, int) { return 2.0f; },
         -100.0f,
         false,
         0,
         0,
         0,
         {20, 30, 40, 50}},
        {"flying up a slope",
         [](int x, int) { return 0.5f * float(x); },
         -100.0f,
         false,
         0.3f,
         0,
         90,
         {33, 33, 33, 33}},
        {"flying down into a valley",
         [](int x, int) { return std::abs(float(x) - 20.0f); },
         -100.0f,
         false,
         0.25f,
         0.1f,
         30,
         {16, 50, 33, 66}},
        {"landed on water", [](int, int) { return 1.0f; }, 3.0f, true, 0, 0, 0, {33, 33, 33, 33}},
        {"flying over water",
         [](int, int) { return 1.0f; },
         3.0f,
         false,
         0,
         0.2f,
         180,
         {33, 33, 33, 33}},
        {"dashing sideways: the tilt's clamps",
         [](int, int) { return 0.0f; },
         -100.0f,
         false,
         0.25f,
         0.45f,
         0,
         {500, 500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        terrain(c.height);
        engine->waterHeight = c.water;
        setFrameTimes(c.times);
        // Dividing by 4000 takes the mean and turns it into seconds: 20 + 30 + 40 + 50 gives
        // 0.035.
        const float t = float(c.times[0] + c.times[1] + c.times[2] + c.times[3]) / 4000.0f;
        attaheli* h = copter(objpos(12, 0, 8));
        h->landed = c.landed;
        h->state = GS_STAND;
        h->getNode()->setRotation(OX_AXIS_Y, c.heading, OX_TRANSFORM_SET);
        stepModel model(*h);
        float x = 12.0f, z = 8.0f;
        float lowest = 1e9f, steepestPitch = 0, steepestRoll = 0;
        for (int tick = 0; tick < 120; ++tick) {
            x += c.speedX;
            z += c.speedZ;
            moveTo(h, x, z);
            h->updateAltitude();
            model.step(engine, t, x, z, c.heading, false);
            ASSERT_NEAR(h->altitude, model.altitude, 1e-3f) << tick;
            ASSERT_NEAR(h->climbSpeed, model.climb, 1e-3f) << tick;
            ASSERT_NEAR(h->getNode()->getTranslation().y, model.nodeY, 1e-3f) << tick;
            ASSERT_NEAR(h->getNode()->getRotation().x, model.pitch, 1e-2f) << tick;
            ASSERT_NEAR(h->getNode()->getRotation().z, model.roll, 1e-2f) << tick;
            // The bobbing is set through the limits of the slider that serves as the helicopter's
            // own node.
            auto* slider = dynamic_cast<oxCSlider*>(h->getNode());
            ASSERT_NE(slider, nullptr);
            ASSERT_NEAR(slider->getMinPos().y, model.bobMin, 1e-4f) << tick;
            ASSERT_NEAR(slider->getMaxPos().y, model.bobMax, 1e-4f) << tick;
            lowest = std::min(lowest, h->altitude);
            steepestPitch = std::max(steepestPitch, std::abs(model.pitch));
            steepestRoll = std::max(steepestRoll, std::abs(model.roll));
        }
        // The floor is checked on the helicopter itself. The tilt limits are checked on the
        // model's values, which the comparisons above tie to the node's within 0.01 degrees.
        EXPECT_GE(lowest, h->groundClearance);
        EXPECT_LE(steepestPitch, 35.0f);
        EXPECT_LE(steepestRoll, 20.0f);
        // This case has to reach both limits, or the clamps would go untested.
        if (std::string(c.what).find("clamps") != std::string::npos) {
            EXPECT_FLOAT_EQ(steepestRoll, 20.0f);
            EXPECT_FLOAT_EQ(steepestPitch, 35.0f);
        }
        theObjectHandler->deleteObject(h);
    }
}

TEST_F(helicopters, OverWaterItFloatsAtTheWaterAndCountsAsOnTheGround) {
    terrain([](int, int) { return 1.0f; });
    engine->waterHeight = 4.0f;
    attaheli* h = copter(objpos(20, 0, 20));
    for (int tick = 0; tick < 300; ++tick)
        h->updateAltitude();
    // Ground 1, water 4, clearance 0.5: the model stands at 4.5.
    EXPECT_NEAR(h->getNode()->getTranslation().y, 4.5f, 0.01f);
    // It counts as grounded although it floats 3.5 above the bed: the water's depth of 3 raises
    // the threshold of 1 to 4.
    EXPECT_TRUE(h->isOnGround());
    EXPECT_FALSE(h->isAtCruiseHeight());
    h->landed = false;
    for (int tick = 0; tick < 600; ++tick)
        h->updateAltitude();
    // Cruise height is measured from the water surface here, not from the ground below it.
    EXPECT_NEAR(h->getNode()->getTranslation().y, 4.0f + h->cruiseHeight, 0.01f);
    EXPECT_TRUE(h->isAtCruiseHeight());
    EXPECT_FALSE(h->isOnGround());
}

TEST_F(helicopters, ALandingStopsAtTheClearanceWithNoDownwardSpeedAndEndsTheBobbing) {
    terrain([](int, int) { return 0.0f; });
    attaheli* h = copter(objpos(20, 0, 20));
    h->landed = false;
    for (int tick = 0; tick < 600; ++tick)
        h->updateAltitude();
    auto* slider = dynamic_cast<oxCSlider*>(h->getNode());
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->getMaxPos().y, h->bobHeight, 1e-3f);
    EXPECT_NEAR(slider->getMinPos().y, -h->bobHeight, 1e-3f);
    h->landed = true;
    // Checked on each tick, because a dip below the floor on the way down would not show in the
    // final altitude.
    for (int tick = 0; tick < 600; ++tick) {
        h->updateAltitude();
        ASSERT_GE(h->altitude, h->groundClearance) << tick;
    }
    EXPECT_NEAR(h->altitude, h->groundClearance, 1e-3f);
    EXPECT_NEAR(slider->getMaxPos().y, 0.0f, 1e-4f);
    EXPECT_NEAR(slider->getMinPos().y, 0.0f, 1e-4f);
    // A fall that would pass the floor stops on it with no speed left.
    h->altitude = h->groundClearance + 0.01f;
    // At this speed a tick of 0.033 s moves it down about 0.33, far more than the 0.01 left above
    // the floor.
    h->climbSpeed = -10.0f;
    h->updateAltitude();
    // Exact equality holds because the clamp assigns the clearance itself.
    EXPECT_EQ(h->altitude, h->groundClearance);
    EXPECT_EQ(h->climbSpeed, 0.0f);
    EXPECT_FLOAT_EQ(slider->getMaxPos().y, 0.0f);
}

TEST_F(helicopters, RisingTerrainLowersTheAltitudeByTheRiseInThatTick) {
    // A step of 2 between x = 20 and x = 21.
    terrain([](int x, int) { return x > 20 ? 2.0f : 0.0f; });
    // At x = 19 two of the four corner samples already lie on the step, so the ground in flight is
    // 4 / 5 = 0.8. Moving to x = 24 raises it to 2, a rise of 1.2, hence the margin of 1 below.
    attaheli* h = copter(objpos(19, 0, 30));
    h->landed = false;
    for (int tick = 0; tick < 600; ++tick)
        h->updateAltitude();
    const float before = h->altitude, absolute = h->groundHeight + h->altitude;
    moveTo(h, 24.0f, 30.0f);
    h->updateAltitude();
    const float t = 0.033f;
    // The same absolute height but for this tick's climb.
    EXPECT_LT(h->altitude, before - 1.0f);
    // The stored speed is already damped; dividing by 0.85 restores the one used for this tick's
    // move.
    EXPECT_NEAR(h->groundHeight + h->altitude, absolute + h->climbSpeed / 0.85f * t, 1e-3f);
    for (int tick = 0; tick < 600; ++tick)
        h->updateAltitude();
    EXPECT_NEAR(h->altitude, h->cruiseHeight, 0.01f);
}

TEST_F(helicopters, ItsDowndraftHangsUnderTheSliderAndOneThatCannotBeMadeIsLeftOut) {
    terrain([](int, int) { return 0.0f; });
    for (bool made : {true, false}) {
        SCOPED_TRACE(made ? "the force can be made" : "its model failed");
        // The entry decides whether the downdraft's model can be made, so it precedes the setup of
        // the forces, and the helicopter that should carry one comes last.
        effectEntry force(engine, heli::kDowndraftModel, made, "force");
        addAirUnitForces();
        attaheli* h = copter(objpos(20, 0, 20));
        ASSERT_NE(h, nullptr);
        std::vector<oxCForce*> forces;
        // Looks at direct children only, so a force hung deeper in the body would not be counted.
        for (oxCNode* n = h->getNode()->getFirstChild(); n; n = n->getNext())
            if (n->getNodeType() == OX_NODE_TYPE_FORCE)
                forces.push_back(static_cast<oxCForce*>(n));
        ASSERT_EQ(forces.size(), made ? 1u : 0u);
        if (made) {
            EXPECT_FLOAT_EQ(forces[0]->getStrength(), 2.0f);
            EXPECT_FLOAT_EQ(forces[0]->getRange(), 8.0f);
        }
        // Either way it takes off to its cruise height.
        h->landed = false;
        for (int tick = 0; tick < 600; ++tick)
            h->updateAltitude();
        EXPECT_NEAR(h->getNode()->getTranslation().y, h->cruiseHeight, 0.01f);
        EXPECT_TRUE(h->isAtCruiseHeight());
        removeAirUnitForces();
        theObjectHandler->deleteObject(h);
    }
}

TEST_F(helicopters, TheHeightQueriesChangeAtTheirThresholds) {
    terrain([](int, int) { return 3.0f; });
    attaheli* h = copter(objpos(20, 0, 20));
    const struct {
        float water;
        float altitude;
        bool onGround, atCruise;
    } cases[] = {
        // Clearance 0.5 + 0.5 on dry ground; cruise 5 - 0.5.
        {-100.0f, 0.99f, true, false},
        {-100.0f, 1.0f, false, false},
        {-100.0f, 4.5f, false, false},
        {-100.0f, 4.51f, false, true},
        // Water 2 above the ground raises the ground's threshold by 2.
        {5.0f, 2.99f, true, false},
        {5.0f, 3.0f, false, false},
    };
    for (const auto& c : cases) {
        engine->waterHeight = c.water;
        // The altitude is set by hand with no tick after it, so the queries are judged at exactly
        // these values.
        h->altitude = c.altitude;
        EXPECT_EQ(h->isOnGround(), c.onGround) << c.water << " " << c.altitude;
        EXPECT_EQ(h->isAtCruiseHeight(), c.atCruise) << c.water << " " << c.altitude;
    }
}

TEST_F(helicopters, OnlyAHelicopterOnTheGroundIsStunned) {
    attaheli* h = copter(objpos(20, 0, 20));
    // Well above the ground threshold of 1, so the stun must leave nothing behind.
    h->altitude = 3.0f;
    h->stun(2000);
    EXPECT_EQ(h->getStun(), nullptr);
    h->altitude = h->groundClearance;
    h->stun(2000);
    EXPECT_NE(h->getStun(), nullptr);
}

TEST_F(helicopters, ALandOrderTakesOffFromTheGroundAndLandsFromTheAir) {
    terrain([](int, int) { return 0.0f; });
    attaheli* h = copter(objpos(20.5f, 0, 20.5f));
    frame();
    ASSERT_TRUE(h->isOnGround());
    // The same order serves both ways: it takes off when on the ground and lands when in the air.
    h->orders.add(orderPacket(ORDER_GO_UPDOWN, 0), 0);
    for (int i = 0; i < 400 && !(h->state == GS_STAND && !h->orders.head); ++i)
        frame();
    EXPECT_FALSE(h->isLanded());
    EXPECT_TRUE(h->isAtCruiseHeight());
    EXPECT_EQ(h->state, GS_STAND);
    EXPECT_EQ(h->orders.head, nullptr);
    // In the air over free ground: it lands where it is.
    const objpos above = h->updatePosition();
    h->orders.add(orderPacket(ORDER_GO_UPDOWN, 0), 0);
    frame();
    // Landed is the goal, not the height: it is set within a frame, while the descent takes the
    // frames that follow.
    EXPECT_TRUE(h->isLanded());
    for (int i = 0; i < 400 && !(h->state == GS_STAND && !h->orders.head); ++i)
        frame();
    EXPECT_TRUE(h->isOnGround());
    EXPECT_EQ(h->state, GS_STAND);
    const objpos down = h->updatePosition();
    EXPECT_LE(std::hypot(down.x - above.x, down.z - above.z), 0.5f);
}

TEST_F(helicopters, ALandOrderOverATakenSpotMovesFirstThenLands) {
    terrain([](int, int) { return 0.0f; });
    attaheli* h = copter(objpos(20.5f, 0, 20.5f));
    h->landed = false;
    // Set directly, so that it is in the air at once without ticks of climbing.
    h->altitude = h->cruiseHeight;
    h->state = GS_STAND;
    // A tank stands under it.
    ASSERT_NE(make(red, 10, objpos(20.5f, 0, 20.5f)), nullptr);
    h->orders.add(orderPacket(ORDER_GO_UPDOWN, 0), 0);
    frame();
    ASSERT_NE(h->orders.head, nullptr);
    EXPECT_EQ(h->orders.head->packet.type, ORDER_MOVE);
    EXPECT_FALSE(h->isLanded());
    const objpos spot = h->orders.head->packet.getPosition();
    EXPECT_GT(std::hypot(spot.x - 20.5f, spot.z - 20.5f), 0.5f);
    ASSERT_NE(h->orders.head->next, nullptr);
    // The land order stays queued behind the move, so the landing follows at the free spot.
    EXPECT_EQ(h->orders.head->next->packet.type, ORDER_GO_UPDOWN);
}

TEST_F(helicopters, AReloadAtAGoneBuildingIsDroppedAndItsRouteEndLandsRepairsAndResumes) {
    attaheli* h = copter(objpos(20, 0, 20));
    // A value other than 0, so that the reset by the dropped reload can be seen.
    h->serviceHandle = 77;
    h->orders.add(orderPacket(ORDER_RELOAD, 999999), 0);
    h->executeOrder();
    EXPECT_EQ(h->orders.head, nullptr);
    EXPECT_EQ(h->serviceHandle, 0);

    commandObj* hangar = make(red, kAirHanger, objpos(10, 0, 10));
    ASSERT_NE(hangar, nullptr);
    orderPacket away(ORDER_MOVE, 0);
    away.setPositionAt(0, objpos(40, 0, 40));
    h->orders.add(away, 0);
    // The interrupt puts the reload ahead of the move, which must survive it to be resumed
    // afterwards.
    h->orders.add(orderPacket(ORDER_RELOAD, hangar->handleRecord.handle), ORDER_ADD_INTERRUPT);
    ASSERT_EQ(h->orders.head->packet.type, ORDER_RELOAD);
    h->executeOrder();
    EXPECT_EQ(h->serviceHandle, hangar->handleRecord.handle);
    EXPECT_FALSE(h->isLanded());
    EXPECT_EQ(h->pendingState, GS_WAIT_FOR_PATH);
    ASSERT_NE(h->path, nullptr);
    // Called directly instead of flying the route; it replaces the reload at the head with landing
    // and repair, and the earlier move stays last.
    EXPECT_TRUE(h->onPathEnd());
    std::vector<int32_t> queue;
    for (order* o = h->orders.head; o; o = o->next)
        queue.push_back(o->packet.type);
    EXPECT_EQ(queue, (std::vector<int32_t>{ORDER_GO_UPDOWN, ORDER_RELOADREPAIR, ORDER_MOVE}));
}

TEST_F(helicopters, TheSalvoGoesFromMountsADBCAndBackToA) {
    attaheli* h = copter(objpos(20, 0, 20));
    h->landed = false;
    h->altitude = h->cruiseHeight;
    h->ammo[0] = 10;
    h->combat->setGuardPointFrom(objpos(30, 0, 30));
    // Four mounts in the order a, d, b, c; the fifth shot shows the return to the first.
    const char* expected[] = {"d_firenodea*", "d_firenoded*", "d_firenodeb*", "d_firenodec*",
                              "d_firenodea*"};
    for (const char* mount : expected) {
        SCOPED_TRACE(mount);
        oxCNode* node = nodeUtil::findNodeOrNull(h->getNode(), mount);
        ASSERT_NE(node, nullptr);
        const oxCVector3d& at = node->getPosition();
        jxtest::clearJournal();
        h->fire();
        // The newest object of the live list is the missile, made at the mount.
        auto* missile = dynamic_cast<shot*>(theObjectHandler->end()->previous->object);
        ASSERT_NE(missile, nullptr);
        EXPECT_NEAR(missile->position.x, at.x, 0.01f);
        EXPECT_NEAR(missile->position.z, at.z, 0.01f);
        EXPECT_EQ(h->pendingState, GS_ATTACK);
    }
    // Five shots from 10, one missile spent on each.
    EXPECT_EQ(h->ammo[0], 5);
}

} // namespace
