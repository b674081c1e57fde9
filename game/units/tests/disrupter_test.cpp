// The disrupter and its ground wave on a hand-built terrain: the turn before firing, the charge
// and its loss, the aim three units ahead, the orders turned into attacks on the ground; the
// wave's narrowing at uneven ends, its damage once per step strictly inside its rectangle, its
// ridge against a grid walk of our own, the terrain restored, one ridge for two waves, the map's
// edge, the saved form, the projectile's hand-over; a vehicle saved mid-charge; and the fast
// normalisation.
#include "catalogue/objinfo.h"
#include "units/disrupteffect.h"
#include "units/disrupter.h"
#include "units/fastnormal.h"
#include "units/shockv.h"
#include "units/tests/unitworld.h"

#include "world/combat.h"
#include "world/shot.h"

#include "oxmap.h"
#include "oxspinner.h"

#include <cmath>
#include <limits>
#include <set>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr int kFlat = 100;

// The terrain: a 64 x 64 grid of points at one height, steered by the tests.
class groundWaves : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        ground = new oxCMap;
        ASSERT_TRUE(ground->setGridDim(kSide, false));
        for (int z = 0; z <= kSide; ++z)
            for (int x = 0; x <= kSide; ++x)
                ground->setPointHeight(x, z, kFlat);
        keptMap = engine->map;
        engine->map = ground;
    }
    void TearDown() override {
        // The engine lets go of the ground first: the waves that go with the world find no map.
        engine->map = keptMap;
        unitWorld::TearDown();
        delete ground;
    }
    std::vector<int> heights() const {
        std::vector<int> h;
        for (int z = 0; z <= kSide; ++z)
            for (int x = 0; x <= kSide; ++x)
                h.push_back(ground->getPointHeight(x, z));
        return h;
    }
    // A wave of red's along the direction, on the shipped values of the disruptor projectile
    // unless a test wants others.
    disruptEffect* wave(objpos at, oxCVector3d along, float width, float speed, float tenths,
                        float damage) {
        auto* w = new disruptEffect(at, red);
        w->launch(along, width, speed, tenths, damage);
        return w;
    }
    // Whether the point lies strictly inside the front's 0.8-deep rectangle (our own measure:
    // its distance along the front and ahead of it).
    static bool insideFront(const disruptEffect& w, const objpos& p) {
        const float dx = p.x - w.position.x, dz = p.z - w.position.z;
        const float ahead = dx * w.direction.x + dz * w.direction.z;
        const float along = dx * w.direction.z - dz * w.direction.x;
        return std::fabs(along) < w.width * 0.5f - 1e-4f && std::fabs(ahead) < 0.4f - 1e-4f;
    }
    // Whether the object is still on the live-object list.
    static bool isLive(const game_object* o) {
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            if (e->object == o)
                return true;
        return false;
    }
    oxCMap* ground = nullptr;
    oxCMap* keptMap = nullptr;
};

// ---- the normalisation -----------------------------------------------------------------------

TEST(fastNormalisation, MatchesTheInverseSquareRootAndKeepsAZeroVector) {
    for (float x : {1e-6f, 0.01f, 0.25f, 1.0f, 2.0f, 3.0f, 10.0f, 12345.0f, 1e12f})
        EXPECT_NEAR(fastNormal::inverseSqrt(x) * std::sqrt(x), 1.0f, 5e-6f) << x;
    const oxCVector3d cases[] = {{3, 0, 4}, {-1, 2, -2}, {0.001f, 0, 0}, {1e5f, -1e5f, 3}};
    for (oxCVector3d v : cases) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const oxCVector3d was = v;
        fastNormal::normalise(v);
        EXPECT_NEAR(v.x, was.x / length, 5e-6f);
        EXPECT_NEAR(v.y, was.y / length, 5e-6f);
        EXPECT_NEAR(v.z, was.z / length, 5e-6f);
    }
    oxCVector3d zero(0, 0, 0);
    fastNormal::normalise(zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    oxCVector3d bad(std::numeric_limits<float>::quiet_NaN(), 1, 0);
    fastNormal::normalise(bad);
    EXPECT_EQ(bad.y, 1.0f);
}

// ---- the ridge line ----------------------------------------------------------------------------

// The grid walk as the line is defined: from the end with the smaller z, along the longer axis
// from its truncated start up to (not including) its truncated end, the other axis advancing by
// the truncated difference over the steps in 16.16 fixed point; equal ends one point.
std::vector<std::pair<int, int>> walk(float x1, float z1, float x2, float z2, int side) {
    if (z2 < z1) {
        std::swap(x1, x2);
        std::swap(z1, z2);
    }
    const bool xLonger = std::fabs(x2 - x1) > std::fabs(z2 - z1);
    const long a0 = long(xLonger ? x1 : z1), a1 = long(xLonger ? x2 : z2);
    const long b0 = long(xLonger ? z1 : x1), b1 = long(xLonger ? z2 : x2);
    std::vector<std::pair<int, int>> out;
    const auto put = [&](long a, long b) {
        const long x = xLonger ? a : b, z = xLonger ? b : a;
        if (x >= 0 && z >= 0 && x < side && z < side)
            out.emplace_back(int(x), int(z));
    };
    if (a0 == a1) {
        put(a0, b0);
        return out;
    }
    const long steps = std::labs(a1 - a0);
    const long perStep = (b1 - b0) * 65536L / steps;
    for (long i = 0; i < steps; ++i) {
        const long b = (b0 * 65536L + i * perStep);
        put(a0 + (a1 > a0 ? i : -i), b >= 0 ? b / 65536L : -((-b + 65535L) / 65536L));
    }
    return out;
}

TEST_F(groundWaves, TheRidgeLineWalksTheGridAsTheLineIsDefined) {
    // A wave fills the cache for the map in play.
    auto* w = wave(objpos(30, 0, 30), oxCVector3d(1, 0, 0), 4, 10, 50, 1);
    ASSERT_EQ(disruptEffect::cacheSide(), kSide + 1);
    const struct {
        float x1, z1, x2, z2;
    } lines[] = {
        {10.2f, 10.7f, 20.9f, 13.1f}, // longer along x, z rising
        {20.9f, 13.1f, 10.2f, 10.7f}, // the same, ends swapped
        {30.5f, 5.5f, 25.1f, 40.9f},  // longer along z, x falling
        {12.3f, 50.0f, 40.0f, 41.2f}, // x rising while z falls (ordered by z)
        {9.2f, 30.1f, 9.9f, 30.4f},   // equal truncated ends on the longer axis: one point
        {7.0f, 7.0f, 7.0f, 7.0f},     // a point
        {-5.0f, 2.0f, 6.5f, 3.0f},    // off the map to the west: those points are skipped
        {60.0f, 62.0f, 70.0f, 66.9f}, // off the map to the east and north
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.z1 << " " << l.x2 << "," << l.z2);
        EXPECT_EQ(disruptEffect::ridgePoints(l.x1, l.z1, l.x2, l.z2),
                  walk(l.x1, l.z1, l.x2, l.z2, kSide + 1));
    }
    EXPECT_EQ(disruptEffect::ridgePoints(9.2f, 30.1f, 9.9f, 30.4f).size(), 1u);
    EXPECT_TRUE(
        disruptEffect::ridgePoints(std::numeric_limits<float>::infinity(), 1, 2, 3).empty());
    theObjectHandler->deleteObject(w);
}

// ---- the wave's steps ------------------------------------------------------------------------------

TEST_F(groundWaves, EachStepDrainsTheDamageOnceFromWhatStandsStrictlyInside) {
    commandObj* inPath = make(blue, 10, objpos(14.1f, 0, 20.5f));
    commandObj* beside = make(blue, 10, objpos(14.1f, 0, 23.5f));
    commandObj* friendOfNone = make(green, 11, objpos(16.1f, 0, 19.0f));
    ASSERT_NE(inPath, nullptr);
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(friendOfNone, nullptr);
    auto* w = wave(objpos(10, 0, 20), oxCVector3d(1, 0, 0), 4, 10, 100, 1.5f);
    std::vector<commandObj*> units = {inPath, beside, friendOfNone};
    std::vector<int> expected(units.size(), 0);
    for (int i = 0; i < 40; ++i) {
        std::vector<float> before;
        for (commandObj* u : units)
            before.push_back(u->health);
        ASSERT_TRUE(w->step()) << i;
        // The front advanced by twice its speed per step.
        EXPECT_NEAR(w->position.x, 10.0f + 0.2f * float(i + 1), 1e-3f);
        for (size_t k = 0; k < units.size(); ++k) {
            const bool in = insideFront(*w, units[k]->position);
            EXPECT_FLOAT_EQ(before[k] - units[k]->health, in ? 1.5f : 0.0f) << i << " " << k;
            expected[k] += in ? 1 : 0;
        }
    }
    // The unit in its path was inside for the steps that the 0.8-deep front took to pass it.
    EXPECT_EQ(expected[0], 4);
    EXPECT_EQ(expected[1], 0);
    EXPECT_EQ(expected[2], 4);
    theObjectHandler->deleteObject(w);
}

TEST_F(groundWaves, UnevenEndsNarrowTheFrontByATenthPerFailedProbeAndBelowHalfItEnds) {
    // Travelling along +x its ends lie north and south (z): high ground from z = 22 to 30, and
    // ground only 2 higher from z = 42 (even enough).
    for (int z = 22; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x)
            ground->setPointHeight(x, z, z <= 30 ? kFlat + 3 : z >= 42 ? kFlat + 2 : kFlat);
    auto* w = wave(objpos(10, 0, 20), oxCVector3d(1, 0, 0), 6, 10, 100, 1);
    ASSERT_TRUE(w->step());
    const double k = std::log(double(w->width) / 6.0) / std::log(0.9);
    EXPECT_NEAR(k, std::round(k), 1e-3) << w->width;
    EXPECT_GE(std::round(k), 1.0);
    // It moved south, away from the high ground, and its north end now lies on the flat.
    EXPECT_LT(w->position.z, 20.0f);
    EXPECT_LT(int(w->position.z + w->width * 0.5f), 22);
    EXPECT_GT(w->position.z - w->width * 0.5f, 20.0f - 3.0f - 1e-3f);
    // Its north end on ground 2 higher: even, the front keeps its width and place.
    auto* level = wave(objpos(10, 0, 40), oxCVector3d(1, 0, 0), 6, 10, 100, 1);
    ASSERT_TRUE(level->step());
    EXPECT_FLOAT_EQ(level->width, 6.0f);
    EXPECT_FLOAT_EQ(level->position.z, 40.0f);
    theObjectHandler->deleteObject(w);
    theObjectHandler->deleteObject(level);
    // A trench narrower than half a unit: high ground on both sides ends the wave.
    for (int z = 0; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x)
            ground->setPointHeight(x, z, z == 50 ? kFlat : kFlat + 10);
    // A front fits the trench's one row when it can narrow into it; one across the row's edge
    // cannot, and below half a unit it ends.
    auto* inside = wave(objpos(10.2f, 0, 50.5f), oxCVector3d(1, 0, 0), 0.6f, 10, 100, 1);
    EXPECT_TRUE(inside->step());
    EXPECT_FLOAT_EQ(inside->width, 0.6f);
    auto* across = wave(objpos(10.2f, 0, 50.02f), oxCVector3d(1, 0, 0), 0.6f, 10, 100, 1);
    EXPECT_FALSE(across->step());
    EXPECT_LT(across->width, 0.5f);
    theObjectHandler->deleteObject(inside);
    theObjectHandler->deleteObject(across);
}

TEST_F(groundWaves, TheRidgeStandsAlongTheLeadingEdgeAndTheTerrainComesBackWhole) {
    // A rough patch to restore as well.
    for (int z = 0; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x)
            ground->setPointHeight(x, z, kFlat + (x * 7 + z * 3) % 2);
    const std::vector<int> before = heights();
    auto* w = wave(objpos(20, 0, 20), oxCVector3d(1, 0, 1), 4, 10, 8, 1);
    frame();
    ASSERT_TRUE(disruptEffect::ridgeRaised());
    const oxCVector3d a = disruptEffect::ridgeStart(), b = disruptEffect::ridgeEnd();
    // The edge lies 0.4 ahead of the front's centre, its ends half the width to either side.
    const float mx = (a.x + b.x) * 0.5f, mz = (a.z + b.z) * 0.5f;
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(mx - w->position.x, 0.4f * d, 1e-3f);
    EXPECT_NEAR(mz - w->position.z, 0.4f * d, 1e-3f);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), w->width, 1e-3f);
    const auto raised = walk(a.x, a.z, b.x, b.z, kSide + 1);
    ASSERT_FALSE(raised.empty());
    std::set<std::pair<int, int>> onRidge(raised.begin(), raised.end());
    const std::vector<int> now = heights();
    for (int z = 0; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x) {
            const size_t i = size_t(z) * (kSide + 1) + size_t(x);
            EXPECT_EQ(now[i] - before[i], onRidge.count({x, z}) ? 32 : 0) << x << "," << z;
        }
    // The lifetime runs out (0.8 s): the wave goes and every point is as it was.
    for (int i = 0; i < 30 && isLive(w); ++i)
        frame();
    EXPECT_FALSE(isLive(w));
    EXPECT_FALSE(disruptEffect::ridgeRaised());
    EXPECT_EQ(heights(), before);
}

TEST_F(groundWaves, TwoWavesStandOneRidgeTheLastUpdated) {
    const std::vector<int> before = heights();
    auto* first = wave(objpos(10, 0, 10), oxCVector3d(1, 0, 0), 4, 10, 100, 1);
    auto* second = wave(objpos(10, 0, 40), oxCVector3d(0, 0, 1), 4, 10, 100, 1);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        frame();
        ASSERT_TRUE(disruptEffect::ridgeRaised());
        const oxCVector3d a = disruptEffect::ridgeStart(), b = disruptEffect::ridgeEnd();
        // The last updated of the two (the second on the list) owns the ridge.
        EXPECT_NEAR((a.z + b.z) * 0.5f, second->position.z + 0.4f, 1e-3f);
        const auto points = walk(a.x, a.z, b.x, b.z, kSide + 1);
        std::set<std::pair<int, int>> onRidge(points.begin(), points.end());
        const std::vector<int> now = heights();
        int changed = 0;
        for (size_t k = 0; k < now.size(); ++k)
            changed += now[k] != before[k] ? 1 : 0;
        EXPECT_EQ(changed, int(onRidge.size()));
    }
    theObjectHandler->deleteObject(first);
    theObjectHandler->deleteObject(second);
    EXPECT_EQ(heights(), before);
}

TEST_F(groundWaves, AWaveDrivenOffTheMapEndsAndLeavesTheGroundAsItWas) {
    const std::vector<int> before = heights();
    // Near the east edge, heading out, a long life: the edge ends it, not the lifetime.
    auto* w = wave(objpos(62.5f, 0, 32), oxCVector3d(1, 0, 0.2f), 5, 30, 1000, 1);
    int lived = 0;
    while (isLive(w) && lived < 100) {
        frame();
        ++lived;
    }
    EXPECT_LT(lived, 100);
    EXPECT_EQ(heights(), before);
    // A wave in a game without a map ends at its first step.
    engine->map = nullptr;
    auto* lost = wave(objpos(10, 0, 10), oxCVector3d(1, 0, 0), 4, 10, 100, 1);
    EXPECT_FALSE(lost->step());
    theObjectHandler->deleteObject(lost);
    engine->map = ground;
}

TEST_F(groundWaves, StepsFollowGameTimeAtThirtyASecond) {
    auto* w = wave(objpos(10, 0, 20), oxCVector3d(1, 0, 0), 4, 10, 1000, 1);
    // 15 frames of 66 ms: 990 ms, 29 whole steps of 1/30 s.
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_NEAR(w->position.x, 10.0f + 0.2f * 29.0f, 1e-3f);
    theObjectHandler->deleteObject(w);
}

TEST_F(groundWaves, TheDisruptorProjectileLaunchesAWaveAlongItsFlight) {
    commandObj* shooter = make(red, disrupter::kType, objpos(20, 0, 20));
    ASSERT_NE(shooter, nullptr);
    shooter->combat->weaponType = 116;
    shot* s = fireShot(shooter, objpos(20, 1, 20), objpos(20, 0, 26), nullptr, 0);
    ASSERT_NE(s, nullptr);
    theObjectHandler->deleteObject(s);
    disruptEffect* w = nullptr;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (auto* found = dynamic_cast<disruptEffect*>(e->object))
            w = found;
    ASSERT_NE(w, nullptr);
    objectInfo* info = objectInfoTable[116];
    EXPECT_EQ(w->owner, red);
    EXPECT_EQ(w->shooterHandle, shooter->handleRecord.handle);
    EXPECT_FLOAT_EQ(w->width, info->getShotDamageRadius(0));
    EXPECT_FLOAT_EQ(w->speed, info->getMovementSpeed(0) * 0.01f);
    EXPECT_FLOAT_EQ(w->damage, info->getDamage(0));
    EXPECT_EQ(w->lifetime.getDuration(), int64_t(info->getTimeout(0)) * 100);
    EXPECT_NEAR(w->direction.z, 1.0f, 1e-3f);
    EXPECT_EQ(w->direction.y, 0.0f);
}

// A projectile's last segment may run a short way back onto its end (it passed the end and
// came back): the wave still runs on away from its shooter, not back onto it.
TEST_F(groundWaves, TheWaveRunsAwayFromItsShooterWhateverTheProjectilesLastSegment) {
    commandObj* shooter = make(red, disrupter::kType, objpos(20, 0, 20));
    ASSERT_NE(shooter, nullptr);
    shooter->combat->weaponType = 116;
    auto* s = dynamic_cast<genericBullet*>(
        fireShot(shooter, objpos(20, 1, 20), objpos(26, 0, 20), nullptr, 0));
    ASSERT_NE(s, nullptr);
    // It ends at 26 coming back from 26.3.
    s->flightLine.start(objpos(26.3f, 0, 20), objpos(26, 0, 20), 1.0f, false);
    s->position = objpos(26, 0, 20);
    s->setPositionFrom(s->position);
    theObjectHandler->deleteObject(s);
    disruptEffect* w = nullptr;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (auto* found = dynamic_cast<disruptEffect*>(e->object))
            w = found;
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->direction.x, 1.0f, 1e-3f);
    EXPECT_NEAR(w->direction.z, 0.0f, 1e-3f);
}

// ---- the disrupter ----------------------------------------------------------------------------------

int liveOfType(int type) {
    int n = 0;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        n += e->object->objType == type ? 1 : 0;
    return n;
}

// The live shot of the type (the last one), or null.
genericBullet* liveShot(int type) {
    genericBullet* found = nullptr;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (e->object->objType == type)
            found = dynamic_cast<genericBullet*>(e->object);
    return found;
}

TEST_F(groundWaves, TheBodyTurnsToWithinADegreeBeforeItFires) {
    auto* d = make<disrupter>(red, disrupter::kType, objpos(20, 0, 20));
    ASSERT_NE(d, nullptr);
    frame();
    d->getNode()->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
    // Behind it and a little to the side: a long turn.
    const objpos target(22, 0, 10);
    const float wanted = direction::headingBetween(d->position, target);
    int turns = 0;
    while (liveOfType(116) == 0 && turns < 200) {
        const float before = d->getHeading();
        d->aimAndFire(target);
        float diff = std::fabs(std::fmod(before - wanted + 540.0f, 360.0f) - 180.0f);
        if (liveOfType(116) == 0)
            EXPECT_TRUE(diff > 1.0f || d->combat->getReloadRemaining(0) > 0) << turns;
        else
            EXPECT_LE(diff, 1.0f);
        ++turns;
    }
    EXPECT_GT(turns, 3);
    EXPECT_EQ(liveOfType(116), 1);
    // Fired three units ahead of itself toward the target, at the ground there.
    genericBullet* s = liveShot(116);
    ASSERT_NE(s, nullptr);
    const float dx = target.x - 20.0f, dz = target.z - 20.0f, len = std::hypot(dx, dz);
    EXPECT_NEAR(s->targetPosition.x, 20.0f + 3.0f * dx / len, 1e-3f);
    EXPECT_NEAR(s->targetPosition.z, 20.0f + 3.0f * dz / len, 1e-3f);
    EXPECT_NEAR(s->targetPosition.y,
                engine->getGroundHeight(s->targetPosition.x, s->targetPosition.z), 1e-3f);
    EXPECT_EQ(d->pendingState, GS_STAND);
}

TEST_F(groundWaves, TheChargeBuildsInTheAttackAndIsLostOnLeavingIt) {
    for (int type : {disrupter::kType, shockv::kType}) {
        SCOPED_TRACE(type);
        auto* v = dynamic_cast<chargeVehicle*>(make(red, type, objpos(20, 0, 20)));
        ASSERT_NE(v, nullptr);
        EXPECT_NE(v->fireNode, nullptr);
        frame();
        const int weapon = v->combat->getWeaponMount(0);
        v->setState(GS_ATTACK, __FILE__, __LINE__);
        frame();
        EXPECT_GT(v->combat->getReloadRemaining(weapon), 0);
        v->setState(GS_DRIVE, __FILE__, __LINE__);
        frame();
        EXPECT_EQ(v->combat->getReloadRemaining(weapon), 0);
        EXPECT_EQ(v->standWord, chargeVehicle::kStandWord);
        // Charging: not fired yet, the roller spins up.
        v->setState(GS_ATTACK, __FILE__, __LINE__);
        frame();
        v->getNode()->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
        ASSERT_NE(v->roller, nullptr);
        const float duration = v->roller->getDuration();
        v->aimAndFire(objpos(20, 0, 30));
        EXPECT_NEAR(v->roller->getDuration(), duration * 0.98f, 1e-4f);
        EXPECT_EQ(v->roller->getMode(), oxANIMATOR_LOOPFORWARD);
        EXPECT_EQ(liveOfType(type == disrupter::kType ? 116 : 115), 0);
        theObjectHandler->deleteObject(v);
    }
}

TEST_F(groundWaves, TheShockVehicleFiresAtTheTargetItself) {
    auto* v = make<shockv>(red, shockv::kType, objpos(20, 0, 20));
    ASSERT_NE(v, nullptr);
    frame();
    v->getNode()->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
    orderPacket attack(ORDER_ATTACK, 0);
    v->orders.add(attack, 0);
    v->aimAndFire(objpos(20, 0, 30));
    ASSERT_EQ(liveOfType(115), 1);
    EXPECT_NEAR(liveShot(115)->targetPosition.x, 20.0f, 1e-4f);
    EXPECT_NEAR(liveShot(115)->targetPosition.z, 30.0f, 1e-4f);
    EXPECT_EQ(v->orders.head, nullptr);
    EXPECT_EQ(v->pendingState, GS_STAND);
    EXPECT_EQ(v->roller->getMode(), oxANIMATOR_OFF);
    EXPECT_FLOAT_EQ(v->roller->getDuration(), 5.0f);
    EXPECT_NEAR(v->roller->getMaxAngle() - v->roller->getMinAngle(), 360.0f, 1e-4f);
}

TEST_F(groundWaves, AnAttackOnATargetBecomesAnAttackOnTheGroundUnderIt) {
    auto* d = make<disrupter>(red, disrupter::kType, objpos(20, 0, 20));
    commandObj* enemy = make(blue, 10, objpos(24, 0, 20));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(enemy, nullptr);
    frame();
    orderPacket nme(ORDER_ATTACK_NME, enemy->handleRecord.handle);
    nme.setPositionAt(1, objpos(24, 0, 20));
    nme.setPositionAt(4, objpos(22, 0, 21));
    d->orders.add(nme, 0);
    d->executeOrder();
    ASSERT_NE(d->orders.head, nullptr);
    const orderPacket& now = d->orders.head->packet;
    EXPECT_EQ(now.type, ORDER_ATTACK);
    EXPECT_EQ(now.getPosition().x, 22.0f);
    EXPECT_EQ(now.getPosition().z, 21.0f);
    EXPECT_EQ(now.getTargetPosition().x, 24.0f);
    EXPECT_EQ(now.getTargetPosition().z, 20.0f);
}

// ---- the saved wave --------------------------------------------------------------------------------

class waveArchive : public archiveWorld {
  protected:
    void SetUp() override {
        archiveWorld::SetUp();
        ground = new oxCMap;
        ASSERT_TRUE(ground->setGridDim(kSide, false));
        keptMap = engine->map;
        engine->map = ground;
    }
    void TearDown() override {
        engine->map = keptMap;
        archiveWorld::TearDown();
        delete ground;
    }
    oxCMap* ground = nullptr;
    oxCMap* keptMap = nullptr;
};

TEST_F(waveArchive, ALoadedWaveSetsOffAgainAndOneThatIsNotANumberFailsTheLoad) {
    auto* w = new disruptEffect(objpos(20, 0, 20), red);
    w->setShooter(77);
    w->launch(oxCVector3d(3, 0, 4), 2.5f, 40, 35.9f, 6);
    std::vector<unsigned char> bytes = save(w, {neutral, red, blue, green});
    std::string error;
    auto* back = dynamic_cast<disruptEffect*>(load(bytes, &error));
    ASSERT_NE(back, nullptr) << error;
    EXPECT_FLOAT_EQ(back->width, 2.5f);
    EXPECT_FLOAT_EQ(back->speed, 0.4f);
    EXPECT_FLOAT_EQ(back->damage, 6.0f);
    EXPECT_EQ(back->shooterHandle, 77);
    EXPECT_EQ(back->lifetime.getDuration(), 3500);
    EXPECT_NEAR(back->direction.x, 0.6f, 1e-5f);
    EXPECT_NEAR(back->direction.z, 0.8f, 1e-5f);
    EXPECT_TRUE(back->lifetime.isCounting());
    // The width as the saved form holds it, made not a number.
    w->width = std::numeric_limits<float>::quiet_NaN();
    bytes = save(w, {neutral, red, blue, green});
    EXPECT_EQ(load(bytes, &error), nullptr);
    EXPECT_NE(error.find("disruptEffect"), std::string::npos) << error;
    theObjectHandler->deleteObject(w);
}

// A vehicle saved while it charges, read while the clock stands elsewhere (a load reads the
// objects before its clock): its roller turns as the last update left it and spins on as the
// one never saved, and the charge goes on from the saved turning; a roller's mode out of range
// fails the load.
TEST_F(waveArchive, AVehicleSavedMidChargeLoadsAndTurnsOnAsTheUnbrokenOne) {
    for (int type : {disrupter::kType, shockv::kType}) {
        SCOPED_TRACE(type);
        auto* v = dynamic_cast<chargeVehicle*>(make(red, type, objpos(20, 0, 20)));
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->roller, nullptr);
        frame();
        v->setState(GS_ATTACK, __FILE__, __LINE__);
        frame();
        oxCAnimator::setTime(5.0f, true);
        v->getNode()->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
        // A turn's time as a shot leaves it (the disrupter's model gives its roller none).
        v->roller->setDuration(chargeVehicle::kRollerSeconds);
        const int weapon = v->combat->getWeaponMount(0);
        v->combat->startReloadDefault(weapon);
        ASSERT_GT(v->combat->getReloadRemaining(weapon), 0);
        for (int i = 0; i < 3; ++i)
            v->aimAndFire(objpos(20, 0, 30));
        ASSERT_EQ(v->roller->getMode(), oxANIMATOR_LOOPFORWARD) << "charging, not fired";
        oxCAnimator::setTime(5.3f, false);
        v->roller->update();
        oxCNode* part = v->roller->getFirstChild();
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->getRotation(), oxCVector3d()) << "the saved roller had turned";
        const std::vector<unsigned char> bytes = save(v, {neutral, red, blue, green});

        oxCAnimator::setTime(0.0f, true);
        std::string error;
        auto* back = dynamic_cast<chargeVehicle*>(load(bytes, &error));
        ASSERT_NE(back, nullptr) << error;
        ASSERT_NE(back->roller, nullptr);
        oxCAnimator::setTime(5.3f, true);
        oxCSpinner* const rollers[] = {v->roller, back->roller};
        EXPECT_EQ(back->roller->getMode(), oxANIMATOR_LOOPFORWARD);
        EXPECT_EQ(back->roller->getDuration(), v->roller->getDuration());
        EXPECT_EQ(back->roller->getAxis(), v->roller->getAxis());
        EXPECT_EQ(back->roller->getFirstChild()->getRotation(), part->getRotation());
        for (const float now : {5.4f, 5.75f, 6.5f}) {
            oxCAnimator::setTime(now, false);
            for (oxCSpinner* r : rollers)
                r->update();
            EXPECT_EQ(back->roller->getFirstChild()->getRotation(), part->getRotation()) << now;
        }
        // The charge goes on: both spin up alike from here.
        for (chargeVehicle* c : {v, back})
            c->aimAndFire(objpos(20, 0, 30));
        oxCAnimator::setTime(6.8f, false);
        for (oxCSpinner* r : rollers)
            r->update();
        EXPECT_EQ(back->roller->getDuration(), v->roller->getDuration());
        EXPECT_EQ(back->roller->getFirstChild()->getRotation(), part->getRotation());

        v->roller->setMode(oxAnimatorMode(9));
        EXPECT_EQ(load(save(v, {neutral, red, blue, green}), &error), nullptr);
        EXPECT_NE(error.find("roller"), std::string::npos) << error;
        theObjectHandler->deleteObject(v);
    }
    oxCAnimator::setTime(0.0f, true);
}

} // namespace
