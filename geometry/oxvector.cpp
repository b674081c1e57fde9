// The vector operations that are more than one line: lengths, normalisation by the
// inverse-square-root estimate, angles, random directions, planes and the text forms.
#include "oxvector.h"

#include "oxrandom.h"
#include "oxturn.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace {

using oxDetail::invSqrtEstimate;
using oxDetail::squareRoot;

// Degrees of an atan2 result, brought into [0, 360).
float wrapDegrees(float degrees) {
    // The order of the loops matters: a tiny negative angle plus 360 rounds to exactly 360 in
    // float, and the second loop then brings it to 0.
    while (degrees < 0.0f)
        degrees += 360.0f;
    while (degrees >= 360.0f)
        degrees -= 360.0f;
    return degrees;
}

float atan2Degrees(float y, float x) {
    return oxRadToDeg(float(std::atan2(double(y), double(x))));
}

// The heading of a direction across the ground.
float headingDegrees(float x, float z) {
    // With x as the first argument, heading 0 points along +z and 90 along +x; -x comes out of
    // atan2 as -90 and is wrapped to 270.
    return wrapDegrees(atan2Degrees(x, z));
}

template <class V> std::ostream& writeVector(std::ostream& os, const V& v, unsigned n) {
    os << '(';
    for (unsigned i = 0; i < n; ++i) {
        if (i)
            os << ',';
        os << v[i];
    }
    return os << ')';
}

template <class V> std::istream& readVector(std::istream& is, V& v, unsigned n) {
    // Expects bare numbers parted by whitespace, such as 1 2 3. A failed read shows only in the
    // state of the stream.
    for (unsigned i = 0; i < n; ++i)
        is >> v[i];
    return is;
}

} // namespace

float oxFastSqrtInv(float x) {
    const double y0 = invSqrtEstimate(x);
    // One Newton step on the estimate, in double with a single rounding at the end. For x = 4 an
    // estimate of 0.49 would become 0.49 * (1.5 - 2 * 0.2401) = 0.4997.
    return float(y0 * (1.5 - 0.5 * double(x) * y0 * y0));
}

// --- oxCVector3d ---

void oxCVector3d::randomNormal() {
    // Three separate statements: the draws must be taken for x, y and z in that order.
    const float rx = float(oxRand()) * 0.3051851f - 5000.0f;
    // The factor is 10000 / 32767, so each draw lands between about -5000 and 5000; normalize then
    // removes the scale.
    const float ry = float(oxRand()) * 0.3051851f - 5000.0f;
    const float rz = float(oxRand()) * 0.3051851f - 5000.0f;
    setValue(rx, ry, rz);
    normalize();
}

void oxCVector3d::normalOf3Points(const oxCVector3d& p1, const oxCVector3d& p2,
                                  const oxCVector3d& p3) {
    *this = (p1 - p2) ^ (p3 - p2);
    normalize();
}

void oxCVector3d::fromAngles(float pitch, float heading) {
    const double p = oxDegToRad(pitch);
    const double h = oxDegToRad(heading);
    const float sp = float(std::sin(p));
    const float cp = float(std::cos(p));
    const float sh = float(std::sin(h));
    const float ch = float(std::cos(h));
    // Positive pitch points down: pitch 90 gives (0, -1, 0), while pitch 0 with heading 90 gives
    // (1, 0, 0).
    setValue(sh * cp, -sp, ch * cp);
}

void oxCVector3d::toAngles(float& pitch, float& heading) const {
    // Too short a vector has no usable direction and reports zero angles. oxHeadingOf repeats this
    // limit and has to change with it to keep giving the same heading.
    if (length() < 0.001f) {
        pitch = 0.0f;
        heading = 0.0f;
        return;
    }
    const float elevation = atan2Degrees(y, squareRoot(x * x + z * z));
    // Turns elevation into the downward pitch that fromAngles takes. Straight up has elevation 90
    // and gives 270; a level direction gives 360, which wraps to 0.
    pitch = wrapDegrees(360.0f - elevation);
    heading = headingDegrees(x, z);
}

float oxHeadingOf(const oxCVector3d& d) {
    return d.length() < 0.001f ? 0.0f : headingDegrees(d.x, d.z);
}

// --- oxCVector4d ---

float oxCVector4d::cubic(float t) const {
    // Evaluates the cubic that passes through x, y, z and w at t = -1, 0, 1 and 2. The components
    // 0, 1, 8, 27 give c1 = c2 = 0 and c3 = 1, hence u^3, which is 3.375 at t = 0.5.
    const float k = 0.16666667f;
    const float u = t + 1.0f;
    const float c1 = (6.0f * x - 15.0f * y + 12.0f * z - 3.0f * w) * k;
    const float c2 = (18.0f * y - 11.0f * x - 9.0f * z + 2.0f * w) * k;
    const float c3 = (w + 3.0f * y - x - 3.0f * z) * k;
    return u * (u * (c1 + u * c3) + c2) + x;
}

float oxCVector4d::cubicDerivitive(float t) const {
    const float k = 0.16666667f;
    const float u = t + 1.0f;
    // The coefficients have to match those in cubic, whose polynomial is differentiated here. For
    // 0, 1, 8, 27 at t = 0.5 the slope is 3 * 1.5^2 = 6.75.
    const float c1 = (6.0f * x - 15.0f * y + 12.0f * z - 3.0f * w) * k;
    const float c2 = (18.0f * y - 11.0f * x - 9.0f * z + 2.0f * w) * k;
    const float c3 = (w + 3.0f * y - x - 3.0f * z) * k;
    return u * (2.0f * c1 + 3.0f * u * c3) + c2;
}

// --- free functions ---

void swap(oxCVector2d& u, oxCVector2d& v) {
    const oxCVector2d t = u;
    u = v;
    v = t;
}
void swap(oxCVector3d& u, oxCVector3d& v) {
    const oxCVector3d t = u;
    u = v;
    v = t;
}
void swap(oxCVector4d& u, oxCVector4d& v) {
    const oxCVector4d t = u;
    u = v;
    v = t;
}

oxCVector3d operator%(const oxCVector3d& u, float s) {
    // fmod keeps the sign of the dividend, so -7 % 5 is -2 and not 3; a zero s gives NaN.
    const double d = s;
    return oxCVector3d(float(std::fmod(double(u.x), d)), float(std::fmod(double(u.y), d)),
                       float(std::fmod(double(u.z), d)));
}

bool backface(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c) {
    // True when a and the edge from b to c are less than 90 degrees apart; a right angle counts as
    // false.
    return (c - b) * a > 0.0f;
}

bool projectY(const oxCVector3d& point, const oxCVector3d& dir, float h, oxCVector3d& out,
              bool allowBehind) {
    // A direction without height never reaches another level. On either false return out is left
    // untouched.
    if (dir.y == 0.0f)
        return false;
    // t counts lengths of dir, which need not be a unit vector: from height 10 with dir.y = -2,
    // level 0 is reached at t = 5.
    const float t = (h - point.y) / dir.y;
    if (t < 0.0f && !allowBehind)
        return false;
    out = point + t * dir;
    return true;
}

oxCVector4d planeFrom3Points(const oxCVector3d& p1, const oxCVector3d& p2, const oxCVector3d& p3) {
    oxCVector3d n;
    n.normalOf3Points(p1, p2, p3);
    // The fourth component makes n * p + w zero for points p on the plane. With the normal (0, 1,
    // 0) and p2 at height 3 it is -3.
    return oxCVector4d(n, -(n * p2));
}

std::ostream& operator<<(std::ostream& os, const oxCVector2d& v) {
    return writeVector(os, v, 2);
}
std::ostream& operator<<(std::ostream& os, const oxCVector3d& v) {
    return writeVector(os, v, 3);
}
std::ostream& operator<<(std::ostream& os, const oxCVector4d& v) {
    return writeVector(os, v, 4);
}
std::istream& operator>>(std::istream& is, oxCVector2d& v) {
    return readVector(is, v, 2);
}
std::istream& operator>>(std::istream& is, oxCVector3d& v) {
    return readVector(is, v, 3);
}
std::istream& operator>>(std::istream& is, oxCVector4d& v) {
    return readVector(is, v, 4);
}
