// 4x4 and 3x3 matrices in row order for column vectors: M * (p, 1) transforms a point, the
// translation lies in the last column. Angles are degrees.
#pragma once

#include "oxvector.h"

#include <iosfwd>

// Axis selector; a fixed underlying type so that any int value can be passed and refused.
enum oxAxis : int { OX_AXIS_X = 0, OX_AXIS_Y = 1, OX_AXIS_Z = 2 };

class oxCMatrix4d {
  public:
    // All zeros, not the identity: give the matrix a value before use.
    oxCMatrix4d();
    oxCMatrix4d(const oxCVector4d& row0, const oxCVector4d& row1, const oxCVector4d& row2,
                const oxCVector4d& row3);
    oxCMatrix4d(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                float m32, float m33);
    explicit oxCMatrix4d(float s);

    oxCMatrix4d& operator+=(const oxCMatrix4d& n);
    oxCMatrix4d& operator-=(const oxCMatrix4d& n);
    oxCMatrix4d& operator*=(float s);
    oxCMatrix4d& operator/=(float s);
    oxCMatrix4d operator-() const;

    float& getElement(int r, int c) { return m[4 * r + c]; }
    const float& getElement(int r, int c) const { return m[4 * r + c]; }

    oxCMatrix4d transpose() const;
    // Gauss-Jordan with partial pivoting; a singular matrix gives a meaningless result.
    oxCMatrix4d inverse() const;
    void identity();

    void translation(const oxCVector3d& t);
    void setTranslation(const oxCVector3d& t);
    oxCVector3d getTranslation() const { return oxCVector3d(m[3], m[7], m[11]); }
    void rotation(const oxCVector3d& axis, float angle);
    void rotationX(float angle);
    void rotationY(float angle);
    void rotationZ(float angle);
    void scaling(const oxCVector3d& s);
    void shearing(oxAxis axis, float a, float b);
    void perspective(float d);
    // A node's local matrix: p -> R * (scale * p - pivot) + pivot + translation, with
    // R = Ry * Rx * Rz (z turned first).
    void combined(const oxCVector3d& scale, const oxCVector3d& angles, const oxCVector3d& pivot,
                  const oxCVector3d& translation);

    // Rows 0 .. 2 applied to (p, 1): an affine point transform without division by w.
    inline void transform(const oxCVector3d& p, oxCVector3d& out) const;
    // All four rows applied to (p, 1).
    inline void transform34(const oxCVector3d& p, oxCVector4d& out) const;
    // The eight corners of min .. max: the lower face (x0 z0, x1 z0, x1 z1, x0 z1), then the
    // upper face in the same order.
    void transformBox(const oxCVector3d& min, const oxCVector3d& max, oxCVector3d out[8]) const;
    void transformBox34(const oxCVector3d& min, const oxCVector3d& max, oxCVector4d out[8]) const;
    // out[4c + r] = element (r, c): the layout of APIs that take row vectors, and of
    // column-major APIs.
    void copyTransposed(float out[16]) const;

  private:
    float m[16];
};

oxCMatrix4d operator+(const oxCMatrix4d& a, const oxCMatrix4d& b);
oxCMatrix4d operator-(const oxCMatrix4d& a, const oxCMatrix4d& b);
oxCMatrix4d operator*(const oxCMatrix4d& a, const oxCMatrix4d& b);
oxCMatrix4d operator*(const oxCMatrix4d& a, float s);
oxCMatrix4d operator*(float s, const oxCMatrix4d& a);
oxCMatrix4d operator/(const oxCMatrix4d& a, float s);
// Affine point transform: rows 0 .. 2 applied to (p, 1), no division by w.
inline oxCVector3d operator*(const oxCMatrix4d& a, const oxCVector3d& p) {
    auto row = [&a, &p](int r) {
        return a.getElement(r, 0) * p.x + a.getElement(r, 1) * p.y + a.getElement(r, 2) * p.z +
               a.getElement(r, 3);
    };
    return oxCVector3d(row(0), row(1), row(2));
}
inline oxCVector4d operator*(const oxCMatrix4d& a, const oxCVector4d& v) {
    auto row = [&a, &v](int r) {
        return a.getElement(r, 0) * v.x + a.getElement(r, 1) * v.y + a.getElement(r, 2) * v.z +
               a.getElement(r, 3) * v.w;
    };
    return oxCVector4d(row(0), row(1), row(2), row(3));
}
inline void oxCMatrix4d::transform(const oxCVector3d& p, oxCVector3d& out) const {
    out = *this * p;
}
inline void oxCMatrix4d::transform34(const oxCVector3d& p, oxCVector4d& out) const {
    out = *this * oxCVector4d(p, 1.0f);
}
bool operator==(const oxCMatrix4d& a, const oxCMatrix4d& b);
bool operator!=(const oxCMatrix4d& a, const oxCMatrix4d& b);
void swap(oxCMatrix4d& a, oxCMatrix4d& b);
std::ostream& operator<<(std::ostream& os, const oxCMatrix4d& a);
std::istream& operator>>(std::istream& is, oxCMatrix4d& a);

class oxCMatrix3d {
  public:
    // All zeros, not the identity.
    oxCMatrix3d();
    oxCMatrix3d(const oxCVector3d& row0, const oxCVector3d& row1, const oxCVector3d& row2);
    oxCMatrix3d(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                float m21, float m22);
    explicit oxCMatrix3d(float s);

    oxCMatrix3d& operator+=(const oxCMatrix3d& n);
    oxCMatrix3d& operator-=(const oxCMatrix3d& n);
    oxCMatrix3d& operator*=(float s);
    oxCMatrix3d& operator/=(float s);
    oxCMatrix3d operator-() const;

    float getElement(int r, int c) const { return m[3 * r + c]; }

    oxCMatrix3d transpose() const;
    oxCMatrix3d inverse() const;
    void identity();

    void translation(const oxCVector2d& t);
    // Rotation by angle degrees about the point centre.
    void rotation(const oxCVector2d& centre, float angle);
    void scaling(const oxCVector2d& s);

  private:
    friend oxCMatrix3d operator*(const oxCMatrix3d& a, const oxCMatrix3d& b);
    friend std::istream& operator>>(std::istream& is, oxCMatrix3d& a);

    float m[9];
};

oxCMatrix3d operator+(const oxCMatrix3d& a, const oxCMatrix3d& b);
oxCMatrix3d operator-(const oxCMatrix3d& a, const oxCMatrix3d& b);
oxCMatrix3d operator*(const oxCMatrix3d& a, const oxCMatrix3d& b);
oxCMatrix3d operator*(const oxCMatrix3d& a, float s);
oxCMatrix3d operator*(float s, const oxCMatrix3d& a);
oxCMatrix3d operator/(const oxCMatrix3d& a, float s);
oxCVector3d operator*(const oxCMatrix3d& a, const oxCVector3d& v);
// 2-D homogeneous point transform; row 2 is ignored.
oxCVector2d operator*(const oxCMatrix3d& a, const oxCVector2d& p);
bool operator==(const oxCMatrix3d& a, const oxCMatrix3d& b);
bool operator!=(const oxCMatrix3d& a, const oxCMatrix3d& b);
void swap(oxCMatrix3d& a, oxCMatrix3d& b);
std::ostream& operator<<(std::ostream& os, const oxCMatrix3d& a);
std::istream& operator>>(std::istream& is, oxCMatrix3d& a);
