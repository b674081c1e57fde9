// The unit-type effectiveness matrix on a small catalogue set by hand (every entry below worked
// out on paper from the values the test gives): the duel share, each bonus, the range and speed
// terms, the Pyro's and the explosives expert's rates, the engineer's missing weapon, unarmed
// rows, armour 0; the row averages; counters, the best counter and stand-ins; and the shipped
// catalogue's matrix against its committed CRC-32.
#include "ai/effectiveness.h"

#include "ai/tests/aiworld.h"
#include "catalogue/options.h"
#include "testutil.h"

#include "oxfile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using aitest::unit;

constexpr int kPsycho = 2;
constexpr int kPyro = 3;
constexpr int kExexpert = 6;
constexpr int kEngineer = 8;
constexpr int kConstructionRobot = 9;
constexpr int kLightTank = 11;
constexpr int kMediumTank = 12;
constexpr int kTankRound = 101; // the attacker's weapon
constexpr int kOtherRound = 102;
constexpr int kRobotLaser = 92;
constexpr int kSniperBullet = 96;
constexpr int kBuilding = 40;

objectInfo& record(int type) {
    return *objectInfoTable[type];
}

// A weapon slot's values (the others stay 0).
struct slot {
    float damage = 0, fireRate = 1;
    int shots = 1, movement = 0;
    float maxRange = 0, minRange = 0, radius = 0, upper = 0, lower = 0;
};

void setSlot(int weapon, int w, const slot& s) {
    objectInfo& r = record(weapon);
    r.setDamage(s.damage, w);
    r.setFireRate(s.fireRate, w);
    r.setNumShots(s.shots, w);
    r.setMovementType(s.movement, w);
    r.setTargetMaxRange(s.maxRange, w);
    r.setTargetMinRange(s.minRange, w);
    r.setShotDamageRadius(s.radius, w);
    r.setShotDamageRadiusUpperLimit(s.upper, w);
    r.setShotDamageRadiusLowerLimit(s.lower, w);
}

// The type's body: armour, speed, sight, and its weapon (0 none).
void setBody(int type, float armour, float speed, float sight, int weapon) {
    objectInfo& r = record(type);
    r.setArmour(armour);
    r.setMovementSpeed(speed);
    r.visibleRange = sight;
    r.setDefaultWeapon(weapon);
    r.setMaxWeapons(weapon != 0 ? 1 : 0);
}

class matrix : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every command type unarmed and alike: only what a case gives differs.
        for (int type = 1; type <= 70; ++type)
            setBody(type, 10.0f, 2.0f, 10.0f, 0);
        for (int weapon : {kTankRound, kOtherRound, kRobotLaser, kSniperBullet})
            for (int w = 0; w < kWeaponSlots; ++w)
                setSlot(weapon, w, slot{});
    }
    // The attacker with the tank round (damage 30, 500 ms, reach 40, minimum 5) and the target
    // with the other round (damage 10, 250 ms, reach 30, minimum 2), both armed in slot 0.
    void duellists(int attacker, int target) {
        setBody(attacker, 50.0f, 4.0f, 20.0f, kTankRound);
        setSlot(kTankRound, 0, {30, 500.7f, 1, 0, 40, 5});
        setBody(target, 20.0f, 8.0f, 15.0f, kOtherRound);
        setSlot(kOtherRound, 0, {10, 250, 1, 0, 30, 2});
    }
};

TEST_F(matrix, TheEntriesOfHandWorkedCases) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int attacker, target;
        float expected;
    };
    const Case cases[] = {
        // Rates 1000/500 x 30/20 = 3 and 1000/250 x 10/50 = 0.8: share 3/3.8; range
        // ((40-30)-(5-2)) x 0.01 + (20-15) x 0.006 = 0.1; speed -(1 - 4/8) x 0.1 = -0.05.
        {"a duel", [&] { duellists(kMediumTank, kLightTank); }, kMediumTank, kLightTank,
         3.0f / 3.8f + 0.1f - 0.05f},
        {"the other way round", [&] { duellists(kMediumTank, kLightTank); }, kLightTank,
         kMediumTank, 0.8f / 3.8f - 0.1f + 0.1f},
        {"a lobbed shot (movement 1)",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kTankRound).setMovementType(1, 0);
         },
         kMediumTank, kLightTank, 3.0f / 3.8f + 0.1f + 0.1f - 0.05f},
        {"a guided shot (movement 2)",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kTankRound).setMovementType(2, 0);
         },
         kMediumTank, kLightTank, 3.0f / 3.8f + 0.1f + 0.1f - 0.05f},
        // Radius 2 x ((0.8 + 0.4) / 2) x 0.01 = 0.012.
        {"a blast",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kTankRound).setShotDamageRadius(2.0f, 0);
             record(kTankRound).setShotDamageRadiusUpperLimit(0.8f, 0);
             record(kTankRound).setShotDamageRadiusLowerLimit(0.4f, 0);
         },
         kMediumTank, kLightTank, 3.0f / 3.8f + 0.012f + 0.1f - 0.05f},
        // The target has no weapon: share 1, no range term; the speed term stays.
        {"an unarmed target",
         [&] {
             duellists(kMediumTank, kLightTank);
             setBody(kLightTank, 20.0f, 8.0f, 15.0f, 0);
         },
         kMediumTank, kLightTank, 1.0f - 0.05f},
        // Armour 0: the attacker's rate is 10000, against 0.8.
        {"a target of armour 0",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kLightTank).setArmour(0.0f);
         },
         kMediumTank, kLightTank, 10000.0f / 10000.8f + 0.1f - 0.05f},
        // The robot laser's bonus: Psycho with the laser (damage 10, 1000 ms) against a light
        // tank (armour 20, the other round): rates 0.5 and 0.4 (1000/250 x 10/100).
        {"the robot laser",
         [&] {
             setBody(kPsycho, 100.0f, 2.0f, 10.0f, kRobotLaser);
             setSlot(kRobotLaser, 0, {10, 1000});
             setBody(kLightTank, 20.0f, 2.0f, 10.0f, kOtherRound);
             setSlot(kOtherRound, 0, {10, 250});
         },
         kPsycho, kLightTank, 0.5f / 0.9f + 0.1f},
        // The sniper bullet against a snipable vehicle: +0.5; the same vehicle not snipable: 0.
        {"the sniper bullet, snipable",
         [&] {
             setBody(kPsycho, 100.0f, 2.0f, 10.0f, kSniperBullet);
             setSlot(kSniperBullet, 0, {10, 1000});
             setBody(kLightTank, 20.0f, 2.0f, 10.0f, kOtherRound);
             setSlot(kOtherRound, 0, {10, 250});
             record(kLightTank).setSnipable(true);
         },
         kPsycho, kLightTank, 0.5f / 0.9f + 0.5f},
        {"the sniper bullet, not snipable",
         [&] {
             setBody(kPsycho, 100.0f, 2.0f, 10.0f, kSniperBullet);
             setSlot(kSniperBullet, 0, {10, 1000});
             setBody(kLightTank, 20.0f, 2.0f, 10.0f, kOtherRound);
             setSlot(kOtherRound, 0, {10, 250});
             record(kLightTank).setSnipable(false);
         },
         kPsycho, kLightTank, 0.5f / 0.9f},
        // The Pyro: damage 30 x 0.5 / 20 = 0.75 whatever its fire rate; the light tank's 0.8
        // (armour 50 on the Pyro); the range term (40-30)-(5-2) x 0.01, equal sights and speeds.
        {"the Pyro",
         [&] {
             duellists(kMediumTank, kLightTank);
             setBody(kPyro, 50.0f, 8.0f, 15.0f, kTankRound);
         },
         kPyro, kLightTank, 0.75f / 1.55f + 0.07f},
        // The explosives expert against a building: slot 1, damage 40 x 3 shots / 20 x 0.5 = 3;
        // the building answers with the other round: 1000/250 x 10/50 = 0.8; the range term
        // with slot 1's reach 10 against 30 and minimums 0 and 2: (-20 + 2) x 0.01; sight
        // 15 against 15.
        {"the explosives expert against a building",
         [&] {
             setBody(kExexpert, 50.0f, 2.0f, 15.0f, kTankRound);
             setSlot(kTankRound, 1, {40, 1000, 3, 0, 10, 0});
             setBody(kBuilding, 20.0f, 0.0f, 15.0f, kOtherRound);
             setSlot(kOtherRound, 0, {10, 250, 1, 0, 30, 2});
         },
         kExexpert, kBuilding, 3.0f / 3.8f - 0.18f},
        // Armour 0 on the building: 5000 for the expert, not 10000.
        {"the explosives expert against a building of armour 0",
         [&] {
             setBody(kExexpert, 50.0f, 2.0f, 15.0f, kTankRound);
             setSlot(kTankRound, 1, {40, 1000, 3});
             setBody(kBuilding, 0.0f, 0.0f, 15.0f, 0);
         },
         kExexpert, kBuilding, 1.0f},
        // Against a unit it fires slot 2: 1000/1000 x 20/20 = 1 against 1000/250 x 10/50.
        {"the explosives expert against a unit",
         [&] {
             setBody(kExexpert, 50.0f, 2.0f, 15.0f, kTankRound);
             setSlot(kTankRound, 2, {20, 1000});
             setBody(kLightTank, 20.0f, 2.0f, 15.0f, kOtherRound);
             setSlot(kOtherRound, 0, {10, 250});
         },
         kExexpert, kLightTank, 1.0f / 1.8f},
        // The engineer's weapon reads no slot: its rate is 0, so its share is 0 and nothing is
        // rated.
        {"the engineer attacking",
         [&] {
             setBody(kEngineer, 20.0f, 2.0f, 10.0f, kTankRound);
             setSlot(kTankRound, 0, {30, 500, 1, 2, 40});
             setBody(kLightTank, 20.0f, 2.0f, 10.0f, kOtherRound);
             setSlot(kOtherRound, 0, {10, 250});
         },
         kEngineer, kLightTank, 0.0f},
        // As a target the engineer answers with nothing: share 1, its ranges read as 0:
        // (40 - 0) - (5 - 0) = 35 x 0.01.
        {"the engineer attacked",
         [&] {
             duellists(kMediumTank, kLightTank);
             setBody(kEngineer, 20.0f, 4.0f, 20.0f, kOtherRound);
         },
         kMediumTank, kEngineer, 1.0f + 0.35f},
        // Two weapons that cannot hurt each other: no duel, no entry, bonuses or not.
        {"two zero rates",
         [&] {
             duellists(kMediumTank, kLightTank);
             setSlot(kTankRound, 0, {0, 500, 1, 2, 40, 5, 2, 1, 1});
             setSlot(kOtherRound, 0, {0, 250});
         },
         kMediumTank, kLightTank, 0.0f},
        // A target that does not move gives no speed term.
        {"a target of speed 0",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kLightTank).setMovementSpeed(0.0f);
         },
         kMediumTank, kLightTank, 3.0f / 3.8f + 0.1f},
        // An unarmed type (maximum weapons 0) rates nothing, even with a default weapon.
        {"no weapons",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kMediumTank).setMaxWeapons(0);
         },
         kMediumTank, kLightTank, 0.0f},
        // A type against itself: the plain share, no bonus, no terms.
        {"itself",
         [&] {
             duellists(kMediumTank, kLightTank);
             record(kTankRound).setMovementType(2, 0);
         },
         kMediumTank, kMediumTank, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.set();
        buildEffectivenessMatrix();
        EXPECT_NEAR(getTypeEffectiveness(c.attacker, c.target), c.expected, 2e-6f);
    }
    EXPECT_EQ(getTypeEffectiveness(0, 1), 0.0f);
    EXPECT_EQ(getTypeEffectiveness(1, 71), 0.0f);
}

TEST_F(matrix, TheRowAverageTakesTheUnitTargetsThatAreNotZero) {
    // The tank against the 30 other unarmed unit types (equal speeds): 1 each; against itself
    // 0.5; the buildings do not count.
    setBody(kMediumTank, 10.0f, 2.0f, 10.0f, kTankRound);
    setSlot(kTankRound, 0, {10, 1000});
    buildEffectivenessMatrix();
    EXPECT_NEAR(getTypeEffectivenessAverage(kMediumTank), (30.0f + 0.5f) / 31.0f, 1e-6f);
    EXPECT_GT(getTypeEffectiveness(kMediumTank, kBuilding), 0.0f);
    // An unarmed type: every entry 0, average 0; outside the table 0.
    EXPECT_EQ(getTypeEffectivenessAverage(kLightTank), 0.0f);
    for (int target = 1; target <= 70; ++target)
        EXPECT_EQ(getTypeEffectiveness(kLightTank, target), 0.0f) << target;
    EXPECT_EQ(getTypeEffectivenessAverage(0), 0.0f);
    EXPECT_EQ(getTypeEffectivenessAverage(71), 0.0f);
    // Negative entries count: a slower, outranged tank against fast unarmed ones.
    record(kMediumTank).setMovementSpeed(0.5f);
    buildEffectivenessMatrix();
    // Against the others: 1 - (1 - 0.5/2) x 0.1 = 0.925; itself 0.5.
    EXPECT_NEAR(getTypeEffectivenessAverage(kMediumTank), (30.0f * 0.925f + 0.5f) / 31.0f, 1e-6f);
}

TEST_F(matrix, CountersAreTheUnitTypesWithinTheBandOfTheTargetsAnswer) {
    // The target (a building, unarmed) answers nobody: every armed type below 20 but the spy,
    // the shock vehicle and the disrupter counters it when its tech level allows.
    for (int type : {1, 2, 4, 7, 18, 19, 20})
        setBody(type, 10.0f, 2.0f, 10.0f, kTankRound);
    setSlot(kTankRound, 0, {10, 1000});
    record(4).setTechLevel(3);
    for (int type : {1, 2, 7, 18, 19, 20})
        record(type).setTechLevel(1);
    buildEffectivenessMatrix();
    oxCList<int32_t> out;
    findCounterTypes(out, kBuilding, 2, 0.05f, 0.1f);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    // The tech level lets the Tough in, after the others already listed.
    findCounterTypes(out, kBuilding, 3, 0.05f, 0.1f);
    ASSERT_EQ(out.count, 5);
    EXPECT_EQ(out[4], 4);

    // An armed target that answers: g = E[target][e]. The tank (against lasers: rate 1000/1000
    // x 10/10 = 1 each way) gives g = 0.5 and f = 0.5 for the laser: with margin 0.05 and slack
    // 0.1 the band is [0.45, 0.6]. The tank (a type below 20) is in its own band too.
    SetUp();
    setBody(1, 10.0f, 2.0f, 10.0f, kTankRound);
    setBody(kMediumTank, 10.0f, 2.0f, 10.0f, kTankRound);
    setSlot(kTankRound, 0, {10, 1000});
    buildEffectivenessMatrix();
    ASSERT_NEAR(getTypeEffectiveness(1, kMediumTank), 0.5f, 1e-6f);
    ASSERT_NEAR(getTypeEffectiveness(kMediumTank, 1), 0.5f, 1e-6f);
    oxCList<int32_t> band;
    findCounterTypes(band, kMediumTank, 7, 0.05f, 0.1f);
    ASSERT_EQ(band.count, 2);
    EXPECT_EQ(band[0], 1);
    EXPECT_EQ(band[1], kMediumTank);
    // The tank's armour up: the laser's share falls to 1/11, below the band around the tank's
    // 10/11; the tank against itself stays at 0.5 in its own.
    record(kMediumTank).setArmour(100.0f);
    buildEffectivenessMatrix();
    band.count = 0;
    findCounterTypes(band, kMediumTank, 7, 0.05f, 0.1f);
    ASSERT_EQ(band.count, 1);
    EXPECT_EQ(band[0], kMediumTank);
    // With g 0 there is no upper bound: any f above 0 counters (the unarmed tank none).
    record(kMediumTank).setMaxWeapons(0);
    buildEffectivenessMatrix();
    band.count = 0;
    findCounterTypes(band, kMediumTank, 7, 0.05f, 0.1f);
    ASSERT_EQ(band.count, 1);
    EXPECT_EQ(band[0], 1);
}

TEST_F(matrix, TheBestCounterIsThePsychoUnlessAnotherWithinTheTechLevelIsStrictlyBetter) {
    // Nobody armed: the Psycho.
    buildEffectivenessMatrix();
    EXPECT_EQ(findBestCounterType(kMediumTank, 7), kPsycho);
    // The laser, the Tough and type 26 armed alike (equal entries): the first of them wins; a
    // stronger type above the tech level does not count.
    for (int type : {1, 4, 26})
        setBody(type, 10.0f, 2.0f, 10.0f, kTankRound);
    setBody(5, 10.0f, 2.0f, 10.0f, kTankRound);
    setSlot(kTankRound, 0, {10, 1000});
    record(5).setArmour(1000.0f); // nobody answers it: it is the strongest
    record(5).setTechLevel(4);
    for (int type : {1, 4, 26})
        record(type).setTechLevel(1);
    setBody(kMediumTank, 10.0f, 2.0f, 10.0f, kOtherRound);
    setSlot(kOtherRound, 0, {10, 1000});
    buildEffectivenessMatrix();
    EXPECT_EQ(findBestCounterType(kMediumTank, 3), 1);
    EXPECT_EQ(findBestCounterType(kMediumTank, 4), 5);
    // Type 27 and above are never chosen, however strong.
    setBody(27, 1.0e6f, 2.0f, 10.0f, kTankRound);
    record(27).setTechLevel(1);
    buildEffectivenessMatrix();
    ASSERT_GT(getTypeEffectiveness(27, kMediumTank), getTypeEffectiveness(5, kMediumTank));
    EXPECT_EQ(findBestCounterType(kMediumTank, 7), 5);
}

class substitutes : public aitest::world {
  protected:
    // The laser and the Tough (1, 4) armed alike; the wanted Sniper (5) armed and ten times as
    // fast; every other unit type unarmed; all of armour 10, the others of speed 2. Then:
    // A(1) = A(4) = (28 x 1 + 0.5 + 0.5 + (0.5 - 0.09)) / 31 = 29.41 / 31, and
    // A(5) = (28 x (1 + 0.9) + 2 x (0.5 + 0.9) + 0.5) / 31 = 56.5 / 31: no single stand-in comes
    // within 0.3 of it, a pair of 1s and 4s does (58.82 / 31).
    void SetUp() override {
        aitest::world::SetUp();
        giveAi(red);
        pool = red->getNullBattalion();
        for (int type = 1; type <= 70; ++type)
            setBody(type, 10.0f, 2.0f, 10.0f, 0);
        for (int w = 0; w < kWeaponSlots; ++w)
            setSlot(kTankRound, w, slot{});
        setSlot(kTankRound, 0, {10, 1000});
        for (int type : {1, 4})
            setBody(type, 10.0f, 2.0f, 10.0f, kTankRound);
        setBody(kSniper, 10.0f, 20.0f, 10.0f, kTankRound);
        buildEffectivenessMatrix();
    }
    static constexpr int kSniper = 5;
    nullBattalion* pool = nullptr;
};

TEST_F(substitutes, TheAveragesTheCasesStandOn) {
    EXPECT_NEAR(getTypeEffectivenessAverage(1), 29.41f / 31.0f, 1e-5f);
    EXPECT_NEAR(getTypeEffectivenessAverage(4), 29.41f / 31.0f, 1e-5f);
    EXPECT_NEAR(getTypeEffectivenessAverage(kSniper), 56.5f / 31.0f, 1e-5f);
}

TEST_F(substitutes, AWantedTypeIsStoodInForByTheNearestStrengthOrPair) {
    struct Case {
        const char* what;
        int32_t wanted;
        int32_t idle1, idle4;
        bool found;
        int32_t first, second;
    } cases[] = {
        {"one idle laser cannot stand in for the sniper", kSniper, 1, 0, false, 0, 0},
        {"two lasers can", kSniper, 2, 0, true, 1, 1},
        {"a laser and a Tough (the first pair found)", kSniper, 1, 1, true, 1, 4},
        {"a laser stands in for a Tough alone", 4, 1, 0, true, 1, 0},
        {"nobody idle", 4, 0, 0, false, 0, 0},
        {"never for an aircraft", 20, 2, 2, false, 0, 0},
        {"never for a ship", 27, 2, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t idle[32] = {};
        idle[1] = c.idle1;
        idle[4] = c.idle4;
        int32_t first = -1, second = -1;
        EXPECT_EQ(findSubstituteTypes(c.wanted, pool, &first, &second, idle), c.found);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(substitutes, ThePoolsOwnTypeComesFirstAndItsIdleUnitsCountWithoutCounts) {
    int32_t first = -1, second = -1;
    // Two idle lasers in the pool, counted there: the pair.
    for (float x : {10.0f, 12.0f})
        pool->takeUnit(make(red, 1, objpos(x, 0, 10)));
    EXPECT_TRUE(findSubstituteTypes(kSniper, pool, &first, &second, nullptr));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // A sniper in the pool (idle or not) is the answer itself.
    pool->takeUnit(make(red, kSniper, objpos(14, 0, 10)));
    EXPECT_TRUE(findSubstituteTypes(kSniper, pool, &first, &second, nullptr));
    EXPECT_EQ(first, kSniper);
    EXPECT_EQ(second, 0);
}

// The threat near a place is the enemies' strength there over the selection's, each by its type's
// average and its share of health; an object of maximum health 0 has no share and weighs
// nothing, on either side (no division by 0, no infinite or undefined ratio).
TEST_F(substitutes, AThreatRatioWeighsNothingOfMaximumHealth0) {
    const float a = getTypeEffectivenessAverage(1);
    ASSERT_GT(a, 0.0f);
    const objpos target(40.0f, 0.0f, 40.0f);
    struct Case {
        const char* what;
        float ownMax, ownHealth;
        float enemyMax[2], enemyHealth[2]; // 0, 0: no such enemy
        float ratio;
    } cases[] = {
        {"a healthy enemy at half health", 100.0f, 100.0f, {100.0f, 0.0f}, {50.0f, 0.0f}, 0.5f},
        {"an enemy of maximum health 0 alone", 100.0f, 100.0f, {0.0f, 0.0f}, {30.0f, 0.0f}, 0.0f},
        {"beside a full one", 100.0f, 50.0f, {100.0f, 0.0f}, {100.0f, 30.0f}, 2.0f},
        {"the selection of maximum health 0", 0.0f, 10.0f, {100.0f, 0.0f}, {100.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit* own = make(red, 1, objpos(10.0f, 0.0f, 10.0f));
        own->maxHealth = c.ownMax;
        own->health = c.ownHealth;
        commandObj::selectionList.count = 0;
        commandObj::selectionList.add(uint32_t(own->handleRecord.handle));
        std::vector<unit*> enemies;
        for (int i = 0; i < 2; ++i) {
            if (c.enemyMax[i] == 0.0f && c.enemyHealth[i] == 0.0f)
                continue;
            unit* e = make(blue, 1, objpos(40.0f + float(i), 0.0f, 40.0f));
            e->maxHealth = c.enemyMax[i];
            e->health = c.enemyHealth[i];
            enemies.push_back(e);
        }
        const float ratio = getSelectionThreatRatio(target);
        EXPECT_TRUE(std::isfinite(ratio));
        EXPECT_NEAR(ratio, c.ratio, 1e-5f);
        commandObj::selectionList.count = 0;
        for (unit* e : enemies)
            removeUnit(e);
        removeUnit(own);
    }
}

// The shipped catalogue (the options script through the tuning layer) gives one matrix on every
// build: its CRC-32 is committed.
class shippedMatrix : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        ASSERT_TRUE(aitest::loadShippedTuning());
    }
    void TearDown() override {
        delete theTuning;
        theTuning = nullptr;
        GameRootTest::TearDown();
    }
};

uint32_t matrixCrc() {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (int i = 1; i <= 70; ++i)
        for (int j = 1; j <= 70; ++j) {
            const float e = getTypeEffectiveness(i, j);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(&e), sizeof e);
        }
    for (int i = 1; i <= 70; ++i) {
        const float a = getTypeEffectivenessAverage(i);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(&a), sizeof a);
    }
    return uint32_t(crc);
}

TEST_F(shippedMatrix, TheShippedCatalogueGivesTheCommittedMatrix) {
    buildEffectivenessMatrix();
    const std::string file =
        std::string(JX_SOURCE_DIR) + "/game/ai/tests/data/shipped_matrix_crc.txt";
    std::ifstream in(file);
    std::string committed;
    in >> committed;
    char mine[16];
    std::snprintf(mine, sizeof mine, "%08x", unsigned(matrixCrc()));
    if (std::getenv("JX_UPDATE_MATRIX_CRC")) {
        std::ofstream(file) << mine << "\n";
        return;
    }
    EXPECT_EQ(committed, mine) << "JX_UPDATE_MATRIX_CRC=1 writes " << file;
    // The shipped values make a matrix of use: every armed unit type has a strength.
    for (int type = 1; type <= 31; ++type)
        if (objectInfoTable[type]->getMaxWeapons() > 0 &&
            objectInfoTable[type]->getDefaultWeapon() && type != kEngineer &&
            type != kConstructionRobot)
            EXPECT_GT(getTypeEffectivenessAverage(type), 0.0f) << type;
}

} // namespace
