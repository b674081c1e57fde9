// The guided missile: its five-waypoint path from the launcher to 4 above the target with the
// start delay drawn from the gameplay generator, the ring of ten sub-munitions of its burst
// (from +z every 36 degrees at radii the generator draws), no sub-munitions when shot down, its
// end at the path's end, and its place on the path kept across a save; left out or refused: the
// burst's effect that cannot be made, a missile without a model, a path at a speed of zero or
// less, a load of a phase or flight time that cannot be.
#include "catalogue/objinfo.h"
#include "units/htank.h"
#include "units/sambullet.h"
#include "units/tests/unitworld.h"

#include "world/combat.h"

#include "oxpath.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr float kPi = 3.14159265358979f;

float drawModel(uint32_t& state, float a, float b) {
    state = (state * 43u + 1509u) % 65536u;
    return a + float(state) * (b - a) / 65535.0f;
}

std::vector<genericBullet*> liveShots(int32_t type) {
    std::vector<genericBullet*> out;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (auto* b = dynamic_cast<genericBullet*>(e->object))
            if (b->objType == type)
                out.push_back(b);
    return out;
}

int missilesInFlight() {
    int n = 0;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (dynamic_cast<samBullet*>(e->object))
            ++n;
    return n;
}

class missiles : public unitWorld {
  protected:
    // A launcher of red aimed at a blue tank.
    samBullet* launch(const objpos& from, const objpos& at) {
        shooter = make<htank>(red, 10, from);
        target = make(blue, 10, at);
        EXPECT_TRUE(shooter && target);
        shooter->combat->setWeaponType(samBullet::kType);
        shooter->combat->setOrderedTarget(target);
        auto* m =
            dynamic_cast<samBullet*>(fireShot(shooter, from, target->updatePosition(), nullptr, 0));
        EXPECT_NE(m, nullptr);
        return m;
    }
    htank* shooter = nullptr;
    commandObj* target = nullptr;
};

TEST_F(missiles, TheFlightPathRunsFromTheLauncherTo4AboveTheTargetAfterADrawnDelay) {
    ASSERT_TRUE(objectInfoTable[samBullet::kType]->isObjectALargeMissile(0));
    gameRandom.setSeed(777);
    uint32_t state = 777;
    const objpos from(10, 1, 10);
    samBullet* m = launch(from, objpos(30, 0, 22));
    ASSERT_NE(m, nullptr);
    oxCNode* parent = m->getNode()->getParent();
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->getNodeType(), OX_NODE_TYPE_PATH);
    EXPECT_EQ(std::string(parent->getName().getString()).rfind("sampath", 0), 0u);
    auto* run = static_cast<oxCPath*>(parent);
    ASSERT_EQ(run->getNumWaypoints(), 5);
    const objpos t(m->aimPosition.x, m->aimPosition.y + 4.0f, m->aimPosition.z);
    const oxCVector3d expected[5] = {
        {from.x, from.y, from.z},
        {from.x, from.y, from.z},
        {t.x + 0.75f * (from.x - t.x), t.y + 3.0f, t.z + 0.75f * (from.z - t.z)},
        {t.x + 0.25f * (from.x - t.x), t.y + 2.0f, t.z + 0.25f * (from.z - t.z)},
        {t.x, t.y, t.z}};
    for (int i = 0; i < 5; ++i) {
        const oxCVector3d w = run->getWaypointPosition(i);
        EXPECT_NEAR(w.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(w.y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(w.z, expected[i].z, 1e-3f) << i;
    }
    EXPECT_NEAR(run->getDelay(), drawModel(state, 0.0f, 0.6f), 1e-5f);
    // Played once, waiting for its delay first.
    EXPECT_TRUE(run->getMode() == oxANIMATOR_PLAYONCE || run->getMode() == oxANIMATOR_OFF);
    EXPECT_EQ(m->phase, samBullet::kExpire);
    EXPECT_EQ(m->lockedTarget, target->handleRecord.handle);
    // The record of type 129 gives its damage and its path's speed.
    EXPECT_FLOAT_EQ(m->health, objectInfoTable[samBullet::kRecordType]->getDamage(0));
    float length = 0.0f;
    for (int i = 1; i < 4; ++i)
        length += (expected[i + 1] - expected[i]).length();
    EXPECT_NEAR(run->getDuration(),
                length / objectInfoTable[samBullet::kRecordType]->getMovementSpeed(0), 1e-3f);
    // It flies the path and goes at its end (its burst's pieces stay).
    for (int i = 0; i < 2000 && missilesInFlight() > 0; ++i)
        frame();
    EXPECT_EQ(missilesInFlight(), 0);
    EXPECT_GE(liveShots(samBullet::kRecordType).size(), 10u);
}

TEST_F(missiles, ItsBurstDropsTenInARingFromPlusZEvery36DegreesUnlessShotDown) {
    for (bool shotDown : {false, true}) {
        SCOPED_TRACE(shotDown ? "shot down" : "at the path's end");
        samBullet* m = launch(objpos(10, 1, 10), objpos(30, 0, 22));
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->getNode(), nullptr);
        const oxCVector3d p = m->getNode()->getPosition();
        if (shotDown)
            m->health = -1.0f;
        const size_t before = liveShots(samBullet::kRecordType).size();
        gameRandom.setSeed(31);
        uint32_t state = 31;
        const float radius = objectInfoTable[samBullet::kRecordType]->getShotDamageRadius(0);
        theObjectHandler->deleteObject(m);
        const auto pieces = liveShots(samBullet::kRecordType);
        if (shotDown) {
            EXPECT_EQ(pieces.size(), before);
            EXPECT_EQ(gameRandom.getSeed(), 31);
            continue;
        }
        ASSERT_EQ(pieces.size(), before + 10);
        for (int i = 0; i < 10; ++i) {
            const float a = float(36 * i) * kPi / 180.0f;
            const float r = drawModel(state, 0.0f, radius);
            const genericBullet* piece = pieces[before + size_t(i)];
            EXPECT_EQ(piece->weaponIndex, 1);
            EXPECT_NEAR(piece->flightLine.end.x, p.x + r * std::sin(a), 1e-3f) << i;
            EXPECT_NEAR(piece->flightLine.end.z, p.z + r * std::cos(a), 1e-3f) << i;
            EXPECT_NEAR(piece->flightLine.end.y,
                        engine->getGroundHeight(piece->flightLine.end.x, piece->flightLine.end.z),
                        1e-3f)
                << i;
        }
        EXPECT_EQ(gameRandom.getSeed(), int(state));
    }
}

TEST_F(missiles, AMissileThatIsNoLargeMissileFliesItsStraightPhasesAndEnds) {
    // Every shipped missile is a large one: this case makes the missile ship's weapon 1 a
    // plain shot kind of its own.
    auto* kind = dynamic_cast<shotInfo*>(objectInfoTable[samBullet::kType]);
    ASSERT_NE(kind, nullptr);
    const int weapon = 1;
    kind->row.shotKind[weapon] = 0;
    ASSERT_FALSE(kind->isObjectALargeMissile(weapon));
    // No target to hit on the way: the flight runs to its end.
    htank* launcher = make<htank>(red, 10, objpos(40, 1, 50));
    launcher->combat->setWeaponType(samBullet::kRecordType);
    auto* m = dynamic_cast<samBullet*>(
        fireShot(launcher, objpos(40, 1, 50), objpos(50, 0, 60), nullptr, weapon));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->phase, samBullet::kClimb);
    std::vector<int32_t> phases{m->phase};
    for (int i = 0; i < 3000 && missilesInFlight() > 0; ++i) {
        frame();
        if (missilesInFlight() > 0 && m->phase != phases.back())
            phases.push_back(m->phase);
    }
    EXPECT_EQ(missilesInFlight(), 0);
    EXPECT_EQ(phases, (std::vector<int32_t>{samBullet::kClimb, samBullet::kCruise, samBullet::kHome,
                                            samBullet::kExpire}));
}

TEST_F(missiles, ItsBurstDropsItsRingWhetherOrNotItsEffectCanBeMade) {
    for (bool made : {true, false}) {
        SCOPED_TRACE(made ? "the effect can be made" : "its model failed");
        effectEntry effect(engine, samBullet::kBurstEffect, made);
        samBullet* m = launch(objpos(10, 1, 10), objpos(30, 0, 22));
        ASSERT_NE(m, nullptr);
        const size_t before = liveShots(samBullet::kRecordType).size();
        theObjectHandler->deleteObject(m);
        EXPECT_EQ(missilesInFlight(), 0);
        EXPECT_EQ(liveShots(samBullet::kRecordType).size(), before + 10);
    }
}

TEST_F(missiles, AMissileWithoutAModelBuildsNoPathAndStillEnds) {
    // No model for its slot and no scene for a stand-in: the missile has no node.
    const int32_t savedId = engine->modelIds[266];
    oxCScene* savedScene = engine->scene;
    engine->modelIds[266] = -1;
    engine->scene = nullptr;
    samBullet* m = launch(objpos(10, 1, 10), objpos(30, 0, 22));
    engine->scene = savedScene;
    engine->modelIds[266] = savedId;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getNode(), nullptr);
    // No path was built: the missile is still at its first phase.
    EXPECT_EQ(m->phase, samBullet::kClimb);
    for (int i = 0; i < 3000 && missilesInFlight() > 0; ++i)
        frame();
    EXPECT_EQ(missilesInFlight(), 0);
}

TEST_F(missiles, APathAtASpeedOfZeroOrLessOrNoNumberTakesNoTimeNotAnEndlessOne) {
    objectInfo* r = objectInfoTable[samBullet::kRecordType];
    const float shipped = r->getMovementSpeed(0);
    const struct {
        const char* what;
        float speed;
    } cases[] = {{"zero", 0.0f},
                 {"negative", -3.0f},
                 {"no number", std::numeric_limits<float>::quiet_NaN()},
                 // The path's length over it is no finite number.
                 {"the smallest above zero", std::numeric_limits<float>::denorm_min()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r->setMovementSpeed(c.speed, 0);
        samBullet* m = launch(objpos(10, 1, 10), objpos(30, 0, 22));
        r->setMovementSpeed(shipped, 0);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->getNode(), nullptr);
        auto* run = dynamic_cast<oxCPath*>(m->getNode()->getParent());
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->getDuration(), 0.0f);
        // It ends at once rather than waiting at its start for a path that never finishes.
        for (int i = 0; i < 5 && missilesInFlight() > 0; ++i)
            frame();
        EXPECT_EQ(missilesInFlight(), 0);
        if (missilesInFlight() > 0)
            theObjectHandler->deleteObject(m);
    }
}

class missileArchive : public archiveWorld {};

TEST_F(missileArchive, AMissileSavedInFlightKeepsItsPlaceOnItsPath) {
    htank* shooter = make<htank>(red, 10, objpos(10, 1, 10));
    commandObj* target = make(blue, 10, objpos(30, 0, 22));
    shooter->combat->setWeaponType(samBullet::kType);
    shooter->combat->setOrderedTarget(target);
    auto* m = dynamic_cast<samBullet*>(
        fireShot(shooter, objpos(10, 1, 10), target->updatePosition(), nullptr, 0));
    ASSERT_NE(m, nullptr);
    frames(12);
    auto* run = static_cast<oxCPath*>(m->getNode()->getParent());
    const std::vector<unsigned char> bytes = save(m, {neutral, red, blue, green});
    auto* back = dynamic_cast<samBullet*>(load(bytes));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->getNode(), nullptr);
    oxCNode* parent = back->getNode()->getParent();
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->getNodeType(), OX_NODE_TYPE_PATH);
    auto* copy = static_cast<oxCPath*>(parent);
    ASSERT_EQ(copy->getNumWaypoints(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy->getWaypointPosition(i).z, run->getWaypointPosition(i).z) << i;
    EXPECT_FLOAT_EQ(copy->getStartTime(), run->getStartTime());
    EXPECT_EQ(copy->getDuration(), run->getDuration());
    // Both missiles stand at one place on their paths, and stay together as they fly on.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(copy->getInterpolatedTime(), run->getInterpolatedTime(), 1e-5f) << i;
        frames(1);
    }
    EXPECT_EQ(back->phase, m->phase);
    EXPECT_EQ(back->lockedTarget, m->lockedTarget);
}

TEST_F(missileArchive, ALoadRefusesAPhaseOutside0To3AndAFlightTimeThatIsNoNumber) {
    const struct {
        const char* what;
        std::function<void(samBullet*)> spoil;
        const char* error;
    } cases[] = {
        {"a phase of -1", [](samBullet* m) { m->phase = -1; }, "phase -1 outside 0..3"},
        {"a phase of 4", [](samBullet* m) { m->phase = 4; }, "phase 4 outside 0..3"},
        {"a flight time no number",
         [](samBullet* m) { m->flightTime = std::numeric_limits<float>::quiet_NaN(); },
         "flight time"},
        {"an endless flight time",
         [](samBullet* m) { m->flightTime = std::numeric_limits<float>::infinity(); },
         "flight time"},
    };
    htank* shooter = make<htank>(red, 10, objpos(10, 1, 10));
    ASSERT_NE(shooter, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made without its path, so that the flight time saved is the one set here.
        auto* m = new samBullet(shooter, 0);
        c.spoil(m);
        const std::vector<unsigned char> bytes = save(m, {neutral, red, blue, green});
        std::string error;
        EXPECT_EQ(load(bytes, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Unspoilt, the same missile loads.
        m->phase = samBullet::kCruise;
        m->flightTime = 0.25f;
        auto* back = dynamic_cast<samBullet*>(load(save(m, {neutral, red, blue, green})));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->phase, samBullet::kCruise);
        EXPECT_FLOAT_EQ(back->flightTime, 0.25f);
        delete m;
    }
}

} // namespace
