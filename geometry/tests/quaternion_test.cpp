// Quaternions: products, conjugates, exp and log, interpolation and matrix conversion.
#include "geomtest.h"

#include <cmath>

namespace {

// Runs oxCQuaternion through values that can be worked out by hand, with components in the order
// x, y, z, w and w as the scalar part. Whole-number products are compared exactly, while results
// that pass through sines, roots or divisions go through quatNear, vecNear or matNear with a
// tolerance. Since q and -q stand for the same rotation, the slerp and matrix tests have to settle
// which sign they accept.
const float kHalfPi = 1.5707964f;

oxCQuaternion unitQuaternion(float x, float y, float z, float w) {
    // The four-number constructor keeps the components as given, so the scaling to length 1 has to
    // be done here.
    oxCQuaternion q(x, y, z, w);
    q.normalize();
    return q;
}

} // namespace

TEST(Quaternion, RotateTakesRadians) {
    const oxCQuaternion q(oxCVector3d(0.0f, 0.0f, 1.0f), kHalfPi);
    // Half the angle goes into the components: sin(pi/4) and cos(pi/4) are both 0.7071068.
    EXPECT_TRUE(quatNear(q, oxCQuaternion(0.0f, 0.0f, 0.7071068f, 0.7071068f), 1e-7f));
    EXPECT_TRUE(vecNear(q.getMatrix() * oxCVector3d(1.0f, 0.0f, 0.0f),
                        oxCVector3d(0.0f, 1.0f, 0.0f), 1e-6f));
    oxCQuaternion unnormalised;
    unnormalised.rotate(oxCVector3d(0.0f, 0.0f, 2.0f), kHalfPi); // the axis is used as given
    // An axis of length 2 doubles the vector part to about 1.414, so a caller who wants a pure
    // rotation must pass a unit axis.
    EXPECT_NEAR(unnormalised.z, 2.0f * 0.7071068f, 1e-6f);
}

TEST(Quaternion, ProductsAndConjugate) {
    const oxCQuaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, k * -1.0f);
    EXPECT_EQ(i * i, oxCQuaternion(0, 0, 0, -1));
    // Unary minus is the conjugate: w keeps its sign. Multiplying by -1.0f is what flips all four
    // components.
    EXPECT_EQ(-oxCQuaternion(1, 2, 3, 4), oxCQuaternion(-1, -2, -3, 4));
    EXPECT_EQ(+oxCQuaternion(1, 2, 3, 4), oxCQuaternion(1, 2, 3, 4));
    EXPECT_EQ(oxCQuaternion(1, 2, 3, 4) + oxCQuaternion(1, 1, 1, 1), oxCQuaternion(2, 3, 4, 5));
    EXPECT_EQ(oxCQuaternion(1, 2, 3, 4) - oxCQuaternion(1, 1, 1, 1), oxCQuaternion(0, 1, 2, 3));
    oxCQuaternion q(1, 2, 3, 4);
    q += oxCQuaternion(1, 1, 1, 1);
    q -= oxCQuaternion(0, 0, 0, 1);
    q *= 2.0f;
    // From (1, 2, 3, 4): the sum is (2, 3, 4, 5), the difference (2, 3, 4, 4), and doubling gives
    // this.
    EXPECT_EQ(q, oxCQuaternion(4, 6, 8, 8));
    q = i;
    // The right-hand operand multiplies from the right: i * j is k, while the other order would
    // give -k.
    q *= j;
    EXPECT_EQ(q, k);
    EXPECT_EQ(q[2], 1.0f);
    const float* p = q;
    EXPECT_EQ(p[3], 0.0f);
    q.identity();
    EXPECT_EQ(q, oxCQuaternion(0, 0, 0, 1));
}

TEST(Quaternion, ZeroQuaternionsAreAbsorbed) {
    oxCQuaternion q(0, 0, 0, 0);
    // A zero quaternion reports length 1, not 0, so dividing by the result is harmless.
    EXPECT_EQ(q.mod(), 1.0f);
    q.inverse();
    EXPECT_EQ(q, oxCQuaternion(0, 0, 0, 0));
    q.normalize();
    // Dividing by the reported length of 1 would leave zeros, so normalize has to treat this input
    // separately to reach the identity.
    EXPECT_EQ(q, oxCQuaternion(0, 0, 0, 1));
    oxCMatrix4d id;
    id.identity();
    EXPECT_EQ(oxCQuaternion(0, 0, 0, 0).getMatrix(), id);
}

TEST(Quaternion, LengthInverseNegateAndDots) {
    oxCQuaternion q(1, 2, 2, 4); // length 5
    EXPECT_FLOAT_EQ(q.mod(), 5.0f);
    oxCQuaternion inv = q;
    inv.inverse();
    // The inverse is the conjugate over the squared length, here (-1, -2, -2, 4) / 25. Dividing by
    // the length alone would leave a product of 5 in w.
    EXPECT_TRUE(quatNear(q * inv, oxCQuaternion(0, 0, 0, 1), 1e-6f));
    oxCQuaternion neg = q;
    neg.negate();
    // negate conjugates and also scales to unit length: (-1, -2, -2, 4) / 5.
    EXPECT_TRUE(quatNear(neg, oxCQuaternion(-0.2f, -0.4f, -0.4f, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(q.dotUnit(q), 25.0f);
    // dotUnit is the plain sum, 1 + 4 + 4 + 16 = 25, whereas dotProduct divides by both lengths:
    // 75 / (5 * 15) = 1.
    EXPECT_FLOAT_EQ(q.dotProduct(q * 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(q.dotProduct(q * -1.0f), -1.0f);
}

TEST(Quaternion, ExpOfLogGivesTheUnitQuaternionBack) {
    const oxCQuaternion cases[] = {
        unitQuaternion(0.1f, 0.2f, 0.3f, 0.9f), unitQuaternion(-0.5f, 0.5f, 0.1f, -0.6f),
        oxCQuaternion(0, 0, 0, 1),
        // w exactly 0: a half-turn. theta is atan2(|v|, 0) = pi / 2, so the turn survives.
        oxCQuaternion(1, 0, 0, 0), unitQuaternion(0.6f, 0.0f, 0.8f, 0.0f),
        unitQuaternion(0.0f, -3.0f, 4.0f, 0.0f)};
    for (const oxCQuaternion& q : cases) {
        oxCQuaternion l = q;
        l.log();
        EXPECT_EQ(l.w, 0.0f);
        l.exp();
        // The comparison is against q itself, not q or -q. The case with negative w therefore
        // needs an angle above pi/2 from log, so that the cosine in exp comes out negative again.
        EXPECT_TRUE(quatNear(l, q, 2e-6f));
    }
    oxCQuaternion halfTurn(0, 0, 1, 0);
    halfTurn.log();
    EXPECT_TRUE(quatNear(halfTurn, oxCQuaternion(0, 0, kHalfPi, 0), 1e-6f));
    oxCQuaternion e(0, 0, 0, 123.0f);
    e.exp();
    // With no vector part there is no axis to divide by, and the incoming w of 123 must not reach
    // the result.
    EXPECT_EQ(e, oxCQuaternion(0, 0, 0, 1));
}

TEST(Quaternion, LnDifIsTheLogOfTheRelativeRotation) {
    const oxCQuaternion a(oxCVector3d(0, 1, 0), 0.3f), b(oxCVector3d(0, 1, 0), 1.0f);
    oxCQuaternion d = a;
    // The object supplies the starting rotation and receives the result. The turn from 0.3 to 1.0
    // is 0.7, and the logarithm holds half of it, 0.35; swapping the two would give -0.35.
    d.lnDif(b);
    EXPECT_TRUE(quatNear(d, oxCQuaternion(0, 0.35f, 0, 0), 1e-6f));
}

TEST(Quaternion, SlerpEndsAndShortestWay) {
    const oxCQuaternion q1(oxCVector3d(0, 0, 1), 0.4f), q2(oxCVector3d(1, 0, 0), 1.2f);
    oxCQuaternion r;
    for (float t : {0.0f, 0.3f, 1.0f}) {
        // Equal ends span a zero arc, where weights divided by its sine would be 0 / 0, yet the
        // result must be exact.
        r.slerp(q1, q1, t);
        EXPECT_EQ(r, q1) << t;
    }
    r.slerp(q1, q2, 0.0f, 0);
    EXPECT_TRUE(quatNear(r, q1, 1e-6f));
    r.slerp(q1, q2, 1.0f, 0);
    EXPECT_TRUE(quatNear(r, q2, 1e-6f));
    r.slerp(q1, q2 * -1.0f, 1.0f, 0); // the other sign of the same rotation
    EXPECT_TRUE(quatNear(r, q2, 1e-6f));
    // Without the fourth argument the shorter arc is taken as well: the result is q2, not the
    // negated end that was passed in.
    r.slerp(q1, q2 * -1.0f, 1.0f);
    EXPECT_TRUE(quatNear(r, q2, 1e-6f));

    // Halfway between two turns about one axis is the half-sum turn.
    const oxCQuaternion a(oxCVector3d(0, 1, 0), 0.2f), b(oxCVector3d(0, 1, 0), 1.0f);
    r.slerp(a, b, 0.5f);
    EXPECT_TRUE(quatNear(r, oxCQuaternion(oxCVector3d(0, 1, 0), 0.6f), 1e-6f));
    r.slerp(a, b, 0.5f, 0);
    EXPECT_TRUE(quatNear(r, oxCQuaternion(oxCVector3d(0, 1, 0), 0.6f), 1e-6f));
    // One extra spin adds a half-turn of the 4-D arc: a full turn of the rotation.
    r.slerp(a, b, 0.5f, 1);
    EXPECT_NEAR(r.mod(), 1.0f, 1e-5f);
    // The extra spin adds pi to the whole 4-D arc, so halfway adds pi/2, which is pi of actual
    // rotation on top of the 0.6.
    EXPECT_TRUE(quatNear(r, oxCQuaternion(oxCVector3d(0, 1, 0), 0.6f + 3.1415927f), 1e-5f));
}

TEST(Quaternion, SquadPassesThroughItsKeys) {
    const oxCQuaternion q1(oxCVector3d(0, 0, 1), 0.4f), q4(oxCVector3d(1, 0, 0), 1.2f);
    const oxCQuaternion c2(oxCVector3d(0, 1, 0), 0.5f), c3(oxCVector3d(0, 1, 0), 0.9f);
    oxCQuaternion r;
    // The keys are the first and fourth arguments; c2 and c3 bend the path between them and must
    // have no influence at t = 0 or 1.
    r.squad(q1, c2, c3, q4, 0.0f);
    EXPECT_TRUE(quatNear(r, q1, 1e-6f));
    r.squad(q1, c2, c3, q4, 1.0f);
    EXPECT_TRUE(quatNear(r, q4, 1e-6f));
}

TEST(Quaternion, MatrixConversionBothWays) {
    const oxCQuaternion q = unitQuaternion(0.2f, -0.3f, 0.1f, 0.9f);
    const oxCQuaternion back(q.getMatrix());
    EXPECT_TRUE(quatNear(back, q, 1e-6f));
    EXPECT_EQ(q.getInvMatrix(), q.getMatrix().transpose());

    // A matrix with rotation and translation: only the rotation part is read.
    oxCMatrix4d m = q.getMatrix();
    m.setTranslation(oxCVector3d(5, 6, 7));
    EXPECT_TRUE(quatNear(oxCQuaternion(m), q, 1e-6f));

    // getMatrix agrees with the axis-angle matrix (which takes degrees).
    oxCMatrix4d rot;
    rot.rotation(oxCVector3d(1, 2, 3), 50.0f);
    // The constructor takes the axis at its given length, so it is normalised first; rotation
    // accepts (1, 2, 3) as it is.
    const oxCQuaternion fromAxis(oxCVector3d(1, 2, 3).normalized(), oxDegToRad(50.0f));
    EXPECT_TRUE(matNear(fromAxis.getMatrix(), rot, 1e-6f));

    // Traces of zero or below: half-turns and near half-turns lead with x, y or z.
    const oxCQuaternion nonPositiveTrace[] = {oxCQuaternion(1, 0, 0, 0),
                                              oxCQuaternion(0, 1, 0, 0),
                                              oxCQuaternion(0, 0, 1, 0),
                                              unitQuaternion(0.7f, 0.7f, 0.1f, 0.05f),
                                              unitQuaternion(-0.2f, 0.3f, -0.9f, 0.1f),
                                              unitQuaternion(0.5f, 0.5f, 0.5f, -0.5f)};
    // The trace of the rotation part is 4w² - 1 for a unit quaternion: -1 for the half-turns and 0
    // for the last case, where w is -0.5. Recovering w first would divide by zero or a small
    // number for the half-turns and near half-turns.
    for (const oxCQuaternion& p : nonPositiveTrace) {
        const oxCMatrix4d pm = p.getMatrix();
        const oxCQuaternion r(pm);
        // Matrices are compared because q and -q produce the same one, and the conversion may
        // return either.
        EXPECT_TRUE(matNear(r.getMatrix(), pm, 2e-6f));
        EXPECT_NEAR(std::fabs(r.dotUnit(p)), 1.0f, 1e-6f); // q or -q
    }
}
