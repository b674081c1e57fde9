// The deterministic generator's sequences, bit for bit, and the 15-bit process generator.
#include "geomtest.h"

#include <bit>
#include <cstdint>
#include <vector>

// Pins the number sequences that seeded callers rely on. oxCRandom holds one 16-bit state: get
// moves it to (s * 43 + 1509) mod 65536 and scales the new state, while getNormal advances the
// same state by a second recurrence. Every draw therefore shifts all later ones. oxRand is
// separate and is restarted through oxSRand.
TEST(Random, MainStepSequenceFromTheDefaultSeed) {
    oxCRandom r;
    EXPECT_EQ(r.getSeed(), 12345);
    const int states[] = {8056, 20237, 19732};
    const float first = r.get(100.0f);
    EXPECT_EQ(r.getSeed(), states[0]);
    EXPECT_NEAR(first, 12.292668f, 1e-5f);
    EXPECT_EQ(std::bit_cast<uint32_t>(first),
              std::bit_cast<uint32_t>(8056.0f * 100.0f * 1.5259022e-5f));
    r.get(1.0f);
    EXPECT_EQ(r.getSeed(), states[1]);
    r.get(-3.0f, 3.0f);
    EXPECT_EQ(r.getSeed(), states[2]);
}

TEST(Random, ConstantsAreTheSinglePrecisionOnes) {
    // The scale factors are about 1/65535 and 10000/65535; a different rounding of either would
    // change the low bits of results.
    EXPECT_EQ(std::bit_cast<uint32_t>(1.5259022e-5f), 0x37800080u);
    EXPECT_EQ(std::bit_cast<uint32_t>(0.15259022f), 0x3E1C409Cu);
    oxCRandom r;
    r.setSeed(65535);
    // (65535 * 43 + 1509) mod 65536 = 1466
    EXPECT_FLOAT_EQ(r.get(1.0f), 1466.0f * 1.5259022e-5f);
}

// A full period of 65536 would need 43 - 1 to be a multiple of 4; 42 is not, so this seed's cycle
// covers half the states.
TEST(Random, PeriodOfTheMainStepIs32768) {
    oxCRandom r;
    int steps = 0;
    do {
        r.get(1.0f);
        // The limit exceeds the 65536 possible states, so a seed that never returns ends in a
        // failure, not an endless loop.
        ++steps;
    } while (r.getSeed() != 12345 && steps < 70000);
    EXPECT_EQ(steps, 32768);
}

TEST(Random, SeedsKeepTheLow16Bits) {
    oxCRandom r;
    r.setSeed(678910);
    EXPECT_EQ(r.getSeed(), 23550);
    r.setSeed(-1);
    EXPECT_EQ(r.getSeed(), 65535);
    r.setSeed(0);
    EXPECT_EQ(r.getSeed(), 0);
}

TEST(Random, RangesOfGet) {
    oxCRandom r;
    for (int i = 0; i < 1000; ++i) {
        const float v = r.get(10.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 10.0f);
        const float w = r.get(5.0f, -5.0f); // a > b: between b and a
        EXPECT_GE(w, -5.0f);
        EXPECT_LE(w, 5.0f);
        EXPECT_EQ(r.get(2.5f, 2.5f), 2.5f);
    }
}

TEST(Random, GetNormalUsesThreeStepsOfTheSecondRecurrence) {
    oxCRandom r;
    // From 12345: (12345 * 13971 - 27047) mod 65536 = 19732, then on from there.
    std::vector<uint32_t> states;
    uint32_t s = 12345;
    for (int i = 0; i < 3; ++i) {
        // One such step equals three main steps, since 43 * 43 * 43 mod 65536 = 13971; hence 19732
        // also appears after three calls of get. Unsigned wrap-around keeps the subtraction
        // correct for small s.
        s = (s * 13971u - 27047u) & 0xFFFFu;
        states.push_back(s);
    }
    EXPECT_EQ(states[0], 19732u);
    EXPECT_NEAR(19732.0f * 0.15259022f - 5000.0f, -1989.09f, 0.01f);
    const oxCVector3d n = r.getNormal();
    EXPECT_EQ(r.getSeed(), int(states[2]));
    const oxCVector3d raw(float(states[0]) * 0.15259022f - 5000.0f,
                          float(states[1]) * 0.15259022f - 5000.0f,
                          float(states[2]) * 0.15259022f - 5000.0f);
    EXPECT_EQ(n, raw.normalized());
    EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
    EXPECT_LT(n.x, 0.0f);
}

TEST(Random, SameSeedSameSequence) {
    oxCRandom a, b;
    a.setSeed(678910);
    b.setSeed(678910);
    for (int i = 0; i < 100; ++i) {
        // Mixing both kinds of draw shows that they advance the shared state identically.
        if (i % 7 == 0)
            ASSERT_EQ(a.getNormal(), b.getNormal());
        else
            ASSERT_EQ(a.get(float(i)), b.get(float(i)));
    }
    oxCRandom copy = a;
    EXPECT_EQ(copy.get(1.0f, 2.0f), a.get(1.0f, 2.0f));
}

TEST(Random, OxRandIsTheClassic15BitGenerator) {
    oxSRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(oxRand(), e);
    oxSRand(12345);
    int lo = 32767, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = oxRand();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The fixed seed makes this repeatable; 100000 draws give each of the 32768 values about three
    // chances.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}
