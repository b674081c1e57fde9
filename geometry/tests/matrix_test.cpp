// Matrices: construction, the node transform with pivot, inversion and box corners.
#include "geomtest.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Gives the tests below their expected pure translations. translation() writes the whole matrix,
// diagonal included; that matters because a new matrix is all zeros.
oxCMatrix4d translationOf(float x, float y, float z) {
    oxCMatrix4d m;
    m.translation(oxCVector3d(x, y, z));
    return m;
}

// The explicit identity() call is needed, since a default-constructed matrix would send every
// point to the origin.
oxCMatrix4d identity4() {
    oxCMatrix4d m;
    m.identity();
    return m;
}

} // namespace

TEST(Matrix4, DefaultIsZeroNotIdentity) {
    const oxCMatrix4d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.getElement(r, c), 0.0f);
    EXPECT_EQ(m * oxCVector3d(1.0f, 2.0f, 3.0f), oxCVector3d());
    // All sixteen elements are 2, so each row gives 2 + 2 + 2 from the point plus 2 from the
    // translation column, 8 in all. The fourth row also gives 8, and the result shows that it is
    // not divided out.
    EXPECT_EQ(oxCMatrix4d(2.0f) * oxCVector3d(1.0f, 1.0f, 1.0f), oxCVector3d(8.0f));
}

TEST(Matrix4, RowOrderAndColumnVectors) {
    // Sixteen different values in reading order, so that a swapped row and column index shows up
    // in any lookup.
    const oxCMatrix4d m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.getElement(0, 3), 4.0f);
    EXPECT_EQ(m.getElement(3, 0), 13.0f);
    EXPECT_EQ(m, oxCMatrix4d(oxCVector4d(1, 2, 3, 4), oxCVector4d(5, 6, 7, 8),
                             oxCVector4d(9, 10, 11, 12), oxCVector4d(13, 14, 15, 16)));
    EXPECT_EQ(m.transpose().getElement(0, 3), 13.0f);
    // Column 0 plus the translation column: 1 + 4, 5 + 8 and 9 + 12. The fourth row's 13 + 16 = 29
    // is dropped here but kept by transform34 below.
    EXPECT_EQ(m * oxCVector3d(1.0f, 0.0f, 0.0f), oxCVector3d(5.0f, 13.0f, 21.0f));
    EXPECT_EQ(m * oxCVector4d(0.0f, 0.0f, 0.0f, 1.0f), oxCVector4d(4.0f, 8.0f, 12.0f, 16.0f));
    oxCVector4d out;
    m.transform34(oxCVector3d(1.0f, 0.0f, 0.0f), out);
    EXPECT_EQ(out, oxCVector4d(5.0f, 13.0f, 21.0f, 29.0f));
    // Product: (A * B)(r, c) = sum A(r, k) B(k, c); translations compose.
    EXPECT_EQ(translationOf(1, 2, 3) * translationOf(10, 20, 30), translationOf(11, 22, 33));
    EXPECT_EQ((m * identity4()), m);
    EXPECT_EQ((m + m), m * 2.0f);
    EXPECT_EQ((m - m), oxCMatrix4d());
    EXPECT_EQ(-m, m * -1.0f);
    EXPECT_EQ(m / 2.0f, 0.5f * m);
}

TEST(Matrix4, AxisRotations) {
    oxCMatrix4d m;
    // The three quarter turns follow the cycle x to y, z to x and y to z. A rotation with the
    // wrong sign would land on the negative axis.
    m.rotationZ(90.0f);
    EXPECT_TRUE(vecNear(m * oxCVector3d(1.0f, 0.0f, 0.0f), oxCVector3d(0.0f, 1.0f, 0.0f), 1e-6f));
    m.rotationY(90.0f);
    EXPECT_TRUE(vecNear(m * oxCVector3d(0.0f, 0.0f, 1.0f), oxCVector3d(1.0f, 0.0f, 0.0f), 1e-6f));
    m.rotationX(90.0f);
    EXPECT_TRUE(vecNear(m * oxCVector3d(0.0f, 1.0f, 0.0f), oxCVector3d(0.0f, 0.0f, 1.0f), 1e-6f));

    oxCMatrix4d byAxis, byZ;
    byAxis.rotation(oxCVector3d(0.0f, 0.0f, 2.0f), 90.0f); // the axis is normalised first
    byZ.rotationZ(90.0f);
    EXPECT_TRUE(matNear(byAxis, byZ, 1e-5f));
    oxCMatrix4d zeroAxis;
    // With a zero axis the terms built from the axis vanish and only cos 60 = 0.5 stays on the
    // diagonal. The result is a uniform scale by the cosine, neither a rotation nor the identity.
    zeroAxis.rotation(oxCVector3d(), 60.0f);
    const float c = zeroAxis.getElement(0, 0);
    EXPECT_NEAR(c, 0.5f, 1e-6f);
    EXPECT_EQ(zeroAxis, oxCMatrix4d(c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, 0, 0, 0, 1));
}

// One call of combined() and a point to send through it; angles are degrees about x, y and z.
struct CombinedCase {
    oxCVector3d scale, angles, pivot, translation;
    oxCVector3d point, expected;
};

TEST(Matrix4, CombinedTurnsAboutThePivot) {
    const oxCVector3d one(1.0f, 1.0f, 1.0f), zero;
    // The third case traced: (2, 0, 0) less the pivot is (1, 0, 0), the quarter turn about y makes
    // it (0, 0, -1), and adding the pivot back gives (1, 0, -1). In the scale case (1, 0, 0)
    // doubles to (2, 0, 0) first, so taking the pivot off and putting it back changes nothing.
    const CombinedCase cases[] = {
        // No rotation: a pure translation whatever the pivot.
        {one, zero, oxCVector3d(5, 6, 7), oxCVector3d(1, 2, 3), oxCVector3d(1, 1, 1),
         oxCVector3d(2, 3, 4)},
        {one, oxCVector3d(0, 90, 0), oxCVector3d(1, 0, 0), zero, oxCVector3d(1, 0, 0),
         oxCVector3d(1, 0, 0)},
        {one, oxCVector3d(0, 90, 0), oxCVector3d(1, 0, 0), zero, oxCVector3d(2, 0, 0),
         oxCVector3d(1, 0, -1)},
        // The scale applies before the pivot is taken off: the pivot itself is not scaled.
        {oxCVector3d(2, 2, 2), zero, oxCVector3d(1, 0, 0), zero, oxCVector3d(1, 0, 0),
         oxCVector3d(2, 0, 0)},
        // z first, then x, then y: (1, 0, 0) -z90-> (0, 1, 0) -x90-> (0, 0, 1) -y90-> (1, 0, 0)
        {one, oxCVector3d(90, 90, 90), zero, zero, oxCVector3d(1, 0, 0), oxCVector3d(1, 0, 0)},
        {one, oxCVector3d(90, 0, 90), zero, oxCVector3d(0, 0, 1), oxCVector3d(1, 0, 0),
         oxCVector3d(0, 0, 2)},
    };
    for (const CombinedCase& c : cases) {
        oxCMatrix4d m;
        m.combined(c.scale, c.angles, c.pivot, c.translation);
        EXPECT_TRUE(vecNear(m * c.point, c.expected, 2e-6f)) << c.angles << " " << c.point;
        // The bottom row has to stay 0, 0, 0, 1 for the transform to remain affine; its first and
        // last elements are checked.
        EXPECT_EQ(m.getElement(3, 3), 1.0f);
        EXPECT_EQ(m.getElement(3, 0), 0.0f);
    }
    oxCMatrix4d m;
    m.combined(one, zero, oxCVector3d(5, 6, 7), oxCVector3d(1, 2, 3));
    // With no rotation the pivot cancels out, and these small whole numbers leave no rounding
    // behind, so no tolerance is used.
    EXPECT_EQ(m, translationOf(1, 2, 3));
}

TEST(Matrix4, CombinedEqualsItsCompositionOfAxisRotations) {
    const oxCVector3d scale(1.5f, 0.5f, 2.0f), angles(20.0f, -35.0f, 70.0f);
    const oxCVector3d pivot(1.0f, -2.0f, 0.5f), translation(4.0f, 5.0f, 6.0f);
    oxCMatrix4d m, rx, ry, rz, s, toPivot, fromPivot, t;
    m.combined(scale, angles, pivot, translation);
    rx.rotationX(angles.x);
    ry.rotationY(angles.y);
    rz.rotationZ(angles.z);
    s.scaling(scale);
    toPivot.translation(-pivot);
    fromPivot.translation(pivot);
    t.translation(translation);
    // With column vectors the rightmost factor acts first: scale, move the pivot to the origin,
    // turn about z, x and y, move back, then translate. Any other order gives a different matrix
    // for these unequal scales and angles.
    EXPECT_TRUE(matNear(m, t * fromPivot * ry * rx * rz * toPivot * s, 1e-5f));
}

TEST(Matrix4, InverseByGaussJordan) {
    EXPECT_EQ(translationOf(1, 2, 3).inverse(), translationOf(-1, -2, -3));
    // Swapping rows: a permutation inverts to its transpose exactly.
    const oxCMatrix4d perm(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    // Element (0, 0) is zero here, so the elimination cannot start without exchanging rows.
    EXPECT_EQ(perm.inverse(), perm.transpose());
    oxCMatrix4d m;
    m.combined(oxCVector3d(2.0f, 0.5f, 1.0f), oxCVector3d(10, 20, 30), oxCVector3d(1, 2, 3),
               oxCVector3d(-4, 5, 6));
    // Both products are checked, as matrix multiplication does not commute.
    EXPECT_TRUE(matNear(m * m.inverse(), identity4(), 1e-5f));
    EXPECT_TRUE(matNear(m.inverse() * m, identity4(), 1e-5f));
    const oxCMatrix4d before = m;
    (void)m.inverse();
    // inverse() returns a new matrix, so its working steps must not touch the source.
    EXPECT_EQ(m, before);
}

TEST(Matrix4, SingularInverseGivesAResultWithoutFailing) {
    // A zero pivot is passed over: the zero matrix leaves the identity untouched...
    EXPECT_EQ(oxCMatrix4d().inverse(), identity4());
    // ...and a zero first column leaves that column of the identity as it was.
    const oxCMatrix4d m(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The other three columns already hold their unit pivots, so elimination has nothing to change
    // in the result.
    EXPECT_EQ(m.inverse(), identity4());
    // Rank 3 with the entries off the diagonal. No particular values are promised for such an
    // input, only that no division by a zero pivot spreads infinities or NaNs.
    const oxCMatrix4d n(0, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    const oxCMatrix4d inv = n.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(inv.getElement(r, c)));
}

TEST(Matrix4, TranslationSettersAndSimpleTransforms) {
    oxCMatrix4d m;
    m.rotationZ(30.0f);
    oxCMatrix4d r = m;
    // setTranslation() replaces the last column's x, y and z and keeps the rotation, while
    // translation() further down overwrites the rotation as well.
    m.setTranslation(oxCVector3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m.getTranslation(), oxCVector3d(1.0f, 2.0f, 3.0f));
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.getElement(row, c), r.getElement(row, c));
    m.translation(oxCVector3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m, translationOf(1, 2, 3));

    m.scaling(oxCVector3d(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(m, oxCMatrix4d(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
    // The bottom row becomes 0, 0, 1/4, 0, so a point leaves with w = z / 4 and dividing by w
    // scales it by 4 / z.
    m.perspective(4.0f);
    EXPECT_EQ(m, oxCMatrix4d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.25f, 0));

    // The named axis drives the shear and the two factors go to the other axes in x, y, z order.
    // Here y gains 2x and z gains 3x, so both factors sit in column 0; the Y and Z forms fill
    // columns 1 and 2.
    m.shearing(OX_AXIS_X, 2.0f, 3.0f);
    EXPECT_EQ(m, oxCMatrix4d(1, 0, 0, 0, 2, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1));
    m.shearing(OX_AXIS_Y, 2.0f, 3.0f);
    EXPECT_EQ(m, oxCMatrix4d(1, 2, 0, 0, 0, 1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1));
    m.shearing(OX_AXIS_Z, 2.0f, 3.0f);
    EXPECT_EQ(m, oxCMatrix4d(1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // A value that matches none of the three axes adds no shear and still overwrites the old
    // contents with the identity.
    m.shearing(oxAxis(7), 2.0f, 3.0f);
    EXPECT_EQ(m, identity4());

    // Transposed, the translation lands in elements 12 to 14, the column-major layout that OpenGL
    // uses. A copy in row order would put the 1 in out[3] instead.
    float out[16];
    translationOf(1, 2, 3).copyTransposed(out);
    EXPECT_EQ(out[12], 1.0f);
    EXPECT_EQ(out[13], 2.0f);
    EXPECT_EQ(out[14], 3.0f);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[15], 1.0f);
}

TEST(Matrix4, TransformBoxCornersInOrderAndBitForBit) {
    oxCMatrix4d m;
    m.combined(oxCVector3d(1.5f, 0.7f, 2.0f), oxCVector3d(13, -47, 101), oxCVector3d(0.3f, 1, 2),
               oxCVector3d(-7, 8, 9));
    const oxCVector3d lo(-1.0f, -2.0f, -3.0f), hi(4.0f, 5.0f, 6.0f);
    // The order callers get from transformBox: corners 0 to 3 go round the face at the lower y, 4
    // to 7 repeat the same x and z at the upper y. All six bounds differ, so two exchanged corners
    // cannot pass unnoticed.
    const oxCVector3d corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z},
                                    {lo.x, lo.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                                    {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    oxCVector3d out[8];
    oxCVector4d out4[8];
    m.transformBox(lo, hi, out);
    m.transformBox34(lo, hi, out4);
    for (int i = 0; i < 8; ++i) {
        oxCVector3d p;
        m.transform(corners[i], p);
        EXPECT_EQ(out[i], p) << i;
        oxCVector4d p4;
        m.transform34(corners[i], p4);
        EXPECT_EQ(out4[i], p4) << i;
    }
}

// Each corner has the bits of the point transform for every kind of number: a lane or a sum
// out of order changes some of them. Nothing after the last corner is written.
TEST(Matrix4, TransformBoxCornersKeepThePointTransformsBits) {
    const float inf = INFINITY, nan = NAN;
    const struct {
        const char* name;
        oxCMatrix4d m;
    } matrices[] = {
        {"identity", identity4()},
        {"turned, scaled and moved",
         oxCMatrix4d(0.8660254f, 0.1f, 0.5f, 3.0f, -0.25f, 1.5f, 0.3f, -2.0f, -0.5f, 0.2f,
                     0.8660254f, 7.0f, 0.01f, 0.02f, 0.03f, 1.0f)},
        {"scales with -0",
         oxCMatrix4d(-0.0f, 0, 0, -0.0f, 0, 2, -0.0f, 0, 0, 0, -3, -0.0f, 0, 0, -0.0f, 1)},
        {"rows that differ in every lane", oxCMatrix4d(1e-3f, 7, -11, 13, 1e7f, -1e-7f, 3, 0.1f, -5,
                                                       0.3f, 1e20f, -1e20f, 2, -4, 8, -16)},
        {"infinities", oxCMatrix4d(inf, 0, 0, 1, 0, -inf, 0, 0, 0, 0, 1, inf, 0, 0, inf, 1)},
        {"a NaN", oxCMatrix4d(1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0, nan, 0, 0, 1)},
    };
    const oxCBox3d empty;
    const oxCBox3d boxes[] = {oxCBox3d(-1.0f, -2.0f, -3.0f, 4.0f, 5.0f, 6.0f),
                              oxCBox3d(-0.0f, 0.0f, -0.0f, 0.0f, 0.0f, 1e30f),
                              oxCBox3d(0.1f, 0.2f, 0.3f, 0.7f, 1.1f, 1.3f),
                              oxCBox3d(-inf, -1.0f, 2.0f, inf, 1.0f, 3.0f),
                              oxCBox3d(-1.0f, nan, -1.0f, 1.0f, 1.0f, 1.0f),
                              empty};
    // Which of two NaNs a sum keeps follows the order the compiler gives its operands, in the
    // point transform too: any NaN stands for all.
    const auto bits = [](const float* f, int n) {
        // Comparing bit patterns separates -0 from 0, which == treats as equal, and lets a NaN
        // match a NaN, which == never does.
        std::vector<uint32_t> out(n);
        for (int i = 0; i < n; ++i)
            out[i] = std::isnan(f[i]) ? 0x7FC00000u : std::bit_cast<uint32_t>(f[i]);
        return out;
    };
    for (const auto& c : matrices)
        for (const oxCBox3d& box : boxes) {
            SCOPED_TRACE(testing::Message() << c.name << ", box " << box);
            const oxCVector3d lo = box.getMin(), hi = box.getMax();
            // The float behind the array catches a write past the eighth corner, such as a store
            // of four floats where a point has three. The second struct does the same for the
            // four-component form.
            struct {
                oxCVector3d out[8];
                float after = 42.0f;
            } three;
            struct {
                oxCVector4d out[8];
                float after = 42.0f;
            } four;
            c.m.transformBox(lo, hi, three.out);
            c.m.transformBox34(lo, hi, four.out);
            EXPECT_EQ(three.after, 42.0f);
            EXPECT_EQ(four.after, 42.0f);
            for (int i = 0; i < 8; ++i) {
                // Rebuilds corner i from its index in the order of the table in the test above: 1
                // is (hi, lo, lo), 6 is hi on all axes and 7 is (lo, hi, hi).
                const oxCVector3d corner(i == 1 || i == 2 || i == 5 || i == 6 ? hi.x : lo.x,
                                         i >= 4 ? hi.y : lo.y,
                                         i == 2 || i == 3 || i == 6 || i == 7 ? hi.z : lo.z);
                oxCVector3d p;
                c.m.transform(corner, p);
                // Reads three floats from the address of x, which relies on x, y and z lying next
                // to each other in that order.
                EXPECT_EQ(bits(&three.out[i].x, 3), bits(&p.x, 3)) << i;
                oxCVector4d p4;
                c.m.transform34(corner, p4);
                EXPECT_EQ(bits(&four.out[i].x, 4), bits(&p4.x, 4)) << i;
            }
        }
}

TEST(Matrix4, TextForms) {
    std::ostringstream os;
    os << translationOf(1, 2, 3);
    // Elements are joined by commas and each row ends in a newline, the last one included;
    // matNear's message relies on that for its line breaks.
    EXPECT_EQ(os.str(), "1,0,0,1\n0,1,0,2\n0,0,1,3\n0,0,0,1\n");
    std::istringstream is("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    oxCMatrix4d m;
    is >> m;
    EXPECT_EQ(m, oxCMatrix4d(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    oxCMatrix4d a = m, b = translationOf(1, 2, 3);
    swap(a, b);
    EXPECT_EQ(a, translationOf(1, 2, 3));
    EXPECT_EQ(b, m);
}

TEST(Matrix3, TwoDimensionalTransforms) {
    oxCMatrix3d r;
    // Turns about the point (1, 1), which therefore stays put. (2, 1) lies at offset (1, 0) from
    // it, which becomes (0, 1), giving (1, 2).
    r.rotation(oxCVector2d(1.0f, 1.0f), 90.0f);
    const oxCVector2d fixed = r * oxCVector2d(1.0f, 1.0f);
    EXPECT_NEAR(fixed.x, 1.0f, 1e-6f);
    EXPECT_NEAR(fixed.y, 1.0f, 1e-6f);
    const oxCVector2d turned = r * oxCVector2d(2.0f, 1.0f);
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 2.0f, 1e-6f);

    oxCMatrix3d t;
    t.translation(oxCVector2d(3.0f, -4.0f));
    EXPECT_EQ(t * oxCVector2d(1.0f, 1.0f), oxCVector2d(4.0f, -3.0f));
    // The third component multiplies the translation column: 0 cancels it, whereas a 2-D vector is
    // treated as a point with 1 there.
    EXPECT_EQ(t * oxCVector3d(1.0f, 1.0f, 0.0f), oxCVector3d(1.0f, 1.0f, 0.0f)); // a direction
    oxCMatrix3d s;
    s.scaling(oxCVector2d(2.0f, 3.0f));
    EXPECT_EQ(s, oxCMatrix3d(2, 0, 0, 0, 3, 0, 0, 0, 1));
    EXPECT_EQ(t.inverse() * oxCVector2d(4.0f, -3.0f), oxCVector2d(1.0f, 1.0f));
    EXPECT_EQ(oxCMatrix3d().getElement(1, 1), 0.0f);
}

TEST(Matrix3, AlgebraAndInverse) {
    // The three vectors are rows, so element (1, 2) is the last entry of (0, 3, 1).
    const oxCMatrix3d m(oxCVector3d(2, 1, 0), oxCVector3d(0, 3, 1), oxCVector3d(1, 0, 4));
    EXPECT_EQ(m.getElement(1, 2), 1.0f);
    EXPECT_EQ(m.transpose().getElement(2, 1), 1.0f);
    oxCMatrix3d id;
    id.identity();
    EXPECT_EQ(m * id, m);
    const oxCMatrix3d p = m * m.inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.getElement(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
    // As in the 4x4 case, a zero matrix has no usable pivot and the identity comes back.
    EXPECT_EQ(oxCMatrix3d().inverse(), id);
    EXPECT_EQ(m + m, 2.0f * m);
    EXPECT_EQ(m - m, oxCMatrix3d());
    EXPECT_EQ(-m, m * -1.0f);
    EXPECT_EQ(m / 2.0f, m * 0.5f);
    EXPECT_EQ(m * oxCVector3d(1, 1, 1), oxCVector3d(3, 4, 5));
    std::ostringstream os;
    os << m;
    EXPECT_EQ(os.str(), "2,1,0\n0,3,1\n1,0,4\n");
    std::istringstream is("1 2 3 4 5 6 7 8 9");
    oxCMatrix3d n;
    is >> n;
    EXPECT_EQ(n, oxCMatrix3d(1, 2, 3, 4, 5, 6, 7, 8, 9));
}
