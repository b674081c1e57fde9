// Fire on objects over the buildings' world: growth, dying down and self-feeding as the pyro
// bullet's speed, timeout and damage say, the kill and its credit, cooling, the spread over a
// group and the fire models.
#include "buildings/effectmodels.h"
#include "buildings/objburn.h"
#include "buildings/refinery.h"
#include "buildings/tests/classworld.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "tests/support/gameclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

// Milliseconds of game time in one frame. 2000 / 40 = 50 whole frames, which the tests that feed a
// fire up to full intensity count on.
constexpr int64_t kFrame = 40;

// The pyro bullet's speed, timeout and damage for a test, put back after it.
class pyroTuning {
  public:
    // The values are written into the shared table entry 94, so the object has to stay alive as
    // long as the fire under test is fed or ticked. The old values are read before the first
    // write, which lets the destructor put back exactly what was there.
    pyroTuning(float speed, int timeout, float damage) : info(objectInfoTable[94]) {
        speed0 = info->getMovementSpeed(0);
        timeout0 = info->getTimeout(0);
        damage0 = info->getDamage(0);
        info->setMovementSpeed(speed, 0);
        info->setTimeout(timeout, 0);
        info->setDamage(damage, 0);
    }
    ~pyroTuning() {
        info->setMovementSpeed(speed0, 0);
        info->setTimeout(timeout0, 0);
        info->setDamage(damage0, 0);
    }
    pyroTuning(const pyroTuning&) = delete;
    pyroTuning& operator=(const pyroTuning&) = delete;

  private:
    objectInfo* info;
    float speed0, damage0;
    int timeout0;
};

class fire : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        jxtest::setGameClock(10000, kFrame);
        plainModels({48, 25});
    }
    // A null owner stands for the human player. The default place is the same at each call, so a
    // test that needs two buildings apart passes its own position.
    jxtest::testBuilding* house(player* owner = nullptr, objpos at = objpos(20.5f, 0, 20.5f)) {
        auto* b = make(48, at, owner ? owner : human);
        b->state = GS_WORK;
        return b;
    }
    // One burn step as the object's update runs it.
    static void tick(game_object* o) {
        // The fire must exist on entry. Once it has gone out it is deleted and the pointer
        // cleared, which is what ends a loop over burn; a pointer to the fire kept from before the
        // call may then be stale.
        o->burn->tick();
        if (!o->burn->isBurning()) {
            delete o->burn;
            o->burn = nullptr;
        }
    }
};

// At speed 4 one call adds 40 / 2000 = 0.02 to the intensity. At speed 2 it adds seconds times
// heat over maximum health: 0.04 * 100 / 500 = 0.008, while 0.04 * 1000 / 1 = 40 is cut to 1.
TEST_F(fire, TheIntensityGrowsByTheSpeedOrByTheHeatAgainstTheHealth) {
    const float dt = float(kFrame) * 0.001f;
    struct Case {
        const char* what;
        float speed;
        float maxHealth; // of the burning building; <0: a terrain-like owner of type 0
        float heat;
        float grown; // after one addHeat
    } cases[] = {
        {"fast: full in S / 2 seconds", 4.0f, 500.0f, 1.0f, float(kFrame) / 2000.0f},
        {"slow: heat against the health", 2.0f, 500.0f, 100.0f, dt * 100.0f / 500.0f},
        {"a maximum of 0 counts as 1", 2.0f, 0.0f, 10.0f, dt * 10.0f},
        {"capped at 1", 2.0f, 1.0f, 1000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pyroTuning pyro(c.speed, 10, 5.0f);
        auto* b = house();
        b->maxHealth = c.maxHealth;
        b->setOnFire(int(c.heat));
        ASSERT_NE(b->burn, nullptr);
        EXPECT_NEAR(b->burn->getIntensity(), c.grown, 1e-6f);
        EXPECT_NEAR(b->burn->getHeat(), dt * c.heat, 1e-6f);
        delete b->burn;
        b->burn = nullptr;
    }
    // With S = 4 any heat makes a full fire in 2 s of game time.
    pyroTuning fast(4.0f, 10, 5.0f);
    auto* b = house();
    for (int i = 0; i < 2000 / kFrame; ++i)
        b->setOnFire(1);
    EXPECT_NEAR(b->burn->getIntensity(), 1.0f, 1e-5f);
}

// A frame takes 40 / (T * 100) off the intensity: T = 10 gives 0.04 and 25 frames, T = 5 gives
// 0.08 and 12.5, so 13 frames. With T = 0 the fire ends at its first unfed tick.
TEST_F(fire, AnUnfedFireFeedsItselfWhileItDiesDownAndATimeoutOf0EndsIt) {
    struct Case {
        int timeout;
        float damage;
        int framesToDie; // of a full fire
    } cases[] = {{10, 20.0f, 25}, {5, 50.0f, 13}, {0, 20.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeout);
        pyroTuning pyro(4.0f, c.timeout, c.damage);
        auto* b = house();
        b->health = b->maxHealth = 1000.0f;
        // One call more than the 50 that fill the fire, so that the cap at 1 removes the rounding
        // and the exact comparison below holds.
        for (int i = 0; i < 51; ++i)
            b->setOnFire(1);
        objburn* f = b->burn;
        ASSERT_FLOAT_EQ(f->getIntensity(), 1.0f);
        // This tick is counted in frames but not in the loss, which is why the count at the end is
        // framesToDie + 1, 26 for the first case.
        f->tick(); // burns the heat it was given
        float expected = f->getIntensity();
        int frames = 1;
        float lost = 0.0f, predicted = 0.0f;
        // The limit of 100 keeps a fire that does not die from hanging the test. From here f is
        // not used, because tick may delete the fire.
        while (b->burn && frames < 100) {
            const float before = b->health;
            tick(b);
            ++frames;
            // Down by a frame over T x 100 ms; the fire's own heat (D per second) times the
            // intensity it has now.
            expected =
                c.timeout ? std::max(0.0f, expected - float(kFrame) / (c.timeout * 100.0f)) : 0.0f;
            // The frame in which the intensity reaches 0 does no damage. For T = 10 and D = 20 the
            // intensities 0.96 down to 0.04 add up to 12, times 20 * 0.04 = 0.8 a frame, a loss of
            // 9.6.
            predicted += expected > 0.0f ? expected * c.damage * float(kFrame) * 0.001f : 0.0f;
            lost += before - b->health;
            if (b->burn)
                EXPECT_NEAR(b->burn->getIntensity(), expected, 1e-4f) << frames;
        }
        EXPECT_EQ(frames, c.framesToDie + 1);
        EXPECT_NEAR(lost, predicted, 1e-2f);
    }
}

TEST_F(fire, AFireThatKillsCreditsItsIgniter) {
    pyroTuning pyro(4.0f, 10, 1000.0f);
    auto* victim = house(human);
    auto* lighter = unit(computer, 1, objpos(10, 0, 10));
    victim->health = 1.0f;
    for (int i = 0; i < 51; ++i)
        victim->setOnFire(1);
    victim->burn->setIgniter(lighter->handleRecord.handle);
    EXPECT_EQ(victim->burn->getIgniterPlayer(), computer);
    const int16_t kills = computer->getKills(human->getPlayerNumber(), 48);
    // The burn is ticked directly, without the fixture's helper that deletes a dead fire, so that
    // it can still be asked after the kill.
    for (int i = 0; i < 5 && !(victim->flags & game_object::kKilledFlag); ++i)
        victim->burn->tick();
    EXPECT_TRUE(victim->flags & game_object::kKilledFlag);
    EXPECT_EQ(computer->getKills(human->getPlayerNumber(), 48), kills + 1);
    // Nothing more once killed: no heat is taken.
    const float heat = victim->burn->getHeat();
    victim->burn->addHeat(50.0f);
    EXPECT_EQ(victim->burn->getHeat(), heat);
    // A stale igniter gives no credit.
    auto* other = house(human, objpos(40.5f, 0, 40.5f));
    other->health = 1.0f;
    for (int i = 0; i < 51; ++i)
        other->setOnFire(1);
    // A handle that names no object: the fire still kills, but no player is found to credit and
    // the count stays as it was.
    other->burn->setIgniter(123456);
    EXPECT_EQ(other->burn->getIgniterPlayer(), nullptr);
    for (int i = 0; i < 5 && !(other->flags & game_object::kKilledFlag); ++i)
        other->burn->tick();
    EXPECT_TRUE(other->flags & game_object::kKilledFlag);
    EXPECT_EQ(computer->getKills(human->getPlayerNumber(), 48), kills + 1);
}

// Each call keeps 0.9 of the intensity: 0.9^65 is about 0.00106 and 0.9^66 about 0.00095, on
// either side of the limit of 0.001.
TEST_F(fire, Cooling66TimesPutsOutAFullFire) {
    pyroTuning pyro(4.0f, 10, 5.0f);
    auto* b = house();
    for (int i = 0; i < 50; ++i)
        b->setOnFire(1);
    objburn* f = b->burn;
    for (int i = 0; i < 65; ++i)
        f->cool();
    EXPECT_TRUE(f->isBurning()) << "0.9^65 is above 0.001";
    f->cool();
    EXPECT_FALSE(f->isBurning());
}

TEST_F(fire, AGroupReachedByOneAreaFireIsQuietAgainAfterItsNextUpdate) {
    // On the shipped tuning.
    std::vector<game_object*> group;
    for (int i = 0; i < 4; ++i)
        group.push_back(unit(human, 1, objpos(20.0f + 0.5f * float(i), 0, 20.0f)));
    std::vector<float> health;
    for (auto* u : group)
        health.push_back(u->health);
    igniteArea(0, objpos(20.5f, 0, 20.0f), 3.0f);
    for (auto* u : group) {
        ASSERT_NE(u->burn, nullptr);
        EXPECT_FALSE(u->burn->isBurning());
    }
    // The updates go over the whole group twice, so a fire handed from one unit to its neighbour
    // would show as a burn left over or as lost health.
    for (int round = 0; round < 2; ++round)
        for (auto* u : group)
            u->update();
    for (size_t i = 0; i < group.size(); ++i) {
        EXPECT_EQ(group[i]->burn, nullptr) << i;
        EXPECT_EQ(group[i]->health, health[i]) << i;
    }
}

TEST_F(fire, EachOwnerGetsAFireModelOfItsSizeAndAircraftNone) {
    const struct {
        int type, key;
    } keys[] = {{1, 351},   {9, 351},  {10, 352}, {22, 354}, {25, 0},   {31, 0},
                {32, 354},  {34, 355}, {36, 355}, {68, 355}, {39, 353}, {43, 353},
                {238, 353}, {52, 352}, {56, 354}, {0, 352},  {138, 352}};
    for (const auto& k : keys)
        EXPECT_EQ(fireModelKey(k.type), k.key) << k.type;
    oxtest::writeBytes("fx_largefire.oxs", jxtest::groupModelScript("fx_largefire"));
    preloadEffectModels();
    pyroTuning pyro(4.0f, 10, 5.0f);
    auto* b = house();
    b->setOnFire(1);
    oxCNode* model = b->burn->getFireModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(nameOf(model), "fx_largefire");
    EXPECT_EQ(b->burn->getAnchor(), b->node) << "no d_fxfire node: the model";
    EXPECT_FALSE(model->getOption(OX_NODE_HIDDEN));
    // A stealth bomber burns and takes damage but shows nothing.
    auto* bomber = unit(computer, 25, objpos(40, 0, 40));
    const float health = bomber->health;
    for (int i = 0; i < 50; ++i)
        bomber->setOnFire(1);
    EXPECT_TRUE(bomber->burn->isBurning());
    EXPECT_EQ(bomber->burn->getFireModel(), nullptr);
    bomber->burn->tick();
    bomber->burn->tick();
    EXPECT_LT(bomber->health, health);
    // Out: the model goes back.
    while (b->burn->isBurning())
        b->burn->cool();
    // Cooling only ends the burning; the next tick gives the model back. It is called directly so
    // that the burn is still there to be asked.
    b->burn->tick();
    EXPECT_EQ(b->burn->getFireModel(), nullptr);
}

TEST_F(fire, ASavedFireComesBackWithoutItsModel) {
    pyroTuning pyro(4.0f, 10, 5.0f);
    auto* b = build<refinery>(human, objpos(20.5f, 0, 20.5f));
    for (int i = 0; i < 10; ++i)
        b->setOnFire(1);
    const float intensity = b->burn->getIntensity();
    // The fire has to come back tied to the loaded building, not to the one that was saved.
    refinery* loaded = reload<refinery>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->burn, nullptr);
    EXPECT_FLOAT_EQ(loaded->burn->getIntensity(), intensity);
    EXPECT_EQ(loaded->burn->getOwner(), loaded);
    EXPECT_EQ(loaded->burn->getFireModel(), nullptr);
}

} // namespace
