// Rotation quaternions (x, y, z vector part, w scalar part) with the operations keyframe
// interpolation needs. Unlike the rest of the library, axis-angle rotations take radians.
#pragma once

#include "oxmatrix.h"
#include "oxvector.h"

class oxCQuaternion {
  public:
    float x, y, z, w;

    // Leaves the components unset: callers assign before use.
    oxCQuaternion() {}
    oxCQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    oxCQuaternion(const oxCVector3d& axis, float angle) { rotate(axis, angle); }
    // The rotation part of the matrix.
    explicit oxCQuaternion(const oxCMatrix4d& m) { *this = m; }
    void operator=(const oxCMatrix4d& m);

    void identity() {
        x = y = z = 0.0f;
        w = 1.0f;
    }
    // (axis * sin(angle / 2), cos(angle / 2)), angle in radians; the axis is used as given.
    void rotate(const oxCVector3d& axis, float angle);

    oxCQuaternion operator+() const { return *this; }
    // The conjugate: (-x, -y, -z, w).
    oxCQuaternion operator-() const { return oxCQuaternion(-x, -y, -z, w); }

    void operator+=(const oxCQuaternion& r);
    void operator-=(const oxCQuaternion& r);
    void operator*=(const oxCQuaternion& r);
    void operator*=(float s);

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    // The length, or 1 for a zero quaternion.
    float mod() const;
    // To unit length; a zero quaternion becomes the identity.
    void normalize();
    // The conjugate divided by the squared length (a zero quaternion stays zero).
    void inverse();
    // The conjugate divided by the length.
    void negate();
    // Cosine of the angle between the two as 4-vectors.
    float dotProduct(const oxCQuaternion& r) const;
    float dotUnit(const oxCQuaternion& r) const { return x * r.x + y * r.y + z * r.z + w * r.w; }

    // exp of the vector part (w is ignored).
    void exp();
    // log of a unit quaternion: (v / |v| * atan2(|v|, w), 0).
    void log();
    // log(inverse(this) * r).
    void lnDif(const oxCQuaternion& r);

    // Takes the shorter way round; spins adds whole half-turns (pi each) to the arc.
    void slerp(const oxCQuaternion& q1, const oxCQuaternion& q2, float t, int spins);
    void slerp(const oxCQuaternion& q1, const oxCQuaternion& q2, float t);
    // q1 and q4 the keys, q2 and q3 the inner control quaternions.
    void squad(const oxCQuaternion& q1, const oxCQuaternion& q2, const oxCQuaternion& q3,
               const oxCQuaternion& q4, float t);

    oxCMatrix4d getMatrix() const;
    oxCMatrix4d getInvMatrix() const;
};

oxCQuaternion operator+(const oxCQuaternion& q, const oxCQuaternion& r);
oxCQuaternion operator-(const oxCQuaternion& q, const oxCQuaternion& r);
// Hamilton product q * r.
oxCQuaternion operator*(const oxCQuaternion& q, const oxCQuaternion& r);
oxCQuaternion operator*(const oxCQuaternion& q, float s);
inline bool operator==(const oxCQuaternion& q, const oxCQuaternion& r) {
    return q.x == r.x && q.y == r.y && q.z == r.z && q.w == r.w;
}
inline bool operator!=(const oxCQuaternion& q, const oxCQuaternion& r) {
    return !(q == r);
}
