// Line segments in two and three dimensions: length, angles and direction.
#pragma once

#include "oxvector.h"

#include <iosfwd>

class oxCLine2d {
  public:
    oxCLine2d() {}
    oxCLine2d(float ax, float ay, float bx, float by) : A(ax, ay), B(bx, by) {}
    oxCLine2d(const oxCVector2d& a, const oxCVector2d& b) : A(a), B(b) {}

    const oxCVector2d& getA() const { return A; }
    const oxCVector2d& getB() const { return B; }
    void setA(float x, float y) { A.setValue(x, y); }
    void setA(const oxCVector2d& v) { A = v; }
    void setB(float x, float y) { B.setValue(x, y); }
    void setB(const oxCVector2d& v) { B = v; }

    float length() const { return (B - A).length(); }
    // Degrees in (-180, 180].
    float angle() const;
    // Unit vector from A to B; a zero segment gives the zero vector.
    oxCVector2d direction() const;

    friend std::istream& operator>>(std::istream& is, oxCLine2d& line);

  private:
    oxCVector2d A;
    oxCVector2d B;
};

std::ostream& operator<<(std::ostream& os, const oxCLine2d& line);

class oxCLine3d {
  public:
    oxCLine3d() {}
    oxCLine3d(float ax, float ay, float az, float bx, float by, float bz)
        : A(ax, ay, az), B(bx, by, bz) {}
    oxCLine3d(const oxCVector3d& a, const oxCVector3d& b) : A(a), B(b) {}

    const oxCVector3d& getA() const { return A; }
    const oxCVector3d& getB() const { return B; }
    void setA(float x, float y, float z) { A.setValue(x, y, z); }
    void setA(const oxCVector3d& v) { A = v; }
    void setB(float x, float y, float z) { B.setValue(x, y, z); }
    void setB(const oxCVector3d& v) { B = v; }

    float length() const { return (B - A).length(); }
    // Heading in the x-y plane, degrees in (-180, 180].
    float angle() const;
    // Angle above the x-y plane in degrees: here z is the up axis.
    float elevation() const;
    oxCVector3d direction() const { return (B - A).normalized(); }
    oxCVector3d interp(float t) const { return A + t * (B - A); }

    friend std::istream& operator>>(std::istream& is, oxCLine3d& line);

  private:
    oxCVector3d A;
    oxCVector3d B;
};

std::ostream& operator<<(std::ostream& os, const oxCLine3d& line);
