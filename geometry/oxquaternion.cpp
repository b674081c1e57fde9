// Quaternion algebra, exponential and logarithm, the interpolations of keyframe animation
// and conversion to and from rotation matrices.
#include "oxquaternion.h"

#include <cmath>

namespace {

// The three wrappers work in double and round once to float at the end.
float sqrtf_(float v) {
    return float(std::sqrt(double(v)));
}
float sinf_(float v) {
    return float(std::sin(double(v)));
}
float cosf_(float v) {
    return float(std::cos(double(v)));
}

// Both slerps use this limit but on different quantities: the one with spins compares 1 - cos with
// it, the other compares the sine.
constexpr float kEpsilon = 1.1920929e-7f; // 2^-23

oxCQuaternion blend(const oxCQuaternion& q1, float a, const oxCQuaternion& q2, float b) {
    return oxCQuaternion(a * q1.x + b * q2.x, a * q1.y + b * q2.y, a * q1.z + b * q2.z,
                         a * q1.w + b * q2.w);
}

} // namespace

// Only a unit axis gives a unit quaternion. A quarter turn about (0, 1, 0) has half = pi / 4 and
// gives (0, 0.7071, 0, 0.7071).
void oxCQuaternion::rotate(const oxCVector3d& axis, float angle) {
    const float half = angle / 2.0f;
    const float s = sinf_(half);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = cosf_(half);
}

void oxCQuaternion::operator=(const oxCMatrix4d& m) {
    auto e = [&m](int r, int c) { return m.getElement(r, c); };
    const float tr = e(0, 0) + e(1, 1) + e(2, 2);
    // For a rotation the trace is 4w^2 - 1, so s is 2w and k is 1 / (4w). A positive trace means w
    // is above one half, which keeps the division well away from zero.
    if (tr > 0.0f) {
        const float s = sqrtf_(tr + 1.0f);
        w = s / 2.0f;
        const float k = 0.5f / s;
        x = (e(2, 1) - e(1, 2)) * k;
        y = (e(0, 2) - e(2, 0)) * k;
        z = (e(1, 0) - e(0, 1)) * k;
        return;
    }
    // The largest diagonal element leads; j and k follow it in the order x -> y -> z -> x.
    static const int next[3] = {1, 2, 0};
    int i = 0;
    if (e(1, 1) > e(0, 0))
        i = 1;
    if (e(2, 2) > e(i, i))
        i = 2;
    const int j = next[i];
    const int k = next[j];
    // This is twice the leading component. A half-turn about x has the diagonal (1, -1, -1): the
    // trace is -1, i is 0 and s is sqrt(4) = 2, so x becomes 1 and w, y and z become 0.
    float s = sqrtf_(e(i, i) - (e(j, j) + e(k, k)) + 1.0f);
    float q[3] = {0.0f, 0.0f, 0.0f};
    q[i] = s * 0.5f;
    // From here s is the factor 1 / (4 q[i]); the test avoids dividing by zero when the matrix is
    // no proper rotation.
    if (s != 0.0f)
        s = 0.5f / s;
    // The sign depends on the cyclic order of i, j and k: for i = 0 this is e(2, 1) - e(1, 2), the
    // same difference the trace branch uses for x.
    w = (e(k, j) - e(j, k)) * s;
    q[j] = (e(j, i) + e(i, j)) * s;
    q[k] = (e(k, i) + e(i, k)) * s;
    x = q[0];
    y = q[1];
    z = q[2];
}

void oxCQuaternion::operator+=(const oxCQuaternion& r) {
    *this = *this + r;
}
void oxCQuaternion::operator-=(const oxCQuaternion& r) {
    *this = *this - r;
}
// r goes on the right, and the order matters because the product does not commute.
void oxCQuaternion::operator*=(const oxCQuaternion& r) {
    *this = *this * r;
}
void oxCQuaternion::operator*=(float s) {
    *this = *this * s;
}

float oxCQuaternion::mod() const {
    const float len = sqrtf_(x * x + y * y + z * z + w * w);
    // Returning 1 for zero lets negate and dotProduct divide without a test of their own.
    return len == 0.0f ? 1.0f : len;
}

void oxCQuaternion::normalize() {
    // The length is worked out here and not taken from mod, which reports 1 for a zero quaternion
    // and would hide the case tested next.
    const float len = sqrtf_(x * x + y * y + z * z + w * w);
    if (len == 0.0f) {
        identity();
        return;
    }
    *this *= 1.0f / len;
}

void oxCQuaternion::inverse() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 0.0f)
        n = 1.0f;
    x = -x / n;
    y = -y / n;
    z = -z / n;
    w = w / n;
}

void oxCQuaternion::negate() {
    const float len = mod();
    x = -x / len;
    y = -y / len;
    z = -z / len;
    w = w / len;
}

float oxCQuaternion::dotProduct(const oxCQuaternion& r) const {
    return dotUnit(r) / (mod() * r.mod());
}

void oxCQuaternion::exp() {
    const float theta = sqrtf_(x * x + y * y + z * z);
    // sin(theta) / theta tends to 1; below 0.0001 it differs from 1 by less than 2e-9, which float
    // cannot show. A zero vector part therefore gives the identity.
    const float f = theta > 0.0001f ? sinf_(theta) / theta : 1.0f;
    x *= f;
    y *= f;
    z *= f;
    w = cosf_(theta);
}

// theta = atan2(|v|, w) throughout, also for w = 0 (a half-turn, theta = pi / 2), so that
// exp(log(q)) gives q back for every unit quaternion.
void oxCQuaternion::log() {
    const float len = sqrtf_(x * x + y * y + z * z);
    // With no vector part there is no axis to scale, so the vector stays zero. Otherwise it gets
    // the length theta: (0, 0.7071, 0, 0.7071) becomes (0, 0.7854, 0, 0).
    if (len != 0.0f) {
        const float theta = float(std::atan2(double(len), double(w)));
        const float f = theta / len;
        x *= f;
        y *= f;
        z *= f;
    }
    w = 0.0f;
}

void oxCQuaternion::lnDif(const oxCQuaternion& r) {
    // The copy is needed because inverse works in place. The result is the log of the d for which
    // *this * d = r.
    oxCQuaternion inv = *this;
    inv.inverse();
    *this = inv * r;
    log();
}

void oxCQuaternion::slerp(const oxCQuaternion& q1, const oxCQuaternion& q2, float t, int spins) {
    float c = q1.dotProduct(q2);
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative cosine is answered by flipping q2, which
    // leaves at most a quarter circle between the two 4-vectors.
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float a, b;
    // Nearly equal inputs are blended linearly and spins has no effect. This also catches a cosine
    // that rounding pushed above 1, which acos would turn into NaN.
    if (1.0f - c < kEpsilon) {
        a = 1.0f - t;
        b = t;
    } else {
        const float theta = float(std::acos(double(c)));
        const float phi = theta + float(spins) * 3.1415927f;
        const float s = sinf_(theta);
        // At t = 0 the weights are 1 and 0. At t = 1 with one spin, phi is theta + pi and the
        // weights are 0 and -1: q2 negated, still the same rotation.
        a = sinf_(theta - t * phi) / s;
        b = sinf_(t * phi) / s;
    }
    *this = blend(q1, a, q2, sign * b);
}

void oxCQuaternion::slerp(const oxCQuaternion& q1, const oxCQuaternion& q2, float t) {
    const float c = q1.dotProduct(q2);
    // Rounding can carry c * c just past 1; fabs keeps the root real.
    const float s = sqrtf_(std::fabs(1.0f - c * c));
    if (std::fabs(s) < kEpsilon) {
        *this = q1;
        return;
    }
    const float theta = float(std::atan2(double(s), double(c >= 0.0f ? c : -c)));
    const float a = sinf_((1.0f - t) * theta) / s;
    const float b = sinf_(t * theta) / s;
    *this = blend(q1, a, q2, c >= 0.0f ? b : -b);
}

void oxCQuaternion::squad(const oxCQuaternion& q1, const oxCQuaternion& q2, const oxCQuaternion& q3,
                          const oxCQuaternion& q4, float t) {
    oxCQuaternion p, r;
    p.slerp(q1, q4, t, 0);
    r.slerp(q2, q3, t, 0);
    // The weight is 0 at t = 0 and t = 1, so the curve meets the keys q1 and q4, and it peaks at
    // 0.5 for t = 0.5, where the control quaternions pull hardest.
    slerp(p, r, 2.0f * t * (1.0f - t), 0);
}

oxCMatrix4d oxCQuaternion::getMatrix() const {
    const float n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length makes a quaternion of any non-zero length give a pure
    // rotation. For zero, every product below vanishes and the matrix is the identity.
    const float f = n == 0.0f ? 1.0f : 2.0f / n;
    const float xx = f * x * x, yy = f * y * y, zz = f * z * z;
    const float xy = f * x * y, xz = f * x * z, yz = f * y * z;
    const float wx = f * w * x, wy = f * w * y, wz = f * w * z;
    return oxCMatrix4d(1.0f - yy - zz, xy - wz, xz + wy, 0.0f, //
                       xy + wz, 1.0f - xx - zz, yz - wx, 0.0f, //
                       xz - wy, yz + wx, 1.0f - xx - yy, 0.0f, //
                       0.0f, 0.0f, 0.0f, 1.0f);
}

oxCMatrix4d oxCQuaternion::getInvMatrix() const {
    // The matrix is a pure rotation, so its transpose is its inverse.
    return getMatrix().transpose();
}

oxCQuaternion operator+(const oxCQuaternion& q, const oxCQuaternion& r) {
    return oxCQuaternion(q.x + r.x, q.y + r.y, q.z + r.z, q.w + r.w);
}

oxCQuaternion operator-(const oxCQuaternion& q, const oxCQuaternion& r) {
    return oxCQuaternion(q.x - r.x, q.y - r.y, q.z - r.z, q.w - r.w);
}

oxCQuaternion operator*(const oxCQuaternion& q, const oxCQuaternion& r) {
    return oxCQuaternion(q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y,
                         q.w * r.y + q.y * r.w + q.z * r.x - q.x * r.z,
                         q.w * r.z + q.z * r.w + q.x * r.y - q.y * r.x,
                         q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z);
}

oxCQuaternion operator*(const oxCQuaternion& q, float s) {
    return oxCQuaternion(q.x * s, q.y * s, q.z * s, q.w * s);
}
