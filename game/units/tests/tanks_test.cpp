// The turreted ground vehicles: turret rates and pitch limits from the weapon records, the stand
// handler's target and the turret's rest, one shot a reload for the tanks, two shells for the
// mortar for one unit of ammunition, the launcher's salvo paced by the game clock, ammunition
// running out, the scout's turret forward while driving; and the firing loops of the light tank
// and the scout vehicle on the sound system in manual mode: the class's slots taken in turn,
// each class its own samples, silence after every way out of the attack and after loading.
#include "units/htank.h"
#include "units/ltank.h"
#include "units/mediumtank.h"
#include "units/mobmiss.h"
#include "units/mortartank.h"
#include "units/scoutvehicle.h"
#include "units/tests/unitworld.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "tests/support/silentsfx.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "sndsound.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "oxlockstep.h"

namespace {

using namespace unittest;

class tanks : public unitWorld {
  protected:
    // A tank of the owner at the place, standing.
    template <class T> T* tank(int type, objpos at, player* owner) {
        auto* t = make<T>(owner, type, at);
        EXPECT_NE(t, nullptr);
        t->update();
        return t;
    }
    // The shots of the type in the live-object list (a shot without a model lives until the
    // list's next pass).
    static int shotsOfType(OBJ_TYPE type) {
        int n = 0;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            n += e->object->objType == type && !(e->object->flags & game_object::kDeadFlag);
        return n;
    }
    // Turns the tank's turret onto the target (frames pass while it turns).
    void aimOnto(turretVehicle* t, const objpos& target) {
        for (int i = 0; i < 200; ++i) {
            if (t->gunTurret->aim(t, target, t->combat->getWeaponMount(0), false))
                return;
            frame();
        }
        ADD_FAILURE() << "the turret never came on target";
    }
    // Time passes for the clock and the animations alone: the tank's own update would take its
    // turret off a target that nobody ordered.
    void advanceClock() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        engine->scene->update();
    }
    // Shots the tank fires at the target in one call.
    int fireOnce(turretVehicle* t, const objpos& target) {
        const OBJ_TYPE shot = t->combat->getWeaponType();
        const int before = shotsOfType(shot);
        t->aimAndFire(target);
        return shotsOfType(shot) - before;
    }
};

TEST_F(tanks, RatesAndPitchLimitsComeFromWeaponZeroOfTheDefaultWeapon) {
    for (int type : {10, 11, 12, 13, 14, 16}) {
        SCOPED_TRACE(type);
        auto* t = make<turretVehicle>(red, type, objpos(10, 0, 10));
        ASSERT_NE(t, nullptr);
        objectInfo* weapon = objectInfoTable[objectInfoTable[type]->getDefaultWeapon()];
        ASSERT_NE(weapon, nullptr);
        const float rate = float(weapon->getTurretturningspeed(0)) * (1.0f / 3600.0f) * 4.0f;
        EXPECT_FLOAT_EQ(t->gunTurret->turnFactor, rate);
        EXPECT_FLOAT_EQ(t->gunTurret->elevationFactor, rate);
        EXPECT_FLOAT_EQ(t->gunTurret->barrelMin, -float(weapon->getBarrelmaxelevation(0)));
        EXPECT_FLOAT_EQ(t->gunTurret->barrelMax, -float(weapon->getBarrelminelevation(0)));
        // A record changed afterwards reaches the turret through the set-up.
        const int speed = weapon->getTurretturningspeed(0);
        weapon->setTurretturningspeed(speed + 90, 0);
        t->setupTurret();
        EXPECT_FLOAT_EQ(t->gunTurret->turnFactor, float(speed + 90) * (1.0f / 3600.0f) * 4.0f);
        weapon->setTurretturningspeed(speed, 0);
        theObjectHandler->deleteObject(t);
    }
}

TEST_F(tanks, AStandingTankTakesATargetInReachElseItsTurretGoesToRest) {
    auto* t = tank<htank>(10, objpos(10, 0, 10), red);
    // Nothing in reach: the turret is released and rests.
    t->gunTurret->idle = false;
    t->update();
    EXPECT_EQ(t->pendingState, 0);
    EXPECT_TRUE(t->gunTurret->idle);
    // An enemy within reach of its weapon: it attacks, the turret tracking.
    objectInfo* weapon = objectInfoTable[objectInfoTable[10]->getDefaultWeapon()];
    const float reach =
        std::max(weapon->getTargetMinRange(0) + 1.0f, 0.5f * weapon->getTargetMaxRange(0));
    tank<htank>(10, objpos(10 + reach, 0, 10), blue);
    frames(2);
    EXPECT_TRUE(t->state == GS_ATTACK || t->pendingState == GS_ATTACK);
    EXPECT_NE(t->combat->getTargetHandle(), 0);
}

TEST_F(tanks, EachClassFiresItsOwnWayOnceOnTargetAndReloaded) {
    struct Case {
        int type;
        int shotsPerReload;
        int ammoPerReload;
    } cases[] = {{10, 1, 1}, {12, 1, 1}, {11, 1, 1}, {16, 1, 1}, {13, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* t = make<turretVehicle>(red, c.type, objpos(10, 0, 10));
        t->update();
        const objpos target(16, 0, 14);
        aimOnto(t, target);
        t->ammo[0] = 5;
        EXPECT_EQ(fireOnce(t, target), c.shotsPerReload);
        EXPECT_EQ(t->ammo[0], 5 - c.ammoPerReload);
        // Reloading: nothing more this frame.
        EXPECT_EQ(fireOnce(t, target), 0);
        EXPECT_EQ(t->ammo[0], 5 - c.ammoPerReload);
        // Reloaded: the next reload's shots.
        t->combat->clearReload(t->combat->getWeaponMount(0));
        EXPECT_EQ(fireOnce(t, target), c.shotsPerReload);
        EXPECT_EQ(t->ammo[0], 5 - 2 * c.ammoPerReload);
        theObjectHandler->deleteObject(t);
    }
}

TEST_F(tanks, TheLastAmmunitionSendsTheTankToStand) {
    auto* t = tank<htank>(10, objpos(10, 0, 10), red);
    const objpos target(16, 0, 14);
    aimOnto(t, target);
    t->ammo[0] = 1;
    t->state = GS_ATTACK;
    EXPECT_EQ(fireOnce(t, target), 1);
    EXPECT_EQ(t->pendingState, GS_STAND);
}

TEST_F(tanks, TheLauncherFiresItsSalvoAtTheSalvoTimersPaceAndReloadsAfter) {
    auto* t = tank<mobmiss>(14, objpos(10, 0, 10), red);
    // The launcher shoots at the air.
    const objpos target(18, 8, 16);
    aimOnto(t, target);
    ASSERT_EQ(t->gunTurret->getFireNodeCount(), 4);
    EXPECT_EQ(t->gunTurret->fireTimer.getPeriod(), mobmiss::kSalvoPeriod);
    t->ammo[0] = 20;
    // The game clock's step is 66 ms: a missile leaves at the first call, then whenever 150 ms
    // more have passed, each one a unit of ammunition.
    std::vector<int64_t> left;
    const int64_t start = gameClock.getTime();
    for (int i = 0; i < 12; ++i) {
        if (fireOnce(t, target) == 1)
            left.push_back(gameClock.getTime() - start);
        advanceClock();
    }
    ASSERT_GE(left.size(), 4u);
    EXPECT_EQ(left[0], 0);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_GE(left[i], int64_t(i) * mobmiss::kSalvoPeriod) << i;
        EXPECT_LT(left[i] - left[i - 1], 2 * mobmiss::kSalvoPeriod) << i;
    }
    // Round the nodes: the next salvo waits for the reload, which is longer than the frames run.
    const int64_t reload = t->combat->getReloadTime(t->combat->getWeaponMount(0));
    if (reload > 12 * 66)
        EXPECT_EQ(left.size(), 4u);
    EXPECT_EQ(t->ammo[0], 20 - int(left.size()));
}

TEST_F(tanks, ASalvoIsCutShortWhenTheAmmunitionRunsOut) {
    auto* t = tank<mobmiss>(14, objpos(10, 0, 10), red);
    const objpos target(18, 8, 16);
    aimOnto(t, target);
    t->ammo[0] = 2;
    t->state = GS_ATTACK;
    int missiles = 0;
    for (int i = 0; i < 12 && t->pendingState != GS_STAND; ++i) {
        missiles += fireOnce(t, target);
        advanceClock();
    }
    EXPECT_EQ(missiles, 2);
    EXPECT_EQ(t->pendingState, GS_STAND);
}

TEST_F(tanks, TheScoutsTurretFacesForwardWhileItDrives) {
    auto* t = tank<scoutvehicle>(16, objpos(10, 0, 10), red);
    t->getNode()->setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET);
    for (int i = 0; i < 60; ++i) {
        t->state = GS_DRIVE;
        t->pendingState = 0;
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        engine->scene->update();
        t->update();
    }
    EXPECT_NEAR(std::fabs(std::remainder(t->gunTurret->worldAngle - 90.0f, 360.0f)), 0.0f, 2.0f);
}

// ---- the firing loops --------------------------------------------------------------------------

class firingLoops : public tanks {
  protected:
    void SetUp() override {
        tanks::SetUp();
        std::vector<int32_t> rows;
        for (const char* name : {"mg_e001.WAV", "mg_e002.WAV", "mg_e003.WAV", "mg_f001.WAV",
                                 "mg_f002.WAV", "mg_f003.WAV"}) {
            const int row = findSfxRow(name);
            ASSERT_GT(row, 0) << name;
            rows.push_back(row);
        }
        sound = std::make_unique<jxtest::silentSfxRows>(dir, rows);
        ASSERT_TRUE(theSoundSystem.isInitialised());
        ltank::samples.clearSlots();
        ltank::samples.next = 0;
        scoutvehicle::samples.clearSlots();
        scoutvehicle::samples.next = 0;
    }
    void TearDown() override {
        // The tanks go while the samples are still there.
        delete theObjectHandler;
        theObjectHandler = nullptr;
        sound.reset();
        tanks::TearDown();
    }
    // The loop's instance plays.
    static bool playing(turretVehicle* t) {
        if (!t->loop.isPlaying() || !t->firingSamples)
            return false;
        soundSample* sample = t->firingSamples->slots[t->loop.slot];
        sndBuffer* instance =
            sample ? sample->getInstance(t->loop.instances[t->loop.slot]) : nullptr;
        uint32_t status = 0;
        return instance && instance->getStatus(status) && (status & sndStatusPlaying);
    }
    // The tank fires at a point straight ahead of its resting turret, level with it: on target
    // at once, so that no frame passes (a frame in GS_STAND silences the loop, as it should).
    void startFiring(turretVehicle* t) {
        oxCNode* body = t->gunTurret->getTurretNode()->getFirstChild();
        const oxCVector3d o = body->getGlobalCentre(false);
        const objpos target(o.x, o.y, o.z + 6.0f);
        t->ammo[0] = -1;
        t->combat->clearReload(t->combat->getWeaponMount(0));
        t->aimAndFire(target);
    }
    std::unique_ptr<jxtest::silentSfxRows> sound;
};

TEST_F(firingLoops, LightTanksTakeTheClassSlotsInTurnAndTheScoutItsOwnSamples) {
    // Within the samples' reach of the listener; the two tanks sharing slot 0 farther apart
    // than the least spacing of one sample's instances (8 in the listener's space, about 89
    // units of the map).
    std::vector<turretVehicle*> tanksFiring;
    for (float x : {4.0f, 7.0f, 10.0f, 110.0f})
        tanksFiring.push_back(tank<ltank>(11, objpos(x, 0, 8), red));
    auto* scout = tank<scoutvehicle>(16, objpos(4, 0, 16), red);
    for (turretVehicle* t : tanksFiring)
        startFiring(t);
    startFiring(scout);
    const int slots[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tanksFiring[size_t(i)]->loop.slot, slots[i]) << i;
        EXPECT_TRUE(playing(tanksFiring[size_t(i)])) << i;
    }
    EXPECT_EQ(scout->loop.slot, 0);
    EXPECT_TRUE(playing(scout));
    ASSERT_NE(ltank::samples.slots[0], nullptr);
    ASSERT_NE(scoutvehicle::samples.slots[0], nullptr);
    EXPECT_NE(ltank::samples.slots[0], scoutvehicle::samples.slots[0]);
    EXPECT_NE(std::string(ltank::samples.slots[0]->getName()),
              std::string(scoutvehicle::samples.slots[0]->getName()));
    // A silent class never plays one.
    auto* heavy = tank<htank>(10, objpos(12, 0, 20), red);
    startFiring(heavy);
    EXPECT_FALSE(heavy->loop.isPlaying());
}

TEST_F(firingLoops, EveryWayOutOfTheAttackSilencesTheLoop) {
    const struct {
        const char* what;
        std::function<void(turretVehicle*)> leave;
    } ways[] = {
        {"to stand", [](turretVehicle* t) { t->setState(GS_STAND, __FILE__, __LINE__); }},
        {"to drive", [](turretVehicle* t) { t->setState(GS_DRIVE, __FILE__, __LINE__); }},
        {"stunned", [](turretVehicle* t) { t->stun(500); }},
        {"turret reset", [](turretVehicle* t) { t->resetTurret(); }},
        {"a new combat component", [](turretVehicle* t) { t->createCombat(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        auto* t = tank<ltank>(11, objpos(10, 0, 10), red);
        startFiring(t);
        ASSERT_TRUE(playing(t));
        t->state = GS_ATTACK;
        // Firing on keeps it playing.
        t->update();
        EXPECT_TRUE(t->loop.isPlaying());
        w.leave(t);
        t->update();
        EXPECT_FALSE(t->loop.isPlaying());
        if (t->stunEffect)
            t->removeStun();
        theObjectHandler->deleteObject(t);
    }
    // The tank's death: its instances stop with it.
    auto* t = tank<ltank>(11, objpos(10, 0, 10), red);
    startFiring(t);
    soundSample* sample = ltank::samples.slots[t->loop.slot];
    const uint32_t instance = t->loop.instances[t->loop.slot];
    ASSERT_NE(sample, nullptr);
    theObjectHandler->deleteObject(t);
    uint32_t status = 0;
    sndBuffer* buffer = sample->getInstance(instance);
    EXPECT_TRUE(!buffer || (buffer->getStatus(status) && !(status & sndStatusPlaying)));
}

TEST_F(firingLoops, ALoadedGameStartsEveryLoopAfresh) {
    auto* t = tank<ltank>(11, objpos(10, 0, 10), red);
    startFiring(t);
    ASSERT_TRUE(playing(t));
    reds.removePlayer(red);
    reds.removePlayer(green);
    blues.removePlayer(blue);
    poCArchive out;
    out.openMemory();
    for (player* p : {neutral, red, blue, green})
        out.serialize(p, false);
    out.serialize(t, false);
    ASSERT_TRUE(out.close()) << out.getError();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    std::vector<player*> players;
    for (int i = 0; i < 4; ++i) {
        player* p = nullptr;
        in.serialize(p, true);
        in.claim(p);
        players.push_back(p);
    }
    turretVehicle* copy = nullptr;
    in.serialize(copy, true);
    ASSERT_TRUE(in.claim(copy));
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_FALSE(copy->loop.isPlaying());
    for (soundSample* s : ltank::samples.slots)
        EXPECT_EQ(s, nullptr);
    delete copy;
    for (player* p : players)
        delete p;
}

} // namespace
