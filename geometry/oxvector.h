// Float vectors of two, three and four components: the value types of all geometry, with
// the library's degree conversion and inverse-square-root normalisation.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <iosfwd>

// Approximate 1 / sqrt(x): bit-pattern estimate and one Newton step (about 0.18 % error).
float oxFastSqrtInv(float x);

namespace oxDetail {

// The classic bit-pattern first guess of 1 / sqrt(x).
inline float invSqrtEstimate(float x) {
    return std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(x) >> 1));
}

// Two Newton steps carried in double and rounded once: accurate enough (relative error up to
// about 5e-6) for normalisation without a division or a square root. Inline because
// normalisation is on every hot path.
inline float invSqrtTwoSteps(float x) {
    const double half = 0.5 * double(x);
    double y = invSqrtEstimate(x);
    y = y * (1.5 - half * y * y);
    y = y * (1.5 - half * y * y);
    return float(y);
}

inline float squareRoot(float v) {
    return float(std::sqrt(double(v)));
}

} // namespace oxDetail

// Degrees and radians with the single-precision constants every geometry routine uses, so
// that results agree bit for bit between machines.
inline float oxDegToRad(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}
inline float oxRadToDeg(float radians) {
    return radians * 180.0f / 3.1415927f;
}

class oxCVector2d {
  public:
    float x, y;

    oxCVector2d() : x(0.0f), y(0.0f) {}
    explicit oxCVector2d(float s) : x(s), y(s) {}
    oxCVector2d(float x_, float y_) : x(x_), y(y_) {}
    explicit oxCVector2d(const float* v) : x(v[0]), y(v[1]) {}

    float& operator[](unsigned i) { return (&x)[i]; }
    const float& operator[](unsigned i) const { return (&x)[i]; }

    float getX() const { return x; }
    float getY() const { return y; }
    void getValue(float& x_, float& y_) const {
        x_ = x;
        y_ = y;
    }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    oxCVector2d& setValue(float x_, float y_) {
        x = x_;
        y = y_;
        return *this;
    }

    oxCVector2d& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    oxCVector2d& operator/=(float s) { return *this *= 1.0f / s; }
    oxCVector2d& operator+=(const oxCVector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    oxCVector2d& operator-=(const oxCVector2d& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    oxCVector2d operator-() const { return oxCVector2d(-x, -y); }
    void negate() {
        x = -x;
        y = -y;
    }

    float length() const { return oxDetail::squareRoot(x * x + y * y); }
    // Exact square root; a zero vector stays unchanged.
    void normalize() {
        const float len = length();
        if (len != 0.0f)
            *this *= 1.0f / len;
    }
};

class oxCVector4d;

class oxCVector3d {
  public:
    float x, y, z;

    oxCVector3d() : x(0.0f), y(0.0f), z(0.0f) {}
    explicit oxCVector3d(float s) : x(s), y(s), z(s) {}
    oxCVector3d(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Only for three ints: mixed literals such as (0, 0, 0.5) must not be truncated.
    template <std::same_as<int> I>
    oxCVector3d(I ix, I iy, I iz) : x(float(ix)), y(float(iy)), z(float(iz)) {}
    explicit oxCVector3d(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    float& operator[](unsigned i) { return (&x)[i]; }
    const float& operator[](unsigned i) const { return (&x)[i]; }

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    void getValue(float& x_, float& y_, float& z_) const {
        x_ = x;
        y_ = y;
        z_ = z;
    }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setZ(float v) { z = v; }
    oxCVector3d& setValue(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
        return *this;
    }

    oxCVector3d& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    oxCVector3d& operator/=(float s) { return *this *= 1.0f / s; }
    oxCVector3d& operator+=(const oxCVector3d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    oxCVector3d& operator-=(const oxCVector3d& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    oxCVector3d operator-() const { return oxCVector3d(-x, -y, -z); }
    void negate() {
        x = -x;
        y = -y;
        z = -z;
    }

    float length() const { return oxDetail::squareRoot(x * x + y * y + z * z); }
    float lengthSquared() const { return x * x + y * y + z * z; }
    // Two Newton steps of the inverse square root (relative error up to about 5e-6); a zero
    // vector stays unchanged.
    void normalize() {
        const float q = x * x + y * y + z * z;
        if (q != 0.0f)
            *this *= oxDetail::invSqrtTwoSteps(q);
    }
    oxCVector3d normalized() const {
        oxCVector3d copy = *this;
        copy.normalize();
        return copy;
    }
    oxCVector3d fastNormalized() const {
        return oxCVector3d(x, y, z) *= oxFastSqrtInv(x * x + y * y + z * z);
    }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    // A random direction from three draws of oxRand (not of oxCRandom).
    void randomNormal();
    void normalOf3Points(const oxCVector3d& p1, const oxCVector3d& p2, const oxCVector3d& p3);
    // Heading 0 looks along +z, heading 90 along +x, a positive pitch looks down.
    void fromAngles(float pitch, float heading);
    void toAngles(float& pitch, float& heading) const;
};

class oxCVector4d {
  public:
    float x, y, z, w;

    oxCVector4d() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    explicit oxCVector4d(float s) : x(s), y(s), z(s), w(s) {}
    oxCVector4d(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit oxCVector4d(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}
    oxCVector4d(const oxCVector3d& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    float& operator[](unsigned i) { return (&x)[i]; }
    const float& operator[](unsigned i) const { return (&x)[i]; }

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    float getW() const { return w; }
    void getValue(float& x_, float& y_, float& z_, float& w_) const {
        x_ = x;
        y_ = y;
        z_ = z;
        w_ = w;
    }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setZ(float v) { z = v; }
    void setW(float v) { w = v; }
    oxCVector4d& setValue(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
        return *this;
    }
    void getReal(oxCVector3d& out) const { out.setValue(x / w, y / w, z / w); }
    void getVector3d(oxCVector3d& out) const { out.setValue(x, y, z); }

    oxCVector4d& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    oxCVector4d& operator/=(float s) { return *this *= 1.0f / s; }
    oxCVector4d& operator+=(const oxCVector4d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    oxCVector4d& operator-=(const oxCVector4d& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    oxCVector4d operator-() const { return oxCVector4d(-x, -y, -z, -w); }
    void negate() {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }

    float length() const { return oxDetail::squareRoot(x * x + y * y + z * z + w * w); }
    // Exact square root over all four components; a zero vector stays unchanged.
    void normalize() {
        const float len = length();
        if (len != 0.0f)
            *this *= 1.0f / len;
    }

    // As a plane (a, b, c, d): the signed plane value of p.
    float pointOnPlane(const oxCVector3d& p) const { return x * p.x + y * p.y + z * p.z + w; }
    // The cubic through x at t = -1, y at 0, z at 1 and w at 2, and its derivative.
    float cubic(float t) const;
    float cubicDerivitive(float t) const;
};

// --- 2-D free operators ---
inline oxCVector2d operator*(const oxCVector2d& u, float s) {
    return oxCVector2d(u.x * s, u.y * s);
}
inline oxCVector2d operator*(float s, const oxCVector2d& u) {
    return u * s;
}
inline oxCVector2d operator/(const oxCVector2d& u, float s) {
    return u * (1.0f / s);
}
inline oxCVector2d operator+(const oxCVector2d& u, const oxCVector2d& v) {
    return oxCVector2d(u.x + v.x, u.y + v.y);
}
inline oxCVector2d operator-(const oxCVector2d& u, const oxCVector2d& v) {
    return oxCVector2d(u.x - v.x, u.y - v.y);
}
inline float operator*(const oxCVector2d& u, const oxCVector2d& v) {
    return u.x * v.x + u.y * v.y;
}
inline bool operator==(const oxCVector2d& u, const oxCVector2d& v) {
    return u.x == v.x && u.y == v.y;
}
inline bool operator!=(const oxCVector2d& u, const oxCVector2d& v) {
    return !(u == v);
}
void swap(oxCVector2d& u, oxCVector2d& v);
inline oxCVector2d minv(const oxCVector2d& u, const oxCVector2d& v) {
    return oxCVector2d(v.x < u.x ? v.x : u.x, v.y < u.y ? v.y : u.y);
}
inline oxCVector2d maxv(const oxCVector2d& u, const oxCVector2d& v) {
    return oxCVector2d(v.x > u.x ? v.x : u.x, v.y > u.y ? v.y : u.y);
}
inline oxCVector2d prod(const oxCVector2d& u, const oxCVector2d& v) {
    return oxCVector2d(u.x * v.x, u.y * v.y);
}
std::ostream& operator<<(std::ostream& os, const oxCVector2d& v);
std::istream& operator>>(std::istream& is, oxCVector2d& v);

// --- 3-D free operators ---
inline oxCVector3d operator*(const oxCVector3d& u, float s) {
    return oxCVector3d(u.x * s, u.y * s, u.z * s);
}
inline oxCVector3d operator*(float s, const oxCVector3d& u) {
    return u * s;
}
inline oxCVector3d operator/(const oxCVector3d& u, float s) {
    return u * (1.0f / s);
}
// Component-wise fmod: each result has the sign of its component.
oxCVector3d operator%(const oxCVector3d& u, float s);
inline oxCVector3d operator+(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(u.x + v.x, u.y + v.y, u.z + v.z);
}
inline oxCVector3d operator-(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(u.x - v.x, u.y - v.y, u.z - v.z);
}
inline float operator*(const oxCVector3d& u, const oxCVector3d& v) {
    return u.x * v.x + u.y * v.y + u.z * v.z;
}
// Cross product.
inline oxCVector3d operator^(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}
inline bool operator==(const oxCVector3d& u, const oxCVector3d& v) {
    return u.x == v.x && u.y == v.y && u.z == v.z;
}
inline bool operator!=(const oxCVector3d& u, const oxCVector3d& v) {
    return !(u == v);
}
void swap(oxCVector3d& u, oxCVector3d& v);
inline oxCVector3d minv(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(v.x < u.x ? v.x : u.x, v.y < u.y ? v.y : u.y, v.z < u.z ? v.z : u.z);
}
inline oxCVector3d maxv(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(v.x > u.x ? v.x : u.x, v.y > u.y ? v.y : u.y, v.z > u.z ? v.z : u.z);
}
inline oxCVector3d prod(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(u.x * v.x, u.y * v.y, u.z * v.z);
}
inline oxCVector3d quotient(const oxCVector3d& u, const oxCVector3d& v) {
    return oxCVector3d(u.x / v.x, u.y / v.y, u.z / v.z);
}
inline oxCVector3d lerp(const oxCVector3d& u, const oxCVector3d& v, float t) {
    return u + t * (v - u);
}
std::ostream& operator<<(std::ostream& os, const oxCVector3d& v);
std::istream& operator>>(std::istream& is, oxCVector3d& v);

// True when the face with normal a, seen from eye b, through its point c, is seen from behind.
bool backface(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c);
// Meets the line point + t * dir with the plane y = h; out is written only on success.
bool projectY(const oxCVector3d& point, const oxCVector3d& dir, float h, oxCVector3d& out,
              bool allowBehind);
// The plane through three points, positive on the side the triangle normal points to.
oxCVector4d planeFrom3Points(const oxCVector3d& p1, const oxCVector3d& p2, const oxCVector3d& p3);

// --- 4-D free operators ---
inline oxCVector4d operator*(const oxCVector4d& u, float s) {
    return oxCVector4d(u.x * s, u.y * s, u.z * s, u.w * s);
}
inline oxCVector4d operator*(float s, const oxCVector4d& u) {
    return u * s;
}
inline oxCVector4d operator/(const oxCVector4d& u, float s) {
    return u * (1.0f / s);
}
inline oxCVector4d operator+(const oxCVector4d& u, const oxCVector4d& v) {
    return oxCVector4d(u.x + v.x, u.y + v.y, u.z + v.z, u.w + v.w);
}
inline oxCVector4d operator-(const oxCVector4d& u, const oxCVector4d& v) {
    return oxCVector4d(u.x - v.x, u.y - v.y, u.z - v.z, u.w - v.w);
}
inline float operator*(const oxCVector4d& u, const oxCVector4d& v) {
    return u.x * v.x + u.y * v.y + u.z * v.z + u.w * v.w;
}
inline bool operator==(const oxCVector4d& u, const oxCVector4d& v) {
    return u.x == v.x && u.y == v.y && u.z == v.z && u.w == v.w;
}
inline bool operator!=(const oxCVector4d& u, const oxCVector4d& v) {
    return !(u == v);
}
void swap(oxCVector4d& u, oxCVector4d& v);
inline oxCVector4d minv(const oxCVector4d& u, const oxCVector4d& v) {
    return oxCVector4d(v.x < u.x ? v.x : u.x, v.y < u.y ? v.y : u.y, v.z < u.z ? v.z : u.z,
                       v.w < u.w ? v.w : u.w);
}
inline oxCVector4d maxv(const oxCVector4d& u, const oxCVector4d& v) {
    return oxCVector4d(v.x > u.x ? v.x : u.x, v.y > u.y ? v.y : u.y, v.z > u.z ? v.z : u.z,
                       v.w > u.w ? v.w : u.w);
}
inline oxCVector4d prod(const oxCVector4d& u, const oxCVector4d& v) {
    return oxCVector4d(u.x * v.x, u.y * v.y, u.z * v.z, u.w * v.w);
}
std::ostream& operator<<(std::ostream& os, const oxCVector4d& v);
std::istream& operator>>(std::istream& is, oxCVector4d& v);
