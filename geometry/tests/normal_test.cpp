// Packed 16-bit normals and their sine table.
#include "geomtest.h"

#include <cmath>

// Checks the packing of a direction into one 16-bit value and back through a shared static sine
// table, which init() fills once before the first test of the suite. The value is turn * 181 +
// tilt, with the turn in whole degrees from x towards z and the tilt towards y raised by 90.
class PackedNormal : public testing::Test {
  protected:
    static void SetUpTestSuite() { oxCNormal3d::init(); }
};

// The index is the angle plus 90. As cos d = sin(d + 90), cosines of 0 to 359 degrees lie in the
// same table, ending at index 539.
TEST_F(PackedNormal, SineTableCoversMinus90To449Degrees) {
    EXPECT_EQ(oxCNormal3d::sine[90], 0.0f);        // sin 0
    EXPECT_FLOAT_EQ(oxCNormal3d::sine[0], -1.0f);  // sin -90
    EXPECT_FLOAT_EQ(oxCNormal3d::sine[180], 1.0f); // sin 90
    EXPECT_FLOAT_EQ(oxCNormal3d::sine[120], 0.5f); // sin 30
    EXPECT_FLOAT_EQ(oxCNormal3d::sine[539], std::sin(449.0 * M_PI / 180.0));
    const float first = oxCNormal3d::sine[300];
    oxCNormal3d::init(); // again: the same values
    EXPECT_EQ(oxCNormal3d::sine[300], first);
}

struct PackCase {
    oxCVector3d v;
    int value;
    oxCVector3d expanded;
};

TEST_F(PackedNormal, CompressAndExpand) {
    // Length is lost, and the zero vector shares the value 90 with +x, so it expands to (1, 0, 0).
    const PackCase cases[] = {
        {oxCVector3d(0.0f, 0.0f, -1.0f), 270 * 181 + 90, oxCVector3d(0.0f, 0.0f, -1.0f)},
        {oxCVector3d(0.0f, 0.0f, 0.0f), 90, oxCVector3d(1.0f, 0.0f, 0.0f)},
        {oxCVector3d(5.0f, 0.0f, 0.0f), 90, oxCVector3d(1.0f, 0.0f, 0.0f)},
        {oxCVector3d(0.0f, 0.0f, 1.0f), 90 * 181 + 90, oxCVector3d(0.0f, 0.0f, 1.0f)},
        {oxCVector3d(0.0f, 2.0f, 0.0f), 180, oxCVector3d(0.0f, 1.0f, 0.0f)},
        {oxCVector3d(0.0f, -1.0f, 0.0f), 0, oxCVector3d(0.0f, -1.0f, 0.0f)},
    };
    for (const PackCase& c : cases) {
        const oxCNormal3d n(c.v);
        EXPECT_EQ(n.value, c.value) << c.v;
        oxCVector3d out;
        n.expand(out);
        EXPECT_TRUE(vecNear(out, c.expanded, 1e-6f)) << c.v;
    }
    EXPECT_EQ(oxCNormal3d().value, 0);
}

TEST_F(PackedNormal, WholeDegreesKeepDirectionsWithinTwoDegrees) {
    oxCRandom random;
    const float cos2 = float(std::cos(2.0 * M_PI / 180.0));
    for (int i = 0; i < 5000; ++i) {
        const oxCVector3d v = random.getNormal();
        oxCNormal3d n;
        n.compress(v);
        // The largest value is 359 * 181 + 180 = 65159.
        EXPECT_LE(n.value, 65159);
        oxCVector3d out;
        n.expand(out);
        ASSERT_GE(out * v, cos2) << v << " -> " << out;
    }
}

TEST_F(PackedNormal, ValuesOutsideTheFormatStayInsideTheTable) {
    oxCNormal3d n;
    // 65535 is 362 * 181 + 13, a turn beyond 359 degrees; only finite components are required of
    // it.
    n.value = 65535;
    oxCVector3d out;
    n.expand(out);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    n.compress(oxCVector3d(NAN, 0.0f, 0.0f));
    EXPECT_EQ(n.value, 90);
}
