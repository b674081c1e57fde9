// The library frame: quadratic roots, the leading target, precision setting, reporting.
#include "geomtest.h"

#include <cstdint>
#include <string>

struct QuadraticCase {
    float a, b, c;
    int count;
    float r0, r1;
};

TEST(Frame, QuadraticRootsInTheirOrder) {
    const QuadraticCase cases[] = {
        {1, -3, 2, 2, 2, 1},
        {1, 2, 1, 2, -1, -1},
        {1, 0, 1, 0, 0, 0},
        {0, 2, -4, 1, 2, 0},
        {1, 0, 0, 1, 0, 0},
        {2, 0, -8, 2, 2, -2},
        {1, 1000, 1, 2, -999.999f, -0.001000001f}, // the small root keeps its precision
    };
    for (const QuadraticCase& c : cases) {
        float roots[2] = {42.0f, 42.0f};
        EXPECT_EQ(oxQuadraticRoots(c.a, c.b, c.c, roots), c.count)
            << c.a << " " << c.b << " " << c.c;
        if (c.count >= 1) {
            EXPECT_FLOAT_EQ(roots[0], c.r0);
        } else {
            EXPECT_EQ(roots[0], 42.0f);
        }
        if (c.count == 2) {
            EXPECT_FLOAT_EQ(roots[1], c.r1);
        } else {
            EXPECT_EQ(roots[1], 42.0f);
        }
    }
}

TEST(Frame, LeadingTargetOfAStandingTarget) {
    oxCVector3d direction, intercept;
    ASSERT_TRUE(oxLeadingTarget(oxCVector3d(10, 0, 0), oxCVector3d(), oxCVector3d(), 5.0f,
                                direction, intercept));
    EXPECT_TRUE(vecNear(direction, oxCVector3d(1, 0, 0), 1e-5f));
    EXPECT_EQ(intercept, oxCVector3d(10, 0, 0)); // t = 2
}

TEST(Frame, LeadingTargetMeetsAMovingTarget) {
    const oxCVector3d p(0, 0, 20), v(3, 0, 0), s(1, 0, 0);
    const float speed = 5.0f;
    oxCVector3d direction, intercept;
    ASSERT_TRUE(oxLeadingTarget(p, v, s, speed, direction, intercept));
    // The projectile, flying along direction, is where the target is at the same time.
    const float t = (intercept - p).length() / v.length();
    EXPECT_TRUE(vecNear(s + direction * (speed * t), intercept, 1e-3f));
    EXPECT_NEAR(direction.length(), 1.0f, 1e-5f);

    // A faster target that approaches can still be met.
    ASSERT_TRUE(oxLeadingTarget(oxCVector3d(100, 0, 0), oxCVector3d(-10, 1, 0), oxCVector3d(), 5.0f,
                                direction, intercept));
    EXPECT_GT(intercept.x, 0.0f);
}

TEST(Frame, LeadingTargetThatCannotBeMetWritesNothing) {
    oxCVector3d direction(7, 7, 7), intercept(8, 8, 8);
    // Moves away as fast as the projectile.
    EXPECT_FALSE(oxLeadingTarget(oxCVector3d(10, 0, 0), oxCVector3d(5, 0, 0), oxCVector3d(), 5.0f,
                                 direction, intercept));
    // Faster, and crossing at a distance: no real meeting time.
    EXPECT_FALSE(oxLeadingTarget(oxCVector3d(10, 0, 100), oxCVector3d(-50, 0, 0), oxCVector3d(),
                                 1.0f, direction, intercept));
    EXPECT_EQ(direction, oxCVector3d(7, 7, 7));
    EXPECT_EQ(intercept, oxCVector3d(8, 8, 8));
}

TEST(Frame, PrecisionSettingIsKeptAndRestored) {
    const oxFPUPrecision start = oxGetFPUPrecision();
    oxSetFPUPrecision(OX_FPU_DOUBLE);
    EXPECT_EQ(oxGetFPUPrecision(), OX_FPU_DOUBLE);
    oxSetFPUPrecision(OX_FPU_SINGLE);
    EXPECT_EQ(oxGetFPUPrecision(), OX_FPU_SINGLE);
    oxSetFPUPrecision(OX_FPU_EXTENDED);
    EXPECT_EQ(oxGetFPUPrecision(), OX_FPU_EXTENDED);
    oxRestoreFPUPrecision(); // the setting before the most recent set: one slot, no stack
    EXPECT_EQ(oxGetFPUPrecision(), OX_FPU_SINGLE);
    oxSetFPUPrecision(start);
    EXPECT_EQ(oxGetFPUPrecision(), start);
}

#if defined(__x86_64__) || defined(__i386__)
namespace {
uint16_t processorControlWord() {
    uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
} // namespace

// The setting is only kept: the processor's own precision field never changes, so long double
// code elsewhere in the process keeps its 64-bit significand. (SSE float arithmetic has no such
// field and could not show a change.)
TEST(Frame, PrecisionSettingLeavesTheProcessorsControlWordAlone) {
    const uint16_t before = processorControlWord();
    oxSetFPUPrecision(OX_FPU_SINGLE);
    EXPECT_EQ(processorControlWord(), before);
    volatile long double one = 1.0L, three = 3.0L;
    const long double third = one / three; // x87 division, under the processor's field
    EXPECT_EQ(third, 1.0L / 3.0L) << "rounded to fewer than 64 bits";
    EXPECT_NE(third, (long double)(1.0f / 3.0f));
    oxRestoreFPUPrecision();
    EXPECT_EQ(processorControlWord(), before);
}
#endif

namespace {

std::string g_lastReport;
int g_reports = 0;

void recordReport(const char* text) {
    g_lastReport = text;
    ++g_reports;
}

} // namespace

TEST(Frame, ReportsReachTheInstalledCallbackTruncated) {
    g_reports = 0;
    oxGeomReport("nobody listens %d", 1);
    EXPECT_EQ(g_reports, 0);
    oxSetGeomErrorCallback(recordReport);
    oxGeomReport("bad value %d in %s", 7, "box");
    EXPECT_EQ(g_lastReport, "bad value 7 in box");
    oxGeomReport("%s", std::string(400, 'x').c_str());
    EXPECT_EQ(g_lastReport.size(), 255u);
    oxSetGeomErrorCallback(nullptr);
    oxGeomReport("gone");
    EXPECT_EQ(g_reports, 2);
}
