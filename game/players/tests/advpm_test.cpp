// advPM: rates per minute over a ring of samples, and the sample's exact saved form.
#include "players/advpm.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the rate over slices of one small ring against hand-worked sums, then sends single
// samples through an archive in memory and compares the fields that come back.
TEST(advPM, TheRateIsTheValuesOverTheDurationsPerMinute) {
    // The first three entries last 60000 in all and hold 150, so they give 150 a minute; the first
    // alone is 100 in half that time, hence 200. The last entry adds 7 but no time.
    const advPM ring[] = {{100.0, 30000}, {50.0, 15000}, {0.0, 15000}, {7.0, 0}};
    struct Case {
        const char* what;
        const advPM* samples;
        int32_t n;
        double perMinute;
    } cases[] = {
        {"one sample of half a minute", ring, 1, 200.0},
        {"three samples of a minute", ring, 3, 150.0},
        {"a sample of no time adds its value", ring, 4, 157.0},
        {"no samples", ring, 0, 0.0},
        {"a negative count", ring, -3, 0.0},
        {"only time of nothing (a new ring)", ring + 3, 1, 0.0},
        {"no ring", nullptr, 4, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(advPM::getPerMinute(c.samples, c.n), c.perMinute) << c.what;
    // A quotient of zero by zero would be NaN and fail this comparison.
    const advPM fresh[32];
    EXPECT_EQ(advPM::getPerMinute(fresh, 32), 0.0);
}

TEST(advPM, ASampleComesBackBitForBit) {
    const double values[] = {0.1, -12345.678901234567, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(), -0.0};
    for (double v : values) {
        // 2^40 needs more than 32 bits, so a shortened duration would show.
        advPM out(v, int64_t(1) << 40);
        poCArchive writer;
        writer.openMemory();
        writer.serialize(out, false);
        ASSERT_TRUE(writer.close());
        advPM in;
        poCArchive reader;
        ASSERT_TRUE(reader.openMemory(writer.getBytes().data(), writer.getBytes().size()));
        reader.serialize(in, true);
        ASSERT_TRUE(reader.close()) << reader.getError();
        // -0.0 compares equal to 0.0, so the sign needs its own check.
        EXPECT_EQ(std::signbit(in.value), std::signbit(v));
        EXPECT_EQ(in.value, v);
        EXPECT_EQ(in.duration, int64_t(1) << 40);
    }
}

} // namespace
