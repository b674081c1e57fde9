// Vectors: construction, arithmetic, normalisation accuracy, angles, planes and text forms.
#include "geomtest.h"

#include <cfloat>
#include <cmath>

// Checks the 2-, 3- and 4-component vectors, where * between vectors is the dot product and ^ the
// cross product. Results without rounding are compared exactly. Normalising a 3-component vector
// goes through an approximate inverse square root, so its length is held to error bounds, and
// functions built on it need a tolerance too. Angles are in degrees, with heading 0 along z and 90
// along x. A default 4-component vector has w = 1, so it is a point at the origin and not all
// zeros.
TEST(Vector, DefaultsAndScalarConstructors) {
    EXPECT_EQ(oxCVector2d(), oxCVector2d(0.0f, 0.0f));
    EXPECT_EQ(oxCVector3d(), oxCVector3d(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(oxCVector4d(), oxCVector4d(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(oxCVector4d(2.5f), oxCVector4d(2.5f, 2.5f, 2.5f, 2.5f));
    EXPECT_EQ(oxCVector3d(1, 2, 3), oxCVector3d(1.0f, 2.0f, 3.0f));
    // Mixed literals go to the float constructor, never truncated through the int one.
    EXPECT_EQ(oxCVector3d(0, 0, 0.5), oxCVector3d(0.0f, 0.0f, 0.5f));
    const float a[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(oxCVector4d(a), oxCVector4d(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(oxCVector4d(oxCVector3d(1.0f, 2.0f, 3.0f), 7.0f),
              oxCVector4d(1.0f, 2.0f, 3.0f, 7.0f));
}

TEST(Vector, EqualityIsExact) {
    const oxCVector3d v(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(v == oxCVector3d(1.0f, 2.0f, 3.0f));
    for (unsigned i = 0; i < 3; ++i) {
        oxCVector3d w = v;
        // Moves one component by a single float step and leaves the others equal, so a comparison
        // that skipped a component or allowed a tolerance would be caught.
        w[i] = std::nextafter(w[i], 10.0f);
        EXPECT_TRUE(v != w) << "component " << i;
        EXPECT_FALSE(v == w) << "component " << i;
    }
}

TEST(Vector, Arithmetic) {
    const oxCVector3d u(1.0f, 2.0f, 3.0f), v(4.0f, -5.0f, 6.0f);
    EXPECT_EQ(u + v, oxCVector3d(5.0f, -3.0f, 9.0f));
    EXPECT_EQ(u - v, oxCVector3d(-3.0f, 7.0f, -3.0f));
    EXPECT_EQ(u * 2.0f, oxCVector3d(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(2.0f * u, oxCVector3d(2.0f, 4.0f, 6.0f));
    EXPECT_FLOAT_EQ(u * v, 4.0f - 10.0f + 18.0f);
    EXPECT_EQ(oxCVector3d(1.0f, 0.0f, 0.0f) ^ oxCVector3d(0.0f, 1.0f, 0.0f),
              oxCVector3d(0.0f, 0.0f, 1.0f));
    // Works out to (27, 6, -13); the operands don't commute, and swapping them flips every sign.
    EXPECT_EQ(u ^ v, oxCVector3d(2.0f * 6.0f - 3.0f * -5.0f, 3.0f * 4.0f - 1.0f * 6.0f,
                                 1.0f * -5.0f - 2.0f * 4.0f));
    EXPECT_EQ(-u, oxCVector3d(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(minv(u, v), oxCVector3d(1.0f, -5.0f, 3.0f));
    EXPECT_EQ(maxv(u, v), oxCVector3d(4.0f, 2.0f, 6.0f));
    EXPECT_EQ(prod(u, v), oxCVector3d(4.0f, -10.0f, 18.0f));
    // Divides component by component, first argument by second: 4 / 1, -5 / 2, 6 / 3.
    EXPECT_EQ(quotient(v, u), oxCVector3d(4.0f, -2.5f, 2.0f));
    EXPECT_EQ(lerp(u, v, 0.5f), oxCVector3d(2.5f, -1.5f, 4.5f));
    // Division multiplies by the reciprocal.
    EXPECT_EQ(u / 3.0f, u * (1.0f / 3.0f));
    oxCVector3d a = u, b = v;
    swap(a, b);
    EXPECT_EQ(a, v);
    EXPECT_EQ(b, u);
    // After the swap a holds v, so this negates v's values in place.
    a.negate();
    EXPECT_EQ(a, -v);
    // w takes part in the 4-component dot product: 1 + 2 + 3 + 4.
    EXPECT_FLOAT_EQ(oxCVector4d(1.0f, 2.0f, 3.0f, 4.0f) * oxCVector4d(1.0f, 1.0f, 1.0f, 1.0f),
                    10.0f);
}

TEST(Vector, RemainderKeepsTheSignOfTheComponent) {
    // The result follows the dividend, as with fmod: -7 leaves -1, not the 1 that a mathematical
    // modulo would give.
    EXPECT_EQ(oxCVector3d(7.0f, -7.0f, 7.5f) % 2.0f, oxCVector3d(1.0f, -1.0f, 1.5f));
}

TEST(Vector, NormalizeUsesTwoNewtonSteps) {
    oxCVector3d v(3.0f, 0.0f, 4.0f);
    v.normalize();
    EXPECT_NEAR(v.x, 0.599998f, 1e-6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_NEAR(v.z, 0.799997f, 1e-6f);
    EXPECT_NE(v.x, 0.6f); // the estimate leaves a small error, as everyone downstream sees it
    // The copying form must match the in-place form bit for bit, small error included.
    EXPECT_EQ(oxCVector3d(3.0f, 0.0f, 4.0f).normalized(), v);

    // A zero vector has no direction; each form has to return zeros and not the NaN or infinity of
    // a division by its length.
    oxCVector3d zero;
    zero.normalize();
    EXPECT_EQ(zero, oxCVector3d());
    EXPECT_EQ(oxCVector3d().normalized(), oxCVector3d());
    EXPECT_EQ(oxCVector3d().fastNormalized(), oxCVector3d());
}

TEST(Vector, NormalizeErrorBoundsOverManyMagnitudes) {
    float worst2 = 0.0f, worst1 = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        // Scales run from 2^-30 to just under 2^30, because the quality of the estimate depends on
        // the input's exponent and mantissa.
        const float s = std::ldexp(1.0f + float(i % 97) / 97.0f, i % 60 - 30);
        // The x factor is at least 1, so the vector is never zero and a length near 1 can be
        // demanded.
        const oxCVector3d v(s * float(i % 7 + 1), -s * float(i % 5), s * float(i % 11 - 5));
        worst2 = std::max(worst2, std::fabs(v.normalized().length() - 1.0f));
        worst1 = std::max(worst1, std::fabs(v.fastNormalized().length() - 1.0f));
    }
    EXPECT_LT(worst2, 6e-6f);
    EXPECT_LT(worst1, 0.0018f);
    EXPECT_GT(worst1, 1e-4f); // one step really is the cheaper, coarser one
}

TEST(Vector, FastSqrtInv) {
    // The exact value is 0.5. One refinement step leaves it about 0.17% low, just within the
    // 0.0018 relative bound used below.
    EXPECT_NEAR(oxFastSqrtInv(4.0f), 0.49915f, 1e-5f);
    for (float x : {1e-6f, 0.01f, 1.0f, 2.0f, 3.0f, 1000.0f, 1e9f}) {
        const float exact = 1.0f / std::sqrt(x);
        // The error is relative because the results range from 1000 for 1e-6 down to about 0.00003
        // for 1e9.
        EXPECT_LE(std::fabs(oxFastSqrtInv(x) - exact) / exact, 0.0018f) << x;
    }
}

TEST(Vector, ExactNormalizeFor2dAnd4d) {
    oxCVector2d v(3.0f, 4.0f);
    v.normalize();
    // The length 5 is exact, and the expected values are formed by multiplying with the
    // reciprocal, as normalize does.
    EXPECT_EQ(v, oxCVector2d(3.0f * 0.2f, 4.0f * 0.2f));
    oxCVector2d z2;
    z2.normalize();
    EXPECT_EQ(z2, oxCVector2d());
    oxCVector4d w(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(w.length(), 2.0f);
    w.normalize();
    EXPECT_EQ(w, oxCVector4d(0.5f));
    // The zero is passed explicitly because the default constructor would set w to 1 and give a
    // vector of length 1.
    oxCVector4d z4(0.0f);
    z4.normalize();
    EXPECT_EQ(z4, oxCVector4d(0.0f));
}

// A direction and the pitch and heading, in degrees, that toAngles should report for it.
struct AnglesCase {
    oxCVector3d v;
    float pitch, heading;
};

TEST(Vector, ToAngles) {
    const AnglesCase cases[] = {
        {oxCVector3d(0.0f, 0.0f, 0.0005f), 0.0f, 0.0f}, // shorter than 0.001
        {oxCVector3d(0.0f, 1.0f, 0.0f), 270.0f, 0.0f},
        {oxCVector3d(1.0f, 0.0f, 0.0f), 0.0f, 90.0f},
        {oxCVector3d(0.0f, 0.0f, 1.0f), 0.0f, 0.0f},
        {oxCVector3d(0.0f, 0.0f, -2.0f), 0.0f, 180.0f},
        {oxCVector3d(-1.0f, 0.0f, 0.0f), 0.0f, 270.0f},
        {oxCVector3d(0.0f, -1.0f, 1.0f), 45.0f, 0.0f},
    };
    for (const AnglesCase& c : cases) {
        // Starting from -1, outside the valid range, shows that both outputs are written even for
        // the vector too short to have a direction.
        float pitch = -1.0f, heading = -1.0f;
        c.v.toAngles(pitch, heading);
        EXPECT_NEAR(pitch, c.pitch, 1e-4f) << c.v;
        EXPECT_NEAR(heading, c.heading, 1e-4f) << c.v;
        // Angles are wrapped into 0 up to but not including 360, so straight up is 270 and not
        // -90.
        EXPECT_GE(pitch, 0.0f);
        EXPECT_LT(pitch, 360.0f);
        EXPECT_GE(heading, 0.0f);
        EXPECT_LT(heading, 360.0f);
    }
}

TEST(Vector, FromAnglesAndBack) {
    oxCVector3d v;
    v.fromAngles(270.0f, 0.0f);
    EXPECT_TRUE(vecNear(v, oxCVector3d(0.0f, 1.0f, 0.0f), 1e-6f));
    v.fromAngles(0.0f, 90.0f);
    EXPECT_TRUE(vecNear(v, oxCVector3d(1.0f, 0.0f, 0.0f), 1e-6f));
    v.fromAngles(30.0f, 0.0f); // positive pitch looks down
    EXPECT_LT(v.y, 0.0f);
    // The pitches stay clear of 90 to 270, where the way back is ambiguous: pitch 135 with heading
    // 0 is the same direction as pitch 45 with heading 180, and straight up or down has no heading
    // at all.
    for (float pitch : {10.0f, 45.0f, 300.0f, 350.0f})
        for (float heading : {0.5f, 90.0f, 135.0f, 200.0f, 359.0f}) {
            v.fromAngles(pitch, heading);
            float p, h;
            v.toAngles(p, h);
            EXPECT_NEAR(p, pitch, 2e-3f) << pitch << " " << heading;
            EXPECT_NEAR(h, heading, 2e-3f) << pitch << " " << heading;
        }
}

TEST(Vector, Cubic) {
    // The components are the curve's values at t = -1, 0, 1 and 2, and the cubic passes through
    // all four.
    const oxCVector4d c(2.0f, -1.0f, 3.0f, 0.5f);
    EXPECT_NEAR(c.cubic(-1.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(c.cubic(0.0f), -1.0f, 1e-5f);
    EXPECT_NEAR(c.cubic(1.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(c.cubic(2.0f), 0.5f, 1e-5f);
    for (float t : {-0.5f, 0.25f, 0.8f, 1.5f}) {
        const float h = 1e-2f;
        // A central difference is off by h² / 6 times the third derivative. That derivative is
        // -13.5 here, so the error is about 0.0002, far below the tolerance.
        const float numeric = (c.cubic(t + h) - c.cubic(t - h)) / (2.0f * h);
        EXPECT_NEAR(c.cubicDerivitive(t), numeric, 1e-2f) << t;
    }
}

TEST(Vector, ProjectY) {
    // The 9s mark the output, so a failed projection can be seen to leave it untouched.
    oxCVector3d out(9.0f, 9.0f, 9.0f);
    // A horizontal direction never reaches the plane, whatever the last argument says.
    EXPECT_FALSE(
        projectY(oxCVector3d(0.0f, 10.0f, 0.0f), oxCVector3d(1.0f, 0.0f, 0.0f), 0.0f, out, true));
    EXPECT_EQ(out, oxCVector3d(9.0f, 9.0f, 9.0f));
    EXPECT_TRUE(
        projectY(oxCVector3d(0.0f, 10.0f, 0.0f), oxCVector3d(0.0f, -1.0f, 0.0f), 0.0f, out, false));
    EXPECT_EQ(out, oxCVector3d(0.0f, 0.0f, 0.0f));
    // The successful call overwrote the marker, so it is set again before the next failing case.
    out = oxCVector3d(9.0f, 9.0f, 9.0f);
    // The plane y = 0 lies behind an upward direction. With false as the last argument such a hit
    // is refused; with true, as below, it is accepted.
    EXPECT_FALSE(
        projectY(oxCVector3d(0.0f, 10.0f, 0.0f), oxCVector3d(0.0f, 1.0f, 0.0f), 0.0f, out, false));
    EXPECT_EQ(out, oxCVector3d(9.0f, 9.0f, 9.0f));
    EXPECT_TRUE(
        projectY(oxCVector3d(0.0f, 10.0f, 0.0f), oxCVector3d(1.0f, 2.0f, 0.0f), 0.0f, out, true));
    // From height 10 with slope 2 the step is (0 - 10) / 2 = -5, which moves x by -5 as well.
    EXPECT_EQ(out, oxCVector3d(-5.0f, 0.0f, 0.0f));
}

TEST(Vector, PlanesNormalsAndBackfaces) {
    const oxCVector3d p1(0.0f, 0.0f, 1.0f), p2(0.0f, 0.0f, 0.0f), p3(1.0f, 0.0f, 0.0f);
    oxCVector3d n;
    n.normalOf3Points(p1, p2, p3);
    // The normal is (p1 - p2) ^ (p3 - p2) = (0, 0, 1) ^ (1, 0, 0), so exchanging p1 and p3 turns
    // it around.
    EXPECT_TRUE(vecNear(n, oxCVector3d(0.0f, 1.0f, 0.0f), 1e-5f));
    n.normalOf3Points(p1, p2, oxCVector3d(0.0f, 0.0f, 5.0f)); // collinear
    EXPECT_EQ(n, oxCVector3d());

    const oxCVector4d plane =
        planeFrom3Points(p1 + oxCVector3d(0.0f, 2.0f, 0.0f), p2 + oxCVector3d(0.0f, 2.0f, 0.0f),
                         p3 + oxCVector3d(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(plane.pointOnPlane(oxCVector3d(5.0f, 2.0f, -3.0f)), 0.0f, 1e-5f);
    // The plane is y = 2 with its normal up, so the value is a signed distance: 5 - 2 = 3 above
    // it, and negative for the origin below.
    EXPECT_NEAR(plane.pointOnPlane(oxCVector3d(0.0f, 5.0f, 0.0f)), 3.0f, 1e-4f);
    EXPECT_LT(plane.pointOnPlane(oxCVector3d(0.0f, 0.0f, 0.0f)), 0.0f);

    const oxCVector3d up(0.0f, 1.0f, 0.0f);
    // True when the second argument lies behind the plane through the third: the normal's dot
    // product with their difference is -5 here.
    EXPECT_TRUE(backface(up, oxCVector3d(0.0f, -5.0f, 0.0f), oxCVector3d()));
    EXPECT_FALSE(backface(up, oxCVector3d(0.0f, 5.0f, 0.0f), oxCVector3d()));
}

TEST(Vector, RandomNormalDrawsOxRandForXYZInOrder) {
    oxSRand(77);
    // The draws are separate statements because C++ doesn't fix the order in which function
    // arguments are evaluated. The factor is about 10000 / 32767, which maps 0 .. 32767 onto -5000
    // .. 5000.
    const float rx = float(oxRand()) * 0.3051851f - 5000.0f;
    const float ry = float(oxRand()) * 0.3051851f - 5000.0f;
    const float rz = float(oxRand()) * 0.3051851f - 5000.0f;
    // Seeding again replays the same three draws for randomNormal, which allows an exact
    // comparison.
    oxSRand(77);
    oxCVector3d v;
    v.randomNormal();
    EXPECT_EQ(v, oxCVector3d(rx, ry, rz).normalized());
    EXPECT_NEAR(v.length(), 1.0f, 1e-5f);
}

TEST(Vector, TextForms) {
    EXPECT_EQ(textOf(oxCVector2d(1.0f, 2.5f)), "(1,2.5)");
    EXPECT_EQ(textOf(oxCVector3d(1.0f, -2.0f, 3.0f)), "(1,-2,3)");
    EXPECT_EQ(textOf(oxCVector4d(1.0f, 2.0f, 3.0f, 4.0f)), "(1,2,3,4)");
    // Reading takes bare numbers separated by spaces, without the brackets and commas that writing
    // produces. The nine numbers are used up as 3, 4 and 2.
    std::istringstream in("1.5 -2 3 4 5 6 7 8 9");
    oxCVector3d v;
    oxCVector4d w;
    oxCVector2d u;
    in >> v >> w >> u;
    EXPECT_EQ(v, oxCVector3d(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(w, oxCVector4d(4.0f, 5.0f, 6.0f, 7.0f));
    EXPECT_EQ(u, oxCVector2d(8.0f, 9.0f));
}

TEST(Vector, Vector4dAsHomogeneousPoint) {
    const oxCVector4d h(2.0f, 4.0f, 6.0f, 2.0f);
    oxCVector3d out;
    // getReal divides by w, here 2, while getVector3d drops w and returns x, y and z unchanged.
    h.getReal(out);
    EXPECT_EQ(out, oxCVector3d(1.0f, 2.0f, 3.0f));
    h.getVector3d(out);
    EXPECT_EQ(out, oxCVector3d(2.0f, 4.0f, 6.0f));
}
