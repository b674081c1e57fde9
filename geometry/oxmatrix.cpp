// Matrix algebra, the transforms a scene node is built from, and the box-corner transforms
// of view culling.
#include "oxmatrix.h"

#include "oxtrig.h"
#include "oxturn.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <bit>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

using oxDetail::sinCos;

// Gauss-Jordan on [a | I] with partial pivoting. The 4x4 form scales a pivot row by the
// reciprocal, the 3x3 form divides: the two differ in the last bit, and callers have always
// seen those exact results. A zero pivot is passed over, so a singular input gives some
// matrix rather than a failure.
template <int N> void gaussJordan(const float* src, float* inv, bool byReciprocal) {
    // The elimination works on a copy of src. inv starts as the identity and receives every row
    // operation that a does, so once a has been reduced to the identity, inv holds the inverse.
    float a[N * N];
    for (int i = 0; i < N * N; ++i) {
        a[i] = src[i];
        inv[i] = (i / N == i % N) ? 1.0f : 0.0f;
    }
    auto swapRows = [](float* m, int r1, int r2) {
        for (int c = 0; c < N; ++c) {
            const float t = m[r1 * N + c];
            m[r1 * N + c] = m[r2 * N + c];
            m[r2 * N + c] = t;
        }
    };
    for (int i = 0; i < N; ++i) {
        // The last column has no rows below to choose from.
        if (i < N - 1) {
            int best = i;
            // The largest magnitude makes the best pivot, as dividing by a small one magnifies
            // rounding errors. A column of 1, -4, 2 picks the row of -4.
            float bestAbs = std::fabs(a[i * N + i]);
            for (int r = i + 1; r < N; ++r) {
                const float v = std::fabs(a[r * N + i]);
                if (v > bestAbs) { // ties keep the upper row
                    best = r;
                    bestAbs = v;
                }
            }
            // Both halves must swap together, or inv would no longer match the operations done on
            // a.
            if (best != i) {
                swapRows(a, i, best);
                swapRows(inv, i, best);
            }
        }
        // Kept in a local, since the scaling loops overwrite this element when c reaches i.
        const float pivot = a[i * N + i];
        if (pivot != 0.0f) {
            if (byReciprocal) {
                const float r = 1.0f / pivot;
                for (int c = 0; c < N; ++c) {
                    a[i * N + c] *= r;
                    inv[i * N + c] *= r;
                }
            } else {
                for (int c = 0; c < N; ++c) {
                    a[i * N + c] /= pivot;
                    inv[i * N + c] /= pivot;
                }
            }
        }
        // Clears the column above the pivot as well as below it, so no back substitution is needed
        // afterwards.
        for (int r = 0; r < N; ++r) {
            // Read before the inner loop, which changes this element when c reaches i.
            const float f = a[r * N + i];
            if (r == i || f == 0.0f)
                continue;
            for (int c = 0; c < N; ++c) {
                a[r * N + c] -= f * a[i * N + c];
                inv[r * N + c] -= f * inv[i * N + c];
            }
        }
    }
}

// One line per row with commas between the elements: the first row of a 3x3 identity prints as
// 1,0,0.
template <int N> void writeRows(std::ostream& os, const float* m) {
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            if (c)
                os << ',';
            os << m[r * N + c];
        }
        os << std::endl;
    }
}

// The node transform from the sines and cosines of its three angles.
inline void combinedOf(float* e, const oxCVector3d& scale, const float s[3], const float c[3],
                       const oxCVector3d& pivot, const oxCVector3d& translation) {
    // Index 0, 1, 2 stands for the angle about x, y, z.
    const float sx = s[0], cx = c[0];
    const float sy = s[1], cy = c[1];
    const float sz = s[2], cz = c[2];

    // The product Ry Rx Rz written out, so a point turns about z first, then x, then y. With y =
    // 90 degrees and the others 0, r02 = 1 and r20 = -1: the z axis swings onto x.
    const float r00 = cy * cz + sy * sx * sz;
    const float r01 = sy * sx * cz - cy * sz;
    const float r02 = sy * cx;
    const float r10 = cx * sz;
    const float r11 = cx * cz;
    const float r12 = -sx;
    const float r20 = cy * sx * sz - sy * cz;
    const float r21 = cy * sx * cz + sy * sz;
    const float r22 = cy * cx;

    // Scale multiplies the columns, so it acts before the rotation, along the node's own axes.
    e[0] = r00 * scale.x;
    e[1] = r01 * scale.y;
    e[2] = r02 * scale.z;
    // The last column is pivot - R pivot + translation, with the unscaled R, so the scale is not
    // centred on the pivot. For pivot (1, 0, 0), z = 90 degrees and no translation, e[3] = 1 and
    // e[7] = -1; at unit scale the point (1, 0, 0) then maps to itself.
    e[3] = pivot.x - (r00 * pivot.x + r01 * pivot.y + r02 * pivot.z) + translation.x;
    e[4] = r10 * scale.x;
    e[5] = r11 * scale.y;
    e[6] = r12 * scale.z;
    e[7] = pivot.y - (r10 * pivot.x + r11 * pivot.y + r12 * pivot.z) + translation.y;
    e[8] = r20 * scale.x;
    e[9] = r21 * scale.y;
    e[10] = r22 * scale.z;
    e[11] = pivot.z - (r20 * pivot.x + r21 * pivot.y + r22 * pivot.z) + translation.z;
    e[12] = 0.0f;
    e[13] = 0.0f;
    e[14] = 0.0f;
    e[15] = 1.0f;
}

} // namespace

// --- oxCMatrix4d ---

oxCMatrix4d::oxCMatrix4d() : m{} {}

oxCMatrix4d::oxCMatrix4d(const oxCVector4d& row0, const oxCVector4d& row1, const oxCVector4d& row2,
                         const oxCVector4d& row3)
    : m{row0.x, row0.y, row0.z, row0.w, row1.x, row1.y, row1.z, row1.w,
        row2.x, row2.y, row2.z, row2.w, row3.x, row3.y, row3.z, row3.w} {}

// Arguments come row by row, which is also the storage order: element (r, c) sits at m[4 * r + c].
oxCMatrix4d::oxCMatrix4d(float m00, float m01, float m02, float m03, float m10, float m11,
                         float m12, float m13, float m20, float m21, float m22, float m23,
                         float m30, float m31, float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}

// Fills all sixteen elements, not just the diagonal, so a value of 1 does not make an identity.
oxCMatrix4d::oxCMatrix4d(float s) {
    for (float& e : m)
        e = s;
}

oxCMatrix4d& oxCMatrix4d::operator+=(const oxCMatrix4d& n) {
    for (int i = 0; i < 16; ++i)
        m[i] += n.m[i];
    return *this;
}

oxCMatrix4d& oxCMatrix4d::operator-=(const oxCMatrix4d& n) {
    for (int i = 0; i < 16; ++i)
        m[i] -= n.m[i];
    return *this;
}

oxCMatrix4d& oxCMatrix4d::operator*=(float s) {
    for (float& e : m)
        e *= s;
    return *this;
}

// Divides each element instead of multiplying by 1 / s, so that every result is rounded only once.
oxCMatrix4d& oxCMatrix4d::operator/=(float s) {
    for (float& e : m)
        e /= s;
    return *this;
}

oxCMatrix4d oxCMatrix4d::operator-() const {
    oxCMatrix4d r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = -m[i];
    return r;
}

oxCMatrix4d oxCMatrix4d::transpose() const {
    oxCMatrix4d t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[4 * c + r] = m[4 * r + c];
    return t;
}

// Inverts the full 4x4 and assumes nothing about the bottom row, so projections work too.
oxCMatrix4d oxCMatrix4d::inverse() const {
    oxCMatrix4d r;
    gaussJordan<4>(m, r.m, true);
    return r;
}

void oxCMatrix4d::identity() {
    // The diagonal lies at 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void oxCMatrix4d::translation(const oxCVector3d& t) {
    identity();
    setTranslation(t);
}

// Replaces only the upper three elements of the last column; rotation and scale stay as they are.
// translation() gets a pure move by calling identity() first.
void oxCMatrix4d::setTranslation(const oxCVector3d& t) {
    m[3] = t.x;
    m[7] = t.y;
    m[11] = t.z;
}

// Axis-angle rotation, with the angle in degrees. About (0, 0, 1) by 90 degrees, t = 1, c = 0 and
// s = 1 give m[1] = -1, m[4] = 1 and m[10] = 1, the same matrix as rotationZ(90).
void oxCMatrix4d::rotation(const oxCVector3d& axis, float angle) {
    const float a = oxDegToRad(angle);
    float s, c;
    sinCos(a, s, c);
    const float t = 1.0f - c;
    // The formula below holds only for a unit axis; any other length would distort as well as
    // turn.
    const oxCVector3d n = axis.normalized();
    const float x = n.x, y = n.y, z = n.z;
    // Sets the last row and column, which the nine assignments below do not touch.
    identity();
    m[0] = t * x * x + c;
    m[1] = t * x * y - z * s;
    m[2] = t * x * z + y * s;
    m[4] = t * x * y + z * s;
    m[5] = t * y * y + c;
    m[6] = t * y * z - x * s;
    m[8] = t * x * z - y * s;
    m[9] = t * y * z + x * s;
    m[10] = t * z * z + c;
}

// A positive angle turns y towards z: 90 degrees takes (0, 1, 0) to (0, 0, 1).
void oxCMatrix4d::rotationX(float angle) {
    const float a = oxDegToRad(angle);
    float s, c;
    sinCos(a, s, c);
    identity();
    m[5] = c;
    m[6] = -s;
    m[9] = s;
    m[10] = c;
}

// The sines carry the opposite signs to those in the x and z forms, because a positive angle turns
// z towards x: 90 degrees takes (0, 0, 1) to (1, 0, 0).
void oxCMatrix4d::rotationY(float angle) {
    const float a = oxDegToRad(angle);
    float s, c;
    sinCos(a, s, c);
    identity();
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
}

// A positive angle turns x towards y.
void oxCMatrix4d::rotationZ(float angle) {
    const float a = oxDegToRad(angle);
    float s, c;
    sinCos(a, s, c);
    identity();
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
}

void oxCMatrix4d::scaling(const oxCVector3d& s) {
    *this = oxCMatrix4d();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    // The matrix was cleared to zeros, not set to the identity; without this a transformed point
    // would get w = 0.
    m[15] = 1.0f;
}

// The axis names the coordinate that drives the shear, while a and b are its effect on the other
// two in x, y, z order. OX_AXIS_X adds a * x to y and b * x to z. Any other value of axis leaves
// the identity.
void oxCMatrix4d::shearing(oxAxis axis, float a, float b) {
    identity();
    switch (axis) {
    case OX_AXIS_X:
        m[4] = a;
        m[8] = b;
        break;
    case OX_AXIS_Y:
        m[1] = a;
        m[9] = b;
        break;
    case OX_AXIS_Z:
        m[2] = a;
        m[6] = b;
        break;
    default:
        break;
    }
}

void oxCMatrix4d::perspective(float d) {
    identity();
    // The bottom row becomes (0, 0, 1 / d, 0), so w = z / d. After dividing by w, a point at z = d
    // keeps its x and y, and one at z = 2d has them halved. d must not be zero.
    m[14] = 1.0f / d;
    m[15] = 0.0f;
}

// Recomputes only the angles that differ from the last call, so a node turning about one axis pays
// for one sine and cosine. Until the first call has set known, all three count as changed.
void oxCTurnSines::set(const oxCVector3d& degrees) {
    unsigned changed[3];
    unsigned n = 0;
    for (unsigned i = 0; i < 3; ++i) {
        // Comparing bits rather than values makes 0 and -0 differ, and lets an unchanged
        // not-a-number count as unchanged.
        const uint32_t b = std::bit_cast<uint32_t>(degrees[i]);
        if (!known || b != bits[i]) {
            bits[i] = b;
            changed[n++] = i;
        }
    }
    known = true;
    // Side by side or alone, each angle's sine and cosine come out the same.
    auto radians = [&](unsigned i) { return oxDegToRad(degrees[i]); };
    // Two changed angles go as a pair; with three, the last is left over for the single call
    // below.
    if (n >= 2)
        oxDetail::sinCos2(radians(changed[0]), radians(changed[1]), s[changed[0]], c[changed[0]],
                          s[changed[1]], c[changed[1]]);
    // changed[n - 1] is the only entry when n is 1 and the third when n is 3.
    if (n == 1 || n == 3)
        sinCos(radians(changed[n - 1]), s[changed[n - 1]], c[changed[n - 1]]);
}

// Same result layout as combined(), but with the sines already held in turn, so turn.set() has to
// run first with the node's angles.
void oxCombined(oxCMatrix4d& m, const oxCVector3d& scale, const oxCTurnSines& turn,
                const oxCVector3d& pivot, const oxCVector3d& translation) {
    const float sines[3] = {turn.sine(0), turn.sine(1), turn.sine(2)};
    const float cosines[3] = {turn.cosine(0), turn.cosine(1), turn.cosine(2)};
    // The address of element (0, 0) serves as an array of sixteen floats, which relies on the
    // row-by-row storage of the matrix.
    combinedOf(&m.getElement(0, 0), scale, sines, cosines, pivot, translation);
}

// Angles are in degrees. All sixteen elements are written, so the previous contents do not matter.
void oxCMatrix4d::combined(const oxCVector3d& scale, const oxCVector3d& angles,
                           const oxCVector3d& pivot, const oxCVector3d& translation) {
    float s[3], c[3];
    oxDetail::sinCos2(oxDegToRad(angles.x), oxDegToRad(angles.y), s[0], c[0], s[1], c[1]);
    sinCos(oxDegToRad(angles.z), s[2], c[2]);
    combinedOf(m, scale, s, c, pivot, translation);
}

// The corners share their per-axis products; each sum keeps the association of the point
// transform, so a corner comes out bit for bit as transform() would give it.
#if defined(__SSE2__)
namespace {

// The eight corners with the matrix's rows side by side, a lane each: every lane does the
// scalar steps in their order.
void boxCorners(const float* m, const oxCVector3d& min, const oxCVector3d& max, __m128 (&c)[8]) {
    // Gathered from single floats: the matrix is often just made, and a wide load of what
    // narrow stores wrote waits for them to reach the cache.
    const __m128 cx = _mm_setr_ps(m[0], m[4], m[8], m[12]),
                 cy = _mm_setr_ps(m[1], m[5], m[9], m[13]);
    const __m128 cz = _mm_setr_ps(m[2], m[6], m[10], m[14]),
                 t = _mm_setr_ps(m[3], m[7], m[11], m[15]);
    // Each column is multiplied by both limits of its axis once: six vector products in place of
    // the twenty-four that eight separate corners would take.
    const __m128 x0 = _mm_mul_ps(cx, _mm_set1_ps(min.x)), x1 = _mm_mul_ps(cx, _mm_set1_ps(max.x));
    const __m128 y0 = _mm_mul_ps(cy, _mm_set1_ps(min.y)), y1 = _mm_mul_ps(cy, _mm_set1_ps(max.y));
    const __m128 z0 = _mm_mul_ps(cz, _mm_set1_ps(min.z)), z1 = _mm_mul_ps(cz, _mm_set1_ps(max.z));
    // Each of the four x + y sums serves two corners, one at either z limit.
    const __m128 x0y0 = _mm_add_ps(x0, y0), x1y0 = _mm_add_ps(x1, y0);
    const __m128 x0y1 = _mm_add_ps(x0, y1), x1y1 = _mm_add_ps(x1, y1);
    // Corners 0 to 3 go round the face at min y: (min x, min z), (max x, min z), (max x, max z),
    // (min x, max z). Corners 4 to 7 repeat that round at max y, so k and k + 4 differ only in y.
    c[0] = _mm_add_ps(_mm_add_ps(x0y0, z0), t);
    c[1] = _mm_add_ps(_mm_add_ps(x1y0, z0), t);
    c[2] = _mm_add_ps(_mm_add_ps(x1y0, z1), t);
    c[3] = _mm_add_ps(_mm_add_ps(x0y0, z1), t);
    c[4] = _mm_add_ps(_mm_add_ps(x0y1, z0), t);
    c[5] = _mm_add_ps(_mm_add_ps(x1y1, z0), t);
    c[6] = _mm_add_ps(_mm_add_ps(x1y1, z1), t);
    c[7] = _mm_add_ps(_mm_add_ps(x0y1, z1), t);
}

} // namespace

// Gives x, y and z without dividing by w; the bottom row has no effect on the result. Use
// transformBox34 where w is needed.
void oxCMatrix4d::transformBox(const oxCVector3d& min, const oxCVector3d& max,
                               oxCVector3d out[8]) const {
    // The overlapping stores below depend on corners being packed with no padding.
    static_assert(sizeof(oxCVector3d) == 3 * sizeof(float));
    __m128 c[8];
    boxCorners(m, min, max, c);
    // Four floats a corner: the fourth is the next corner's x, written over next.
    for (int i = 0; i < 7; ++i)
        _mm_storeu_ps(&out[i].x, c[i]);
    // The last corner has no successor to absorb a fourth float, which would land past the end of
    // out. So x and y are stored as a pair and z by itself.
    _mm_storel_pi(reinterpret_cast<__m64*>(&out[7].x), c[7]);
    _mm_store_ss(&out[7].z, _mm_movehl_ps(c[7], c[7]));
}

// Keeps w for each corner, undivided. Here a corner fills its four floats exactly, so no store
// overlaps another.
void oxCMatrix4d::transformBox34(const oxCVector3d& min, const oxCVector3d& max,
                                 oxCVector4d out[8]) const {
    static_assert(sizeof(oxCVector4d) == 4 * sizeof(float));
    __m128 c[8];
    boxCorners(m, min, max, c);
    for (int i = 0; i < 8; ++i)
        _mm_storeu_ps(&out[i].x, c[i]);
}
#else
void oxCMatrix4d::transformBox(const oxCVector3d& min, const oxCVector3d& max,
                               oxCVector3d out[8]) const {
    // Each pass produces one coordinate of all eight corners, in the same corner order as the SSE
    // form. The fourth row is not used.
    for (int r = 0; r < 3; ++r) {
        const float* row = m + 4 * r;
        const float x0 = row[0] * min.x, x1 = row[0] * max.x;
        const float y0 = row[1] * min.y, y1 = row[1] * max.y;
        const float z0 = row[2] * min.z, z1 = row[2] * max.z;
        const float t = row[3];
        const float x0y0 = x0 + y0, x1y0 = x1 + y0, x0y1 = x0 + y1, x1y1 = x1 + y1;
        out[0][r] = x0y0 + z0 + t;
        out[1][r] = x1y0 + z0 + t;
        out[2][r] = x1y0 + z1 + t;
        out[3][r] = x0y0 + z1 + t;
        out[4][r] = x0y1 + z0 + t;
        out[5][r] = x1y1 + z0 + t;
        out[6][r] = x1y1 + z1 + t;
        out[7][r] = x0y1 + z1 + t;
    }
}

void oxCMatrix4d::transformBox34(const oxCVector3d& min, const oxCVector3d& max,
                                 oxCVector4d out[8]) const {
    // The fourth pass yields w: 1 for a bottom row of 0, 0, 0, 1, and z / d after perspective(d).
    for (int r = 0; r < 4; ++r) {
        const float* row = m + 4 * r;
        const float x0 = row[0] * min.x, x1 = row[0] * max.x;
        const float y0 = row[1] * min.y, y1 = row[1] * max.y;
        const float z0 = row[2] * min.z, z1 = row[2] * max.z;
        const float t = row[3];
        const float x0y0 = x0 + y0, x1y0 = x1 + y0, x0y1 = x0 + y1, x1y1 = x1 + y1;
        out[0][r] = x0y0 + z0 + t;
        out[1][r] = x1y0 + z0 + t;
        out[2][r] = x1y0 + z1 + t;
        out[3][r] = x0y0 + z1 + t;
        out[4][r] = x0y1 + z0 + t;
        out[5][r] = x1y1 + z0 + t;
        out[6][r] = x1y1 + z1 + t;
        out[7][r] = x0y1 + z1 + t;
    }
}
#endif

// Writes the matrix column by column, so the translation ends up in out[12], out[13] and out[14].
// out must not be this matrix's own storage, since elements would be overwritten before they are
// read.
void oxCMatrix4d::copyTransposed(float out[16]) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = m[4 * r + c];
}

oxCMatrix4d operator+(const oxCMatrix4d& a, const oxCMatrix4d& b) {
    oxCMatrix4d r = a;
    return r += b;
}

oxCMatrix4d operator-(const oxCMatrix4d& a, const oxCMatrix4d& b) {
    oxCMatrix4d r = a;
    return r -= b;
}

// Vectors are columns, so in a * b it is b that acts first. The result is built in a separate
// matrix, which makes a = a * b valid.
oxCMatrix4d operator*(const oxCMatrix4d& a, const oxCMatrix4d& b) {
    oxCMatrix4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.getElement(i, j) =
                a.getElement(i, 0) * b.getElement(0, j) + a.getElement(i, 1) * b.getElement(1, j) +
                a.getElement(i, 2) * b.getElement(2, j) + a.getElement(i, 3) * b.getElement(3, j);
    return r;
}

oxCMatrix4d operator*(const oxCMatrix4d& a, float s) {
    oxCMatrix4d r = a;
    return r *= s;
}

oxCMatrix4d operator*(float s, const oxCMatrix4d& a) {
    return a * s;
}

oxCMatrix4d operator/(const oxCMatrix4d& a, float s) {
    oxCMatrix4d r = a;
    return r /= s;
}

// Exact comparison without a tolerance: matrices reached by different arithmetic may differ in the
// last bit, and a not-a-number makes a matrix unequal even to itself.
bool operator==(const oxCMatrix4d& a, const oxCMatrix4d& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.getElement(r, c) != b.getElement(r, c))
                return false;
    return true;
}

bool operator!=(const oxCMatrix4d& a, const oxCMatrix4d& b) {
    return !(a == b);
}

void swap(oxCMatrix4d& a, oxCMatrix4d& b) {
    const oxCMatrix4d t = a;
    a = b;
    b = t;
}

std::ostream& operator<<(std::ostream& os, const oxCMatrix4d& a) {
    float rows[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[4 * r + c] = a.getElement(r, c);
    writeRows<4>(os, rows);
    return os;
}

std::istream& operator>>(std::istream& is, oxCMatrix4d& a) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            is >> a.getElement(r, c);
    return is;
}

// --- oxCMatrix3d ---

oxCMatrix3d::oxCMatrix3d() : m{} {}

oxCMatrix3d::oxCMatrix3d(const oxCVector3d& row0, const oxCVector3d& row1, const oxCVector3d& row2)
    : m{row0.x, row0.y, row0.z, row1.x, row1.y, row1.z, row2.x, row2.y, row2.z} {}

oxCMatrix3d::oxCMatrix3d(float m00, float m01, float m02, float m10, float m11, float m12,
                         float m20, float m21, float m22)
    : m{m00, m01, m02, m10, m11, m12, m20, m21, m22} {}

// Fills all nine elements, as the 4x4 form does, and not only the diagonal.
oxCMatrix3d::oxCMatrix3d(float s) {
    for (float& e : m)
        e = s;
}

oxCMatrix3d& oxCMatrix3d::operator+=(const oxCMatrix3d& n) {
    for (int i = 0; i < 9; ++i)
        m[i] += n.m[i];
    return *this;
}

oxCMatrix3d& oxCMatrix3d::operator-=(const oxCMatrix3d& n) {
    for (int i = 0; i < 9; ++i)
        m[i] -= n.m[i];
    return *this;
}

oxCMatrix3d& oxCMatrix3d::operator*=(float s) {
    for (float& e : m)
        e *= s;
    return *this;
}

oxCMatrix3d& oxCMatrix3d::operator/=(float s) {
    for (float& e : m)
        e /= s;
    return *this;
}

oxCMatrix3d oxCMatrix3d::operator-() const {
    oxCMatrix3d r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = -m[i];
    return r;
}

oxCMatrix3d oxCMatrix3d::transpose() const {
    oxCMatrix3d t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[3 * c + r] = m[3 * r + c];
    return t;
}

oxCMatrix3d oxCMatrix3d::inverse() const {
    oxCMatrix3d r;
    // false selects division by the pivot in place of the reciprocal used for 4x4.
    gaussJordan<3>(m, r.m, false);
    return r;
}

void oxCMatrix3d::identity() {
    // The diagonal lies at 0, 4 and 8.
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

// Treats the 3x3 as a transform of plane points (x, y, 1), with the move in the last column.
void oxCMatrix3d::translation(const oxCVector2d& t) {
    identity();
    m[2] = t.x;
    m[5] = t.y;
}

// Turns about centre by adding centre - R centre as the move. For centre (1, 0) and 90 degrees,
// m[2] = 1 and m[5] = -1, so (1, 0) stays in place. All nine elements are assigned, so no
// identity() is needed.
void oxCMatrix3d::rotation(const oxCVector2d& centre, float angle) {
    const float a = oxDegToRad(angle);
    float s, c;
    sinCos(a, s, c);
    m[0] = c;
    m[1] = -s;
    m[2] = (1.0f - c) * centre.x + s * centre.y;
    m[3] = s;
    m[4] = c;
    m[5] = (1.0f - c) * centre.y - s * centre.x;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 1.0f;
}

// Scales about the origin; m[8] = 1 keeps the third coordinate of a plane point at 1.
void oxCMatrix3d::scaling(const oxCVector2d& s) {
    *this = oxCMatrix3d();
    m[0] = s.x;
    m[4] = s.y;
    m[8] = 1.0f;
}

oxCMatrix3d operator+(const oxCMatrix3d& a, const oxCMatrix3d& b) {
    oxCMatrix3d r = a;
    return r += b;
}

oxCMatrix3d operator-(const oxCMatrix3d& a, const oxCMatrix3d& b) {
    oxCMatrix3d r = a;
    return r -= b;
}

oxCMatrix3d operator*(const oxCMatrix3d& a, const oxCMatrix3d& b) {
    oxCMatrix3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] =
                a.m[3 * i] * b.m[j] + a.m[3 * i + 1] * b.m[3 + j] + a.m[3 * i + 2] * b.m[6 + j];
    return r;
}

oxCMatrix3d operator*(const oxCMatrix3d& a, float s) {
    oxCMatrix3d r = a;
    return r *= s;
}

oxCMatrix3d operator*(float s, const oxCMatrix3d& a) {
    return a * s;
}

oxCMatrix3d operator/(const oxCMatrix3d& a, float s) {
    oxCMatrix3d r = a;
    return r /= s;
}

// The plain product with a three-component vector: the last column multiplies z, and nothing is
// divided.
oxCVector3d operator*(const oxCMatrix3d& a, const oxCVector3d& v) {
    oxCVector3d out;
    for (int r = 0; r < 3; ++r)
        out[r] = a.getElement(r, 0) * v.x + a.getElement(r, 1) * v.y + a.getElement(r, 2) * v.z;
    return out;
}

// Takes p as (x, y, 1), so the last column is added as a move: translation (3, 4) sends (1, 1) to
// (4, 5). The bottom row is ignored, so this suits affine matrices only.
oxCVector2d operator*(const oxCMatrix3d& a, const oxCVector2d& p) {
    return oxCVector2d(a.getElement(0, 0) * p.x + a.getElement(0, 1) * p.y + a.getElement(0, 2),
                       a.getElement(1, 0) * p.x + a.getElement(1, 1) * p.y + a.getElement(1, 2));
}

// Exact, element by element, like the 4x4 comparison.
bool operator==(const oxCMatrix3d& a, const oxCMatrix3d& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.getElement(r, c) != b.getElement(r, c))
                return false;
    return true;
}

bool operator!=(const oxCMatrix3d& a, const oxCMatrix3d& b) {
    return !(a == b);
}

void swap(oxCMatrix3d& a, oxCMatrix3d& b) {
    const oxCMatrix3d t = a;
    a = b;
    b = t;
}

std::ostream& operator<<(std::ostream& os, const oxCMatrix3d& a) {
    float rows[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[3 * r + c] = a.getElement(r, c);
    writeRows<3>(os, rows);
    return os;
}

std::istream& operator>>(std::istream& is, oxCMatrix3d& a) {
    for (float& e : a.m)
        is >> e;
    return is;
}
