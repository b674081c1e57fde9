// Emitters and their particle clouds: the emission clock, particle placement and speed, trails,
// the fixed-step simulation with forces, deflectors and bursts, the batch handed to the render
// driver, the global switch, unlinking, and the emitter block.
#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "effecttestutil.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxemitter.h"
#include "oxforce.h"
#include "oxparticlecloud.h"
#include "oxphysics.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One simulation step in seconds. The figures in the tests below fit a sixtieth: 60 steps count as
// one second in the force test, and two steps take an age of 0.45 to 0.483 in the burst test.
constexpr float kStep = oxCPhysicsSystem::kStepLength;

class Emitters : public oxanimtest::AnimTest {
  protected:
    // The switch is static, so a test that leaves it on would stop the emitters of the tests run
    // after it. Resetting it here also covers a failed ASSERT, which leaves the test body early
    // while TearDown still runs.
    void TearDown() override {
        oxCEmitter::particlesDisabled = false;
        AnimTest::TearDown();
    }

    // An emitter along +z at the scene's origin, emitting continuously.
    oxCEmitter* addEmitter(oxCScene& scene) {
        // The node is handed to the scene as a child and the tests never delete it themselves, so
        // the returned pointer is for use while the scene lives.
        auto* e = new oxCEmitter;
        e->setFlag(OX_EMITTER_MARKER_HIDDEN);
        scene.addChild(e);
        return e;
    }

    // A missing cloud gives an empty list, so a test that expects particles fails on the count
    // instead of reading through null. The cloud's own order is kept, which lets the caller
    // compare neighbouring births.
    static std::vector<float> ages(const oxCPhysicsParticleCloud* cloud) {
        std::vector<float> v;
        for (int i = 0; cloud && i < cloud->getSize(); ++i)
            v.push_back(cloud->getParticle(i)->age);
        return v;
    }
};

// Births are due at fixed times and an update catches up with the clock, so even frames get uneven
// counts. At rate 10 the frame at 0.25 makes the births of 0, 0.1 and 0.2. The frame at 0.5 adds
// those of 0.3 and 0.4 and leaves the one due at 0.5 for later.
TEST_F(Emitters, RateTenWithQuarterSecondFramesMakesThreeThenTwoATenthApart) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    // The first update creates the cloud, registers it with the scene's physics system and starts
    // the emission clock at 0. It makes no particle, as no time has passed since the start.
    scene.update();
    ASSERT_NE(e->getCloud(), nullptr);
    EXPECT_EQ(e->getCloud()->getSize(), 0);
    EXPECT_EQ(scene.getPhysicsSystem().getObject(0), e->getCloud());
    oxCAnimator::setTime(0.25f, false);
    scene.update();
    const std::vector<float> first = ages(e->getCloud());
    ASSERT_EQ(first.size(), 3u);
    // Born at 0, 0.1 and 0.2, each advanced by its age at birth, then stepped together.
    EXPECT_GE(first[0], 0.25f);
    // The physics steps add the same amount to all three ages, so the gaps between births survive:
    // 0.25 - 0.15 and 0.15 - 0.05 both stay 0.1.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            EXPECT_NEAR(first[size_t(i - 1)] - first[size_t(i)], 0.1f, 1e-5f) << i;
        }
        // Straight along +z at speed 1: the distance flown is the age.
        EXPECT_NEAR(e->getCloud()->getParticle(i)->position.z, first[size_t(i)], 1e-5f) << i;
    }
    oxCAnimator::setTime(0.5f, false);
    scene.update();
    EXPECT_EQ(e->getCloud()->getSize(), 5);
    // A jump of a second or more clears the particles and makes none that frame.
    oxCAnimator::setTime(1.6f, false);
    scene.update();
    EXPECT_EQ(e->getCloud()->getSize(), 0);
    // The emission clock moves up with the jump of 1.1 seconds. Left near 0.5, it would make a
    // later frame produce the births that were skipped.
    EXPECT_EQ(e->getLastEmission(), 1.6f);
    // Rate 0 emits nothing.
    e->setRate(0.0f);
    // This is 0.3 seconds on, short of the one second that clears a cloud, so the zero that
    // follows is the work of the rate.
    oxCAnimator::setTime(1.9f, false);
    scene.update();
    EXPECT_EQ(e->getCloud()->getSize(), 0);
}

// The 41 frames cover 4 seconds, twice the duration, so births after the end of the run would push
// the count above 20. The range of 19 to 20 allows for rounding when steps of 0.1 are added up in
// floats.
TEST_F(Emitters, APlayOnceRunEmitsForItsDurationAndALateClockEndsTheLoop) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    e->setDuration(2.0f);
    e->setMode(oxANIMATOR_PLAYONCE);
    e->setLifetime(100.0f);
    int made = 0;
    for (int frame = 0; frame <= 40; ++frame) {
        oxCAnimator::setTime(float(frame) * 0.1f, false);
        // There is no cloud before the first update, which counts as 0. With a lifetime of 100
        // seconds nothing dies during the run, so the growth of the cloud in a frame is the number
        // of births.
        const int before = e->getCloud() ? e->getCloud()->getSize() : 0;
        scene.update();
        made += e->getCloud()->getSize() - before;
    }
    // Births at 0 .. 1.8 or 1.9 (the frame at 2 s finds the run over), none after.
    EXPECT_GE(made, 19);
    EXPECT_LE(made, 20);

    // So late a clock that adding 1/rate no longer moves the emission time on.
    oxCScene late;
    oxCEmitter* fast = addEmitter(late);
    fast->setRate(1e9f);
    fast->setLifetime(1e9f);
    // Floats near 1e6 lie 0.0625 apart, so adding 1/rate, here 1e-9, gives the same number again.
    // An emission loop that waited for its time to pass the clock would never end, so it has to
    // stop when the time no longer advances.
    oxCAnimator::setTime(1e6f, true);
    late.update();
    oxCAnimator::setTime(1e6f + 0.5f, false);
    late.update();
    EXPECT_GE(fast->getCloud()->getSize(), 1);
    EXPECT_LE(fast->getCloud()->getSize(), 2);
}

// Half a second at this rate asks for 5e8 heads, with trails on top. The emission loop has to stop
// when the cloud is full instead of counting through them.
TEST_F(Emitters, ACloudHoldsAtMostItsLimitWhateverTheRateAndTrails) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    e->setRate(1e9f);
    e->setLifetime(100.0f);
    e->setFlag(OX_EMITTER_TRAILS);
    e->setNumTrails(oxCEmitter::kMaxCount);
    scene.update();
    oxCAnimator::setTime(0.5f, false);
    scene.update();
    EXPECT_EQ(e->getCloud()->getSize(), oxCPhysicsParticleCloud::kMaxParticles);
    // If the emission time stayed where the cloud filled up, the next frame would begin with the
    // rest of these births and the emitter would never catch up.
    EXPECT_EQ(e->getLastEmission(), 0.5f) << "the backlog is dropped";
}

// One birth makes a head and its trail particles, stored in that order. With n trails, particle i
// has the factor 1 - i / (n + 1), so two trails give 1, 2/3 and 1/3.
TEST_F(Emitters, TrailsFollowTheHeadWithFallingFactors) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    e->setFlag(OX_EMITTER_TRAILS);
    e->setNumTrails(2);
    e->setTrailDelay(0.5f);
    e->setRate(1.0f);
    scene.update();
    // A hundredth of a second is shorter than a simulation step, so no step has added to the ages
    // and they can be compared with their values at birth.
    oxCAnimator::setTime(0.01f, false);
    scene.update();
    const oxCPhysicsParticleCloud* cloud = e->getCloud();
    ASSERT_EQ(cloud->getSize(), 3);
    const float factors[] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    // Trail i is born i times the delay later than its head: 0.01 - 0.5 = -0.49 and 0.01 - 1.0 =
    // -0.99. A negative age is the time still to wait.
    const float births[] = {0.01f, -0.49f, -0.99f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(cloud->getParticle(i)->trailFactor, factors[i]) << i;
        EXPECT_NEAR(cloud->getParticle(i)->age, births[i], 1e-5f) << i;
    }
}

TEST_F(Emitters, VariationScalesTheSpeedAndShapesPlaceTheParticles) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    // The variation is a percentage to either side. The mean speed is velocity over mass, 3 / 1.5
    // = 2, so 20 percent allows 1.6 to 2.4.
    e->setVariation(20.0f);
    e->setVelocity(3.0f);
    e->setMass(1.5f);
    // About 200 births in 0.2 seconds are enough for the random speeds to come close to both ends
    // of the range, which the checks against 1.7 and 2.3 depend on.
    e->setRate(1000.0f);
    e->setLifetime(100.0f);
    scene.update();
    oxCAnimator::setTime(0.2f, false);
    scene.update();
    const oxCPhysicsParticleCloud* cloud = e->getCloud();
    ASSERT_GE(cloud->getSize(), 150);
    float lo = 1e9f, hi = 0.0f;
    for (int i = 0; i < cloud->getSize(); ++i) {
        const float speed = cloud->getParticle(i)->velocity.length();
        lo = std::fmin(lo, speed);
        hi = std::fmax(hi, speed);
    }
    EXPECT_GE(lo, 0.8f * 2.0f - 1e-4f);
    EXPECT_LE(hi, 1.2f * 2.0f + 1e-4f);
    EXPECT_LT(lo, 1.7f) << "the spread is used";
    EXPECT_GT(hi, 2.3f);

    // Placement at birth, the flight of the birth age taken off.
    const struct {
        oxEmitterShapeMode shape;
        oxEmitterPlacementMode placement;
        // Distances from the emitter's centre for a shape of size 1. The corner of the cube lies
        // at the root of 3 * 0.25, about 0.866, and the rim of the cylinder at the root of 2 *
        // 0.25, about 0.7071. The sphere is expected to give 0.5 in both placements.
        float minRadius, maxRadius;
    } shapes[] = {
        {OX_EMITTER_SPHERE, OX_EMITTER_VOLUME, 0.5f, 0.5f},
        {OX_EMITTER_SPHERE, OX_EMITTER_SURFACE, 0.5f, 0.5f},
        {OX_EMITTER_CUBE, OX_EMITTER_VOLUME, 0.0f, 0.8661f},
        {OX_EMITTER_CIRCLE, OX_EMITTER_SURFACE, 0.5f, 0.5f},
        {OX_EMITTER_CYLINDER, OX_EMITTER_VOLUME, 0.0f, 0.7072f},
        {OX_EMITTER_POINT, OX_EMITTER_VOLUME, 0.0f, 0.0f},
    };
    for (const auto& s : shapes) {
        oxCScene shaped;
        oxCEmitter* p = addEmitter(shaped);
        p->setShapeMode(s.shape);
        p->setPlacementMode(s.placement);
        // Without speed the particles stay where they were born, so their position at the end is
        // the placement itself.
        p->setVelocity(0.0f);
        p->setRate(100.0f);
        // The clock still stands at 0.2 from the test above or from the previous shape. Without
        // going back to 0, no time would pass between the two updates.
        oxCAnimator::setTime(0.0f, true);
        shaped.update();
        oxCAnimator::setTime(0.2f, false);
        shaped.update();
        ASSERT_GT(p->getCloud()->getSize(), 10);
        for (int i = 0; i < p->getCloud()->getSize(); ++i) {
            const float r = p->getCloud()->getParticle(i)->position.length();
            EXPECT_GE(r, s.minRadius - 1e-4f) << s.shape << "/" << s.placement;
            EXPECT_LE(r, s.maxRadius + 1e-4f) << s.shape << "/" << s.placement;
        }
    }
}

// The speed is velocity divided by mass, so a mass of 0 would give an infinite speed and a
// negative one would turn the particle round. With 1 in its place the velocity of 3 comes through
// unchanged.
TEST_F(Emitters, AMassOfZeroOrLessCountsAsOne) {
    for (float mass : {0.0f, -2.0f}) {
        oxCScene scene;
        oxCEmitter* e = addEmitter(scene);
        e->setMass(mass);
        e->setVelocity(3.0f);
        oxCAnimator::setTime(0.0f, true);
        scene.update();
        // At 0.05 seconds the birth at 0 is the only one due, as the next follows at 0.1, hence
        // exactly one particle.
        oxCAnimator::setTime(0.05f, false);
        scene.update();
        ASSERT_EQ(e->getCloud()->getSize(), 1) << mass;
        const oxCPhysicsParticle* p = e->getCloud()->getParticle(0);
        EXPECT_EQ(p->mass, 1.0f) << mass;
        EXPECT_NEAR(p->velocity.z, 3.0f, 1e-4f) << mass;
    }
}

// A point has no centre to move away from, since the particle is born right on it. The direction
// then falls back to the node's +z axis, which the rotation turns to +x.
TEST_F(Emitters, OutwardOnAPointUsesTheNodesDirection) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    e->setDirectionMode(OX_EMITTER_OUTWARD);
    e->setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET); // facing +x
    scene.update();
    oxCAnimator::setTime(0.05f, false);
    scene.update();
    ASSERT_EQ(e->getCloud()->getSize(), 1);
    const oxCVector3d v = e->getCloud()->getParticle(0)->velocity;
    EXPECT_NEAR(v.x, 1.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

// ---- the cloud's simulation ---------------------------------------------------------------------

class Clouds : public oxanimtest::AnimTest {
  protected:
    // A particle one unit above the origin that moves along y alone. Its lifetime of 10 seconds is
    // longer than the runs below, so it doesn't die of age unless a test shortens it.
    oxCPhysicsParticle particle(float age, float vy) {
        oxCPhysicsParticle p;
        p.age = age;
        p.lifetime = 10.0f;
        p.position = oxCVector3d(0, 1, 0);
        p.velocity = oxCVector3d(0, vy, 0);
        return p;
    }
    // Supplies the clouds with settings and is in no scene itself. GoogleTest builds a new fixture
    // for each test, so flags set on it don't carry over to the next one.
    oxCEmitter emitter;
};

// Steps the cloud by hand with no scene, so speed and age are all that act on the particles.
TEST_F(Clouds, AgesStepsAndWaitingTrailParticles) {
    oxCPhysicsParticleCloud cloud;
    cloud.setEmitter(&emitter);
    oxCPhysicsParticle moving = particle(0.0f, 0.0f);
    moving.velocity = oxCVector3d(1, 2, 3);
    cloud.addParticle(moving);
    cloud.addParticle(particle(-0.05f, 1.0f));
    oxCPhysicsParticle old = particle(0.0f, 0.0f);
    // Two steps long, and the update below makes two steps, so the particle reaches its lifetime
    // exactly at the end of that update.
    old.lifetime = 2.0f * kStep;
    cloud.addParticle(old);
    cloud.update(2, nullptr);
    // The one at lifetime is deleted in the update its age reaches it.
    ASSERT_EQ(cloud.getSize(), 2);
    const oxCPhysicsParticle* m = cloud.getParticle(0);
    EXPECT_NEAR(m->position.x, 2.0f * kStep, 1e-6f);
    EXPECT_NEAR(m->position.y, 1.0f + 4.0f * kStep, 1e-6f);
    EXPECT_NEAR(m->position.z, 6.0f * kStep, 1e-6f);
    // Age -0.05: three steps of waiting before it moves.
    const oxCPhysicsParticle* trail = cloud.getParticle(1);
    EXPECT_EQ(trail->position.y, 1.0f);
    // The third step brings the age from about -0.017 up to 0. That step still counts as waiting,
    // so the particle first moves in the fourth.
    cloud.update(1, nullptr);
    EXPECT_EQ(cloud.getParticle(1)->position.y, 1.0f);
    EXPECT_GE(cloud.getParticle(1)->age, 0.0f);
    cloud.update(1, nullptr);
    EXPECT_GT(cloud.getParticle(1)->position.y, 1.0f);
}

TEST_F(Clouds, ForcesAndBuoyancyUnlessTheEmitterSaysNoForces) {
    oxCScene scene;
    auto* gravity = new oxCForce;
    // A force pushes along its node's +z axis, and 90 degrees about x turns that axis to -y.
    gravity->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET); // down
    gravity->setStrength(2.0f);
    scene.addChild(gravity);
    scene.update();
    // The case without forces has to come last: its flag is set on the shared emitter and isn't
    // cleared again, so the reverse order would switch the forces off in both passes.
    for (bool noForces : {false, true}) {
        oxCPhysicsParticleCloud* cloud = new oxCPhysicsParticleCloud;
        cloud->setEmitter(&emitter);
        scene.getPhysicsSystem().addObject(cloud);
        oxCPhysicsParticle buoyant = particle(0.0f, 0.0f);
        buoyant.buoyancy = 5.0f;
        buoyant.mass = 0.5f;
        cloud->addParticle(buoyant);
        if (noForces)
            emitter.setFlag(OX_EMITTER_NO_FORCES);
        cloud->update(60, &scene);
        const float vy = cloud->getParticle(0)->velocity.y;
        if (noForces)
            EXPECT_EQ(vy, 0.0f) << "neither the force nor buoyancy";
        else
            EXPECT_NEAR(vy, (5.0f - 2.0f) / 0.5f, 1e-2f) << "one second of (5 - 2) / 0.5";
        // The physics system deletes the objects it still holds when it is reset, so the cloud is
        // taken out of it before being deleted here. Otherwise the system would keep a dangling
        // pointer.
        scene.getPhysicsSystem().removeObject(cloud);
        delete cloud;
    }
}

// The collision mode decides whether the particle itself survives a contact, and its spawn count
// how many children take its place. Four survivors in the last case means four children and no
// parent.
TEST_F(Clouds, DeflectorsKillOrBounceAndBurstsSpawnChildren) {
    oxCScene scene;
    auto* ground = new oxCDeflector;
    // This turns the deflector's +z axis to +y, so the plane at height 0 faces up towards the
    // falling particle.
    ground->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    ground->setBounce(0.5f);
    scene.addChild(ground);
    const struct {
        const char* what;
        oxEmitterCollisionMode collision;
        int spawn;
        int survivors;
    } cases[] = {
        {"dies", OX_EMITTER_DIE, 0, 0},
        {"bounces", OX_EMITTER_BOUNCE, 0, 1},
        {"dies into four", OX_EMITTER_DIE, 4, 4},
    };
    for (const auto& c : cases) {
        oxCEmitter e;
        e.setCollisionMode(c.collision);
        oxCPhysicsParticleCloud* cloud = new oxCPhysicsParticleCloud;
        cloud->setEmitter(&e);
        scene.getPhysicsSystem().addObject(cloud);
        oxCPhysicsParticle falling = particle(0.0f, -6.0f);
        // A step at speed 6 covers 0.1, which leads from 0.15 to 0.05 and so not yet through the
        // plane. The contact is expected within this one step all the same, so a greater starting
        // height could change the result.
        falling.position = oxCVector3d(0, 0.15f, 0);
        falling.spawnCount = c.spawn;
        cloud->addParticle(falling);
        cloud->update(1, &scene);
        EXPECT_EQ(cloud->getSize(), c.survivors) << c.what;
        for (int i = 0; i < cloud->getSize(); ++i) {
            const oxCPhysicsParticle* p = cloud->getParticle(i);
            EXPECT_GT(p->velocity.y, 0.0f) << c.what << ": upward";
            // Children carry no spawn count of their own; with one they would burst in turn at
            // their next contact.
            EXPECT_EQ(p->spawnCount, 0) << c.what;
        }
        if (c.spawn) {
            for (int i = 0; i < cloud->getSize(); ++i) {
                const oxCVector3d v = cloud->getParticle(i)->velocity;
                EXPECT_LE(v.length(), 6.0f + 1e-3f) << "the parent's speed, the rise halved";
            }
        }
        // The cloud refers to the emitter of this pass, so it has to go before that emitter leaves
        // its scope at the end of the loop body.
        scene.getPhysicsSystem().removeObject(cloud);
        delete cloud;
    }
    // Bursts after a delay: each particle once, the children never.
    oxCEmitter e;
    e.setSpawnMode(OX_EMITTER_SPAWN_AFTER_DELAY);
    e.setSpawnDelay(0.5f);
    // With collisions off and no scene given, the delay is the one thing left that can start a
    // burst.
    e.setFlag(OX_EMITTER_NO_COLLISIONS);
    oxCPhysicsParticleCloud cloud;
    cloud.setEmitter(&e);
    oxCPhysicsParticle p = particle(0.45f, 0.0f);
    p.spawnCount = 3;
    cloud.addParticle(p);
    cloud.update(2, nullptr);
    EXPECT_EQ(cloud.getSize(), 1) << "age 0.483: not yet";
    // Two more steps take the age to about 0.517, past the delay of 0.5. The parent is replaced by
    // its three children, as the size of 3 and not 4 shows.
    cloud.update(2, nullptr);
    EXPECT_EQ(cloud.getSize(), 3);
    // One more second takes the children past the delay as well. Were they to burst too, the count
    // would grow.
    cloud.update(60, nullptr);
    EXPECT_EQ(cloud.getSize(), 3);
}

// ---- drawing ---------------------------------------------------------------------------------

class CloudDrawing : public oxtest::ActiveContextTest {
  protected:
    // Returns the latest batch in the log, or null if none was drawn. The pointer leads into the
    // log, so it has to be read before the log is cleared.
    const oxtest::Call* lastParticles() const {
        const oxtest::Call* found = nullptr;
        for (const oxtest::Call& c : rc->log().calls())
            if (c.op == "drawParticles")
                found = &c;
        return found;
    }
    oxCEmitter emitter;
};

// Rendering walks the cloud from its end and stops at 1000 live particles. Index 1500 is unborn
// and skipped, so the batch runs from 1499 down to 500 and the oldest 500 entries are left out.
TEST_F(CloudDrawing, TheLast1000LiveParticlesGoOutInOneBatch) {
    emitter.setRenderShape(OX_EMITTER_RENDER_SQUARES);
    emitter.setLifetime(10.0f);
    oxCPhysicsParticleCloud cloud;
    cloud.setEmitter(&emitter);
    for (int i = 0; i < 1500; ++i) {
        oxCPhysicsParticle p;
        // The depth differs for all 1500 particles, so a position identifies its particle in the
        // checks below.
        p.position = oxCVector3d(float(i % 10) * 0.1f, 0.0f, 10.0f + float(i) * 0.001f);
        p.age = 1.0f;
        p.lifetime = 10.0f;
        cloud.addParticle(p);
    }
    // It stands inside the view among the others, so its negative age is what keeps it out of the
    // batch.
    oxCPhysicsParticle unborn;
    unborn.age = -0.5f;
    unborn.lifetime = 10.0f;
    unborn.position = oxCVector3d(0, 0, 11);
    cloud.addParticle(unborn);
    cloud.render(rc);
    const oxtest::Call* call = lastParticles();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, "1000,5,0,0,1");
    // The device particles are a static buffer shared by all clouds, so they have to be read
    // before another cloud is rendered.
    const oxCDeviceParticle* dp = oxCPhysicsParticleCloud::getDeviceParticles();
    EXPECT_EQ(dp[0].coords, cloud.getParticle(1499)->position) << "from the last, skipping unborn";
    EXPECT_EQ(dp[999].coords, cloud.getParticle(500)->position);
    EXPECT_EQ(call->depthMode, 1);
}

// A trail factor of 1 marks a head, which takes the step's colour, size and opacity directly. A
// smaller factor selects the trail colour and scales both size and opacity.
TEST_F(CloudDrawing, HeadsAndTrailsTakeTheirLookFromTheSequence) {
    emitter.setRenderShape(OX_EMITTER_RENDER_STREAKS);
    emitter.setTrailSize(0.5f);
    emitter.setFlag(OX_EMITTER_TRAILS);
    oxCAttributeStep* step = emitter.getSequence()->insertStep(0);
    step->size = 2.0f;
    step->opacity = 0.8f;
    step->colour = oxCColour(10, 20, 30, 255);
    step->trailColour = oxCColour(200, 100, 50, 255);
    step->angle = 30.0f;
    oxCPhysicsParticleCloud cloud;
    cloud.setEmitter(&emitter);
    oxCPhysicsParticle p;
    p.position = oxCVector3d(0, 0, 10);
    p.velocity = oxCVector3d(0, 3, 0);
    p.lifetime = 5.0f;
    p.trailFactor = 0.5f;
    cloud.addParticle(p); // drawn second
    // The same variable is used again, which works because the cloud stores a copy of what it is
    // given.
    p.trailFactor = 1.0f;
    cloud.addParticle(p); // drawn first
    cloud.render(rc);
    ASSERT_NE(lastParticles(), nullptr);
    EXPECT_EQ(lastParticles()->args, "2,9,1,0,1");
    const oxCDeviceParticle* dp = oxCPhysicsParticleCloud::getDeviceParticles();
    // The opacity goes into the alpha: 0.8 * 255 = 204 for the head, and 0.8 * 0.5 * 255 = 102 for
    // the trail.
    EXPECT_EQ(dp[0].getColour(), oxCColour(10, 20, 30, 204));
    EXPECT_FLOAT_EQ(dp[0].size, 2.0f);
    EXPECT_EQ(dp[0].angle, 30.0f);
    EXPECT_NEAR(dp[0].normal.y, 1.0f, 1e-4f) << "the streak's direction";
    EXPECT_EQ(dp[0].normal.x, 0.0f);
    EXPECT_EQ(dp[1].getColour(), oxCColour(200, 100, 50, 102)) << "half the opacity";
    // Trail size times step size times trail factor.
    EXPECT_FLOAT_EQ(dp[1].size, 0.5f * 2.0f * 0.5f);
}

// The tile count per side is held to 1 to 10 and is the last argument of the call. A frame outside
// 0 to count * count - 1 becomes 0: four tiles a side allow frames up to 15, so 16 falls back, and
// 40 is cut to 10, which allows 99 but not 100.
TEST_F(CloudDrawing, TileCountsAndFramesReachTheDriverInRange) {
    oxCPhysicsParticleCloud cloud;
    cloud.setEmitter(&emitter);
    emitter.setRenderShape(OX_EMITTER_RENDER_SQUARES);
    oxCAttributeStep* step = emitter.getSequence()->insertStep(0);
    oxCPhysicsParticle p;
    p.position = oxCVector3d(0, 0, 10);
    p.lifetime = 5.0f;
    cloud.addParticle(p);
    const struct {
        int tileDim;
        int frame;
        const char* args;
        int drawnFrame;
    } cases[] = {
        {4, 15, "1,5,0,0,4", 15},   {4, 16, "1,5,0,0,4", 0},    {0, 3, "1,5,0,0,1", 0},
        {40, 99, "1,5,0,0,10", 99}, {40, 100, "1,5,0,0,10", 0}, {-3, -1, "1,5,0,0,1", 0},
    };
    for (const auto& c : cases) {
        emitter.setTileDim(c.tileDim);
        step->firstFrame = c.frame;
        // The step is changed through its pointer, which the sequence can't notice, so it has to
        // be told that the values derived from its steps are out of date.
        emitter.getSequence()->invalidateGradients();
        // Without this, a pass that drew nothing would still find the call of the pass before.
        rc->log().clear();
        cloud.render(rc);
        ASSERT_NE(lastParticles(), nullptr);
        EXPECT_EQ(lastParticles()->args, c.args) << c.tileDim << "/" << c.frame;
        EXPECT_EQ(oxCPhysicsParticleCloud::getDeviceParticles()[0].frame, c.drawnFrame)
            << c.tileDim << "/" << c.frame;
    }
}

TEST_F(CloudDrawing, ACloudOutsideTheViewDrawsNothing) {
    oxCPhysicsParticleCloud cloud;
    cloud.setEmitter(&emitter);
    oxCPhysicsParticle p;
    p.position = oxCVector3d(0, 0, -50); // behind the eye
    p.lifetime = 5.0f;
    cloud.addParticle(p);
    cloud.render(rc);
    EXPECT_EQ(lastParticles(), nullptr);
}

// ---- life of the cloud --------------------------------------------------------------------------

TEST_F(Emitters, DisabledParticlesFinishTheirLivesThenTheCloudGoes) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    e->setLifetime(0.5f);
    scene.update();
    oxCAnimator::setTime(0.3f, false);
    scene.update();
    ASSERT_GT(e->getCloud()->getSize(), 0);
    oxCEmitter::particlesDisabled = true;
    oxCAnimator::setTime(0.4f, false);
    scene.update();
    const int alive = e->getCloud()->getSize();
    EXPECT_GT(alive, 0);
    EXPECT_LE(alive, 3) << "no new ones";
    // The gap of 0.8 seconds stays under the one second that clears a cloud, so the particles
    // really die of age, past their lifetime of 0.5.
    oxCAnimator::setTime(1.2f, false);
    scene.update(); // the last ones die in the physics step
    ASSERT_NE(e->getCloud(), nullptr);
    EXPECT_EQ(e->getCloud()->getSize(), 0);
    // The cloud was emptied after the emitter's turn in the previous frame, so it takes one more
    // update to remove it.
    oxCAnimator::setTime(1.3f, false);
    scene.update();
    EXPECT_EQ(e->getCloud(), nullptr);
    EXPECT_EQ(scene.getPhysicsSystem().getNumObjects(), 0);
}

// The cloud is held by the physics system and used by the emitter, so either side can be the first
// to end it. Both ways must leave no stale pointer and allow a new cloud later.
TEST_F(Emitters, UnlinkingDeletesTheCloudAndAClearedSystemIsNoticed) {
    oxCScene scene;
    oxCEmitter* e = addEmitter(scene);
    scene.update();
    oxCAnimator::setTime(0.3f, false);
    scene.update();
    ASSERT_EQ(scene.getPhysicsSystem().getNumObjects(), 1);
    e->unlink();
    EXPECT_EQ(e->getCloud(), nullptr);
    EXPECT_EQ(scene.getPhysicsSystem().getNumObjects(), 0);
    scene.addChild(e);
    scene.update();
    ASSERT_NE(e->getCloud(), nullptr);
    scene.resetPhysics(); // deletes the cloud under the emitter
    EXPECT_EQ(e->getCloud(), nullptr);
    scene.update();
    EXPECT_NE(e->getCloud(), nullptr) << "a new one";
    EXPECT_EQ(scene.getPhysicsSystem().getNumObjects(), 1);
    // A copy has no cloud and restarts its clock.
    oxCEmitter copy(*e);
    EXPECT_EQ(copy.getCloud(), nullptr);
    EXPECT_EQ(copy.getLastEmission(), -1.0f);
}

// ---- script -------------------------------------------------------------------------------------

TEST_F(Emitters, TheEmitterBlockRoundTripsWithItsSequenceAndTexture) {
    oxCScene scene;
    auto* smoke = new oxCTexture;
    smoke->getName().setString("smoke");
    // Textures are found again by name, so the texture needs a name and a place in the scene
    // before the block is read. The check below compares the pointer itself.
    scene.addTexture(smoke);
    oxCEmitter e;
    e.setRate(25.0f);
    e.setShapeMode(OX_EMITTER_CONE);
    e.setPlacementMode(OX_EMITTER_SURFACE);
    e.setDirectionMode(OX_EMITTER_OUTWARD);
    e.setRenderShape(OX_EMITTER_RENDER_SQUARES);
    e.setRenderMode(OX_EMITTER_RENDER_ADDITIVE);
    e.setCollisionMode(OX_EMITTER_DIE);
    e.setSpawnMode(OX_EMITTER_SPAWN_AFTER_DELAY);
    e.setGenerationMode(OX_EMITTER_RANDOM_LIST);
    e.setTexture(smoke);
    e.setLifetime(3.5f);
    e.setVelocity(4.0f);
    e.setVariation(10.0f);
    e.setMass(2.0f);
    e.setSpawnDelay(0.75f);
    e.setSpawnAmount(6);
    e.setCycleLength(16);
    e.setBouyancy(0.5f);
    e.setNumTrails(3);
    e.setTrailDelay(0.25f);
    e.setTrailSize(0.4f);
    e.setNoise(0.2f);
    e.setTileDim(4);
    e.setFlag(OX_EMITTER_TRAILS | OX_EMITTER_NO_COLLISIONS);
    e.getSequence()->insertStep(0)->size = 3.0f;
    ASSERT_TRUE(oxanimtest::writeBlock(e, "emitter.oxs", false, &scene));
    const std::string text = oxanimtest::fileText("emitter.oxs");
    EXPECT_EQ(oxanimtest::textThroughBinary(e, oxID_EMITTER, &scene), text);
    oxCEmitter r;
    ASSERT_TRUE(oxanimtest::readBlock(r, oxID_EMITTER, "emitter.oxs", &scene));
    EXPECT_EQ(r.getTexture(), smoke);
    EXPECT_EQ(r.getShapeMode(), OX_EMITTER_CONE);
    EXPECT_EQ(r.getRenderMode(), OX_EMITTER_RENDER_ADDITIVE);
    EXPECT_EQ(r.getNumTrails(), 3);
    EXPECT_EQ(r.getTrailDelay(), 0.25f);
    EXPECT_EQ(r.getCycleLength(), 16);
    EXPECT_EQ(r.getSequence()->getNumSteps(), 1);
    EXPECT_TRUE(r.getFlag(OX_EMITTER_NO_COLLISIONS));
    EXPECT_FALSE(r.getFlag(OX_EMITTER_NO_FORCES));

    // The older step entry and the ignored entry.
    oxCEmitter old;
    ASSERT_TRUE(oxanimtest::readBlockText(
        old, oxID_EMITTER, "emitter ( scrollrate ( 7 2.0 10 20 30 0.5 1.5 45.0 ) tileframe ( 3 ) )",
        &scene));
    // The single entry becomes one step. Its second value is the duration, then come red, green
    // and blue, and the last two are size and angle. The colour gets full alpha, as the entry has
    // none.
    ASSERT_EQ(old.getSequence()->getNumSteps(), 1);
    const oxCAttributeStep* s = old.getSequence()->getStep(0);
    EXPECT_EQ(s->duration, 2.0f);
    EXPECT_EQ(s->colour, oxCColour(10, 20, 30, 255));
    EXPECT_EQ(s->size, 1.5f);
    EXPECT_EQ(s->angle, 45.0f);
}

// A count that is too high is refused with a value error and the setting keeps its old value,
// whereas a list length of 0 is raised to 1 and accepted.
TEST_F(Emitters, CountsAboveTheLimitAreScriptErrorsAndAnEmptyListIsOne) {
    const char* bad[] = {
        "emitter ( cyclelength ( 10001 ) )",
        "emitter ( spawnamount ( 20000 ) )",
        "emitter ( trailcolour ( 1000000 0.5 ) )",
        "emitter ( shape ( spot ) )",
    };
    for (const char* text : bad) {
        oxCEmitter e;
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_FALSE(oxanimtest::readBlockText(e, oxID_EMITTER, text, nullptr, &error)) << text;
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE) << text;
        EXPECT_EQ(e.getCycleLength(), 10);
        EXPECT_EQ(e.getSpawnAmount(), 0);
        EXPECT_EQ(e.getNumTrails(), 2);
    }
    oxCEmitter e;
    ASSERT_TRUE(
        oxanimtest::readBlockText(e, oxID_EMITTER, "emitter ( cyclelength ( 0 ) )", nullptr));
    EXPECT_EQ(e.getCycleLength(), 1);
    // A list of one value repeats it.
    oxCScene scene;
    // The copy takes over the cycle length of 1, so the random list holds a single set of values
    // to draw from.
    auto* listed = new oxCEmitter(e);
    listed->setGenerationMode(OX_EMITTER_RANDOM_LIST);
    listed->setShapeMode(OX_EMITTER_CUBE);
    listed->setFlag(OX_EMITTER_MARKER_HIDDEN);
    scene.addChild(listed);
    scene.update();
    // Births at 0, 0.1, 0.2 and 0.3 make the four particles. Just x is compared below, since their
    // flight along +z sets them apart in z.
    oxCAnimator::setTime(0.35f, false);
    scene.update();
    const oxCPhysicsParticleCloud* cloud = listed->getCloud();
    ASSERT_EQ(cloud->getSize(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(cloud->getParticle(i)->position.x, cloud->getParticle(0)->position.x, 1e-6f);
}

} // namespace

namespace {

class EmitterMarkers : public oxtest::ActiveContextTest {};

// Walks the shape values from point to circle and tells the markers apart by their number of
// lines. A shape is compared with the one before it, not with all the others.
TEST_F(EmitterMarkers, EachShapeDrawsItsMarkerAndTheArrow) {
    size_t previous = 0;
    for (int shape = OX_EMITTER_POINT; shape <= OX_EMITTER_CIRCLE; ++shape) {
        oxCEmitter e;
        e.setShapeMode(oxEmitterShapeMode(shape));
        e.setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
        rc->log().clear();
        e.render(rc);
        size_t lines = 0;
        for (const oxtest::Call& c : rc->log().calls())
            lines += c.op == "drawLine3d" ? 1 : 0;
        EXPECT_GT(lines, 4u) << shape;
        EXPECT_NE(lines, previous) << shape << ": each shape its own marker";
        previous = lines;
        e.setFlag(OX_EMITTER_MARKER_HIDDEN);
        rc->log().clear();
        e.render(rc);
        EXPECT_EQ(rc->log().size(), 0u) << shape;
    }
}

// A new particle starts with its previous position equal to its position, so a movement taken from
// the two is zero until the first change.
TEST(oxCParticle, SettingThePositionKeepsThePreviousOne) {
    oxCParticle p(2.5f, oxCVector3d(1, 2, 3), oxCVector3d(0, 1, 0), 0.5f, 7);
    EXPECT_EQ(p.getPrevPos(), oxCVector3d(1, 2, 3));
    p.setPos(oxCVector3d(4, 5, 6));
    EXPECT_EQ(p.getPos(), oxCVector3d(4, 5, 6));
    EXPECT_EQ(p.getPrevPos(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(p.getBirthtime(), 2.5f);
    EXPECT_EQ(p.getID(), 7u);
    EXPECT_EQ(oxCParticle().getBirthtime(), -1.0f);
}

TEST(oxCEmitterTextures, TheEmittersTextureAndItsChildrensCount) {
    oxCEmitter e;
    // Made-up addresses that stand for two different textures. They may be compared but never
    // read, so a change that looks inside the texture would crash this test.
    oxCTexture* own = reinterpret_cast<oxCTexture*>(0x10);
    oxCTexture* other = reinterpret_cast<oxCTexture*>(0x20);
    e.setTexture(own);
    EXPECT_TRUE(e.usesTexture(own, false));
    EXPECT_FALSE(e.usesTexture(other, true));
    auto* child = new oxCEmitter;
    child->setTexture(other);
    e.addChild(child);
    // The second argument extends the search to the children, which is why the same texture is
    // found here and not in the next line.
    EXPECT_TRUE(e.usesTexture(other, true));
    EXPECT_FALSE(e.usesTexture(other, false));
}

} // namespace
