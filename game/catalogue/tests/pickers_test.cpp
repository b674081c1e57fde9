// The computer players' random type pickers over a small hand-built catalogue, each with a
// seeded generator passed in: which types come up, how many draws a search takes, and where it
// gives up.
#include "catalogue/objinfo.h"
#include "handbuilt.h"
#include "oxrandom.h"
#include "shell/jx.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using uc = objectInfo::unitClassType;

// The draws a picker took: the steps from the seed to the generator's state after it.
int drawsSince(int seed, const oxCRandom& after) {
    // The count is found by replay: a fresh generator starts at the same seed and steps until its
    // state equals the one the picker left behind. A picker that drew nothing matches at n = 0.
    oxCRandom r;
    r.setSeed(seed);
    // The bound must stay above the longest search tested here, 2000 draws for a two-phase one, or
    // a valid count would come back as -1.
    for (int n = 0; n <= 5000; ++n) {
        if (r.getSeed() == after.getSeed())
            return n;
        // The value is thrown away; only the step matters. The count relies on a draw moving the
        // state the same way whatever range the picker asked for.
        r.get(1.0f);
    }
    // The state was not reached within the bound. As -1 is neither an expected count nor above a
    // tested minimum, the caller's check fails.
    return -1;
}

// SetUp clears and refills the shared table before each test, so a test may change entries in
// objectInfoTable for its own needs. The expected types and draw counts below follow from the
// entries set here, so adding a unit or changing a shot can alter results in several tests.
class typePickers : public ::testing::Test {
  protected:
    // Order matters: the class lists and minimum levels are worked out from the table, so they
    // come after the entries. Shots carry the target mask that decides who can attack what, and
    // units name their shot by type number. Types 3, 9 and 15 are given no shot and serve as the
    // unarmed ones that armed searches must pass over.
    void SetUp() override {
        handbuilt::clearTable();
        handbuilt::shot(92, 0x11);             // ground units
        handbuilt::shot(101, 0x80, -1, 50.0f); // buildings, no shot limit: a siege weapon
        handbuilt::shot(102, 0x91, 5, 100.0f); // ground units and buildings, five shots
        handbuilt::shot(121, 0x08);            // aircraft
        handbuilt::unit(1, uc::UNIT_CLASS_GROUND_ROBOT, 1, 92);
        handbuilt::unit(2, uc::UNIT_CLASS_GROUND_ROBOT, 2, 92);
        handbuilt::unit(3, uc::UNIT_CLASS_GROUND_ROBOT, 3);
        handbuilt::unit(9, uc::UNIT_CLASS_CONSTRUCTION, 1);
        handbuilt::unit(10, uc::UNIT_CLASS_GROUND_VEHICLE, 2, 101);
        handbuilt::unit(11, uc::UNIT_CLASS_GROUND_VEHICLE, 3, 102);
        handbuilt::unit(15, uc::UNIT_CLASS_GROUND_VEHICLE, 1);
        handbuilt::unit(20, uc::UNIT_CLASS_AIR, 3, 121, 8);
        handbuilt::unit(27, uc::UNIT_CLASS_SEA, 4, 92, 2);
        handbuilt::building(32, objectInfo::BUILDING_CLASS_RADAR, 2, 3.0f, 40.0f);
        handbuilt::building(33, objectInfo::BUILDING_CLASS_RADAR, 3, 3.0f, 40.0f);
        objectInfo::buildUnitClassLists();
        objectInfo::buildBuildingClassLists();
        objectInfo::computeMinTechLevels();
    }
    oxCRandom seeded(int seed) {
        oxCRandom r;
        r.setSeed(seed);
        return r;
    }
};

// With three types the middle of the range splits 1 from 2, and only the very top of it reaches 3.
// That is why 1 and 2 each get roughly half of the 65536 seeds, well over the 30000 checked.
TEST_F(typePickers, AListsLastTypeComesUpOnlyAtTheGeneratorsHighestState) {
    // Class 4 lists {1, 2, 3}: over every seed, 3 comes up once (the draw that reaches 65535).
    std::map<OBJ_TYPE, int> counts;
    int highest = -1;
    for (int seed = 0; seed < 65536; ++seed) {
        oxCRandom r = seeded(seed);
        const OBJ_TYPE t = objectInfo::pickUnitOfClass(r, uc::UNIT_CLASS_GROUND_ROBOT);
        // Exactly one draw per pick also means the state left in r is the very one that chose the
        // type, which the check on the highest state needs.
        ASSERT_EQ(drawsSince(seed, r), 1);
        ++counts[t];
        if (t == 3)
            highest = r.getSeed();
    }
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(highest, 65535);
    EXPECT_GT(counts[1], 30000);
    EXPECT_GT(counts[2], 30000);
}

// The two global generators are set to known states, and three pickers then run on r. A picker
// that drew from a global by mistake would move it off 111 or 222, while the last check proves
// that r itself was used.
TEST_F(typePickers, EachDrawsOnlyFromTheGeneratorItIsGiven) {
    gameRandom.setSeed(111);
    effectRandom.setSeed(222);
    oxCRandom r = seeded(5);
    int weapon = -1;
    objectInfo::pickAttacker(r, 1);
    objectInfo::pickSiegeAttackerOutsideClassUpToTech(r, 0, 32, 1, weapon, true);
    objectInfo::pickRandomArmedUnit(r, uc::UNIT_CLASS_GROUND_ROBOT, 3);
    EXPECT_EQ(gameRandom.getSeed(), 111);
    EXPECT_EQ(effectRandom.getSeed(), 222);
    EXPECT_NE(r.getSeed(), 5);
}

TEST_F(typePickers, ClassesWithoutTypesAndLevelsBelowTheClassGiveNoneWithoutADraw) {
    const struct {
        const char* picker;
        // A plain function pointer takes only lambdas without captures, so cases that need a
        // weapon slot declare their own inside and drop the result.
        OBJ_TYPE (*pick)(oxCRandom&);
    } cases[] = {
        {"unit of an empty class", [](oxCRandom& r) { return objectInfo::pickUnitOfClass(r, 2); }},
        {"unit of class 7", [](oxCRandom& r) { return objectInfo::pickUnitOfClass(r, 7); }},
        {"unit of class -1", [](oxCRandom& r) { return objectInfo::pickUnitOfClass(r, -1); }},
        {"building of class 22",
         [](oxCRandom& r) { return objectInfo::pickBuildingOfClass(r, 22); }},
        {"building of an empty class",
         [](oxCRandom& r) { return objectInfo::pickBuildingOfClass(r, 9); }},
        {"building below its class",
         [](oxCRandom& r) { return objectInfo::pickRandomBuilding(r, 15, 1); }},
        {"unit below its class", [](oxCRandom& r) { return objectInfo::pickRandomUnit(r, 1, 2); }},
        {"armed unit below its class",
         [](oxCRandom& r) { return objectInfo::pickRandomArmedUnit(r, 5, 3); }},
        {"armed unit of an empty class",
         [](oxCRandom& r) { return objectInfo::pickArmedUnitOfClass(r, 2); }},
        {"attacker of an empty class",
         [](oxCRandom& r) { return objectInfo::pickAttackerInClass(r, 2, 1); }},
        {"attacker below its class",
         [](oxCRandom& r) { return objectInfo::pickAttackerInClassAtTech(r, 1, 20, 2); }},
        {"siege attacker below its class",
         [](oxCRandom& r) { return objectInfo::pickSiegeAttackerInClassAtTech(r, 3, 32, 0); }},
        {"attacker up to a level below its class",
         [](oxCRandom& r) {
             int w = 0;
             // The lowest level in class 1 is 3, from type 20, so asking for 2 ends at once even
             // with the exact phase switched on.
             return objectInfo::pickAttackerInClassUpToTech(r, 1, 20, 2, w, true);
         }},
        {"siege attacker up to a level below its class",
         [](oxCRandom& r) {
             int w = 0;
             // Class 5 holds only type 27 at level 4, so 3 is below it. Here the exact phase is
             // off, which shows the level check does not depend on that flag.
             return objectInfo::pickSiegeAttackerInClassUpToTech(r, 5, 32, 3, w, false);
         }},
    };
    for (const auto& c : cases) {
        oxCRandom r = seeded(77);
        EXPECT_EQ(c.pick(r), 0) << c.picker;
        // An unchanged state is the proof that no draw was made; the 0 alone could also come from
        // a search that ran out of tries.
        EXPECT_EQ(r.getSeed(), 77) << c.picker;
    }
}

// A try costs one draw, so 1000 draws means a full search of 1000 tries. These classes and levels
// pass the early checks, unlike those in the test before, but hold no match: type 10, a vehicle,
// is the only one with a siege weapon, so looking among robots or outside the vehicles fails.
TEST_F(typePickers, SearchesThatFindNothingGiveUpAfterTheirTries) {
    const struct {
        const char* picker;
        OBJ_TYPE (*pick)(oxCRandom&);
        int draws;
    } cases[] = {
        {"armed unit of an unarmed class",
         [](oxCRandom& r) { return objectInfo::pickArmedUnitOfClass(r, 6); }, 1000},
        {"building of a level its class lacks",
         [](oxCRandom& r) { return objectInfo::pickRandomBuilding(r, 15, 4); }, 1000},
        {"unit of a level its class lacks",
         [](oxCRandom& r) { return objectInfo::pickRandomUnit(r, 4, 5); }, 1000},
        {"armed unit beyond the fixed picks",
         [](oxCRandom& r) { return objectInfo::pickRandomArmedUnit(r, 4, 5); }, 1000},
        {"armed unit outside every armed class",
         [](oxCRandom& r) { return objectInfo::pickArmedUnitOutsideClassAtTech(r, 0, 6); }, 1000},
        {"attacker of aircraft among robots",
         [](oxCRandom& r) { return objectInfo::pickAttackerInClass(r, 4, 20); }, 1000},
        {"siege attacker among robots",
         [](oxCRandom& r) { return objectInfo::pickSiegeAttackerInClass(r, 4, 32); }, 1000},
        {"attacker of ships", [](oxCRandom& r) { return objectInfo::pickAttacker(r, 27); }, 1000},
        {"attacker of aircraft outside the air class",
         [](oxCRandom& r) { return objectInfo::pickAttackerOutsideClass(r, 1, 20); }, 1000},
        {"siege attacker outside the vehicles",
         [](oxCRandom& r) { return objectInfo::pickSiegeAttackerOutsideClass(r, 3, 32); }, 1000},
        {"non-sea siege attacker at a level none has",
         [](oxCRandom& r) { return objectInfo::pickNonSeaSiegeAttackerAtTech(r, 32, 5); }, 1000},
        {"siege attacker up to a level, both phases",
         [](oxCRandom& r) {
             int w = 0;
             return objectInfo::pickSiegeAttackerInClassUpToTech(r, 4, 32, 3, w, true);
         },
         2000},
        {"siege attacker up to a level, second phase only",
         [](oxCRandom& r) {
             int w = 0;
             // With the last argument false the exact phase is skipped, which leaves 1000 draws
             // where the case above takes 2000.
             return objectInfo::pickSiegeAttackerOutsideClassUpToTech(r, 3, 32, 1, w, false);
         },
         1000},
    };
    for (const auto& c : cases) {
        oxCRandom r = seeded(4321);
        EXPECT_EQ(c.pick(r), 0) << c.picker;
        EXPECT_EQ(drawsSince(4321, r), c.draws) << c.picker;
    }
}

TEST_F(typePickers, ArmedUnitsStartWithFixedPicks) {
    // Seed 0 draws 0.023 then 0.013; seed 18 draws 0.035 then 0.52; seed 1000 draws 0.68.
    const struct {
        int cls, tech, seed;
        OBJ_TYPE expected;
    } cases[] = {
        {4, 1, 0, 2},     {4, 2, 0, 2},  {4, 2, 1000, 3}, {4, 3, 1000, 4},  {4, 3, 18, 3},
        {4, 3, 0, 2},     {3, 1, 0, 0},  {3, 2, 0, 16},   {3, 3, 1000, 16}, {3, 3, 0, 11},
        {3, 4, 1000, 16}, {3, 4, 0, 11}, {1, 3, 0, 20},   {1, 4, 1000, 20}, {1, 4, 0, 21},
        {5, 4, 1000, 20}, {5, 4, 0, 21}, {6, 1, 0, 0},    {6, 2, 0, 0},
    };
    for (const auto& k : cases) {
        oxCRandom r = seeded(k.seed);
        EXPECT_EQ(objectInfo::pickRandomArmedUnit(r, k.cls, k.tech), k.expected)
            << "class " << k.cls << " tech " << k.tech << " seed " << k.seed;
    }
    // Past the fixed picks: an armed unit of exactly that level.
    objectInfoTable[2]->setTechLevel(5);
    oxCRandom r = seeded(9);
    // Class 4 at level 5 found nothing in the give-up test; raising type 2 to that level gives the
    // search its single match.
    EXPECT_EQ(objectInfo::pickRandomArmedUnit(r, 4, 5), 2);
}

// Comparing whole sets catches both a type that should have been filtered out and one that never
// comes up. A search that gave up would add 0 to the set and fail as well.
TEST_F(typePickers, FiltersKeepOnlyMatchingTypes) {
    const struct {
        const char* picker;
        OBJ_TYPE (*pick)(oxCRandom&);
        std::set<OBJ_TYPE> allowed;
    } cases[] = {
        {"armed unit of the vehicles",
         [](oxCRandom& r) { return objectInfo::pickArmedUnitOfClass(r, 3); },
         {10, 11}},
        {"armed unit outside the robots",
         [](oxCRandom& r) { return objectInfo::pickArmedUnitOutsideClass(r, 4); },
         {10, 11, 20, 27}},
        {"armed unit outside the robots at level 3",
         [](oxCRandom& r) { return objectInfo::pickArmedUnitOutsideClassAtTech(r, 4, 3); },
         {11, 20}},
        {"unit of the vehicles at level 2",
         [](oxCRandom& r) { return objectInfo::pickRandomUnit(r, 3, 2); },
         {10}},
        {"attacker of a robot",
         [](oxCRandom& r) { return objectInfo::pickAttacker(r, 1); },
         {1, 2, 11, 27}},
        {"attacker of a robot among vehicles",
         [](oxCRandom& r) { return objectInfo::pickAttackerInClass(r, 3, 1); },
         {11}},
        {"attacker of a robot outside the robots",
         [](oxCRandom& r) { return objectInfo::pickAttackerOutsideClass(r, 4, 1); },
         {11, 27}},
        {"siege attacker of a building",
         [](oxCRandom& r) { return objectInfo::pickSiegeAttacker(r, 32); },
         {10}},
        {"siege attacker of a building among vehicles",
         [](oxCRandom& r) { return objectInfo::pickSiegeAttackerInClass(r, 3, 32); },
         {10}},
        {"siege attacker of a building outside the robots",
         [](oxCRandom& r) { return objectInfo::pickSiegeAttackerOutsideClass(r, 4, 32); },
         {10}},
        {"building of level 2 of the radars",
         [](oxCRandom& r) { return objectInfo::pickRandomBuilding(r, 15, 2); },
         {32}},
    };
    for (const auto& c : cases) {
        std::set<OBJ_TYPE> seen;
        for (int seed = 0; seed < 400; ++seed) {
            // The factor spreads the seeds over the generator's range without repeats: the last is
            // 399 * 157 = 62643, still below 65536.
            oxCRandom r = seeded(seed * 157);
            seen.insert(c.pick(r));
        }
        EXPECT_EQ(seen, c.allowed) << c.picker;
    }
}

// Building 32 was made with 3 and 40. A reach of 4 is enough although it is below 40, so passing
// the smaller of the two will do, and exactly 3 fails because the reach must be greater, not
// equal.
TEST_F(typePickers, ASiegeWeaponMustReachPastTheTargetsHeightOrDepth) {
    const struct {
        float reach;
        OBJ_TYPE expected;
    } cases[] = {{50.0f, 10}, {41.0f, 10}, {4.0f, 10}, {3.0f, 0}, {2.0f, 0}};
    for (const auto& k : cases) {
        objectInfoTable[101]->setTargetMaxRange(k.reach, 0);
        oxCRandom r = seeded(3);
        EXPECT_EQ(objectInfo::pickSiegeAttacker(r, 32), k.expected) << k.reach;
    }
    // With a shot limit it is no siege weapon.
    objectInfoTable[101]->setTargetMaxRange(50.0f, 0);
    objectInfoTable[101]->setNumShots(3, 0);
    oxCRandom r = seeded(3);
    EXPECT_EQ(objectInfo::pickSiegeAttacker(r, 32), 0);
}

TEST_F(typePickers, TheTechLevelUnderTestRisesEveryTenTries) {
    // Only type 20 (level 3) attacks aircraft: from level 1 the search reaches level 3 on its
    // 21st try and passes it after its 30th.
    int found = 0;
    for (int seed = 0; seed < 300; ++seed) {
        oxCRandom r = seeded(seed * 211);
        // Levels are matched exactly here: tries 1 to 10 look at level 1, 11 to 20 at level 2 and
        // 21 to 30 at level 3. Missing type 20 in those last ten means it cannot be found later,
        // so the search runs to its end.
        const OBJ_TYPE t = objectInfo::pickAttackerOutsideClassAtTech(r, 5, 20, 1);
        const int draws = drawsSince(seed * 211, r);
        if (t == 20) {
            ++found;
            EXPECT_GE(draws, 21) << seed;
            EXPECT_LE(draws, 30) << seed;
        } else {
            EXPECT_EQ(t, 0);
            EXPECT_EQ(draws, 1000);
        }
    }
    // Loose bounds on a random outcome: ten tries find type 20 for some seeds and miss it for
    // others, so both branches above are exercised.
    EXPECT_GT(found, 30);
    EXPECT_LT(found, 150);
    // The game's highest tech level stops the rise.
    maxTechLevel = 3;
    for (int seed = 0; seed < 50; ++seed) {
        oxCRandom r = seeded(seed * 211);
        EXPECT_EQ(objectInfo::pickNonSeaAttackerAtTech(r, 20, 1), 20) << seed;
    }
    // Now the level never gets to 3, so type 20 stays out of reach for the whole search.
    maxTechLevel = 2;
    oxCRandom r = seeded(8);
    EXPECT_EQ(objectInfo::pickAttackerOutsideClassAtTech(r, 5, 20, 1), 0);
    EXPECT_EQ(drawsSince(8, r), 1000);
}

TEST_F(typePickers, InClassAtTechTakesAnyLevelAfterItsTenthTry) {
    // No armed robot of level 3: after ten tries any level will do.
    for (int seed = 0; seed < 100; ++seed) {
        oxCRandom r = seeded(seed * 97);
        const OBJ_TYPE t = objectInfo::pickAttackerInClassAtTech(r, 4, 1, 3);
        // Type 3 has the wanted level but no weapon, so it is still refused after the level is
        // dropped; only the level rule is relaxed.
        EXPECT_TRUE(t == 1 || t == 2) << seed;
        EXPECT_GE(drawsSince(seed * 97, r), 11) << seed;
    }
    // The siege member follows the same rule.
    oxCRandom r = seeded(6);
    // Type 15 is the level 1 vehicle and is unarmed, so the answer is type 10 from level 2, not
    // before the 11th try.
    EXPECT_EQ(objectInfo::pickSiegeAttackerInClassAtTech(r, 3, 32, 1), 10);
    EXPECT_GE(drawsSince(6, r), 11);
}

TEST_F(typePickers, UpToTechFirstTriesTheExactLevelThenFallsBack) {
    // The exact level has a match: phase one finds it, with the weapon slot that matched.
    objectInfoTable[11]->setMaxWeapons(2);
    // Mask 0x01 lacks the 0x80 needed against buildings, so slot 0 no longer matches building 32
    // and the picker has to go on to slot 1.
    objectInfoTable[102]->setCanShoot(0x01, 0);
    int weapon = -1;
    oxCRandom r = seeded(12);
    EXPECT_EQ(objectInfo::pickAttackerInClassUpToTech(r, 3, 32, 3, weapon, true), 11);
    EXPECT_EQ(weapon, 1);

    // No robot of level 3 attacks a robot; the target's own type does, with its slot 0.
    weapon = -1;
    r = seeded(12);
    EXPECT_EQ(objectInfo::pickAttackerInClassUpToTech(r, 4, 1, 3, weapon, true), 1);
    EXPECT_EQ(weapon, 0);
    // The target's own type is answered only after the exact phase has used up its 1000 tries, and
    // without starting the second phase.
    EXPECT_EQ(drawsSince(12, r), 1000);

    // Nothing of level 4 among vehicles and a building fights nothing: phase two takes levels up
    // to 4.
    weapon = -1;
    r = seeded(12);
    const OBJ_TYPE fallback = objectInfo::pickAttackerInClassUpToTech(r, 3, 32, 4, weapon, true);
    EXPECT_TRUE(fallback == 10 || fallback == 11) << fallback;
    EXPECT_GT(drawsSince(12, r), 1000);
    // Type 10 matches with its first slot, while type 11 still needs slot 1 because of the mask
    // changed above.
    EXPECT_EQ(weapon, fallback == 11 ? 1 : 0);

    // ... unless 4 is already the game's highest level.
    maxTechLevel = 4;
    r = seeded(12);
    EXPECT_EQ(objectInfo::pickAttackerInClassUpToTech(r, 3, 32, 4, weapon, true), 0);
    EXPECT_EQ(drawsSince(12, r), 1000);
    // The last check needs this: with 4 still the highest level, the second phase would not run
    // and the count would stop at 1000 instead of 2000.
    maxTechLevel = 7;

    // Without the exact phase only the second runs; its level rises from the given one.
    r = seeded(12);
    EXPECT_EQ(objectInfo::pickAttackerOutsideClassUpToTech(r, 4, 20, 1, weapon, false), 20);
    // Starting at level 1, the limit reaches type 20's level 3 only after two rises of ten tries
    // each, so 21 is the earliest possible hit.
    EXPECT_GE(drawsSince(12, r), 21);
    // The siege members never answer the target's own type.
    r = seeded(12);
    EXPECT_EQ(objectInfo::pickSiegeAttackerOutsideClassUpToTech(r, 3, 32, 4, weapon, true), 0);
    EXPECT_EQ(drawsSince(12, r), 2000);
}

} // namespace
