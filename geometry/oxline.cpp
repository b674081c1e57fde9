// Angles, directions and text forms of line segments.
#include "oxline.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace {

// The signs of both arguments select the quadrant, so no division by x is needed and a vertical
// segment is fine. Two zeros give 0.
float atan2Degrees(float y, float x) {
    return oxRadToDeg(float(std::atan2(double(y), double(x))));
}

} // namespace

float oxCLine2d::angle() const {
    return atan2Degrees(B.y - A.y, B.x - A.x);
}

oxCVector2d oxCLine2d::direction() const {
    oxCVector2d d = B - A;
    d.normalize();
    return d;
}

std::ostream& operator<<(std::ostream& os, const oxCLine2d& line) {
    return os << line.getA() << '-' << line.getB();
}

std::istream& operator>>(std::istream& is, oxCLine2d& line) {
    return is >> line.A >> line.B;
}

float oxCLine3d::angle() const {
    return atan2Degrees(B.y - A.y, B.x - A.x);
}

float oxCLine3d::elevation() const {
    const float dx = B.x - A.x;
    const float dy = B.y - A.y;
    // The horizontal run is never negative, which keeps the result within -90 .. 90. From the
    // origin to (3, 4, 5) the run is 5 and the rise 5, so 45 degrees.
    return atan2Degrees(B.z - A.z, float(std::sqrt(double(dx * dx + dy * dy))));
}

std::ostream& operator<<(std::ostream& os, const oxCLine3d& line) {
    return os << line.getA() << '-' << line.getB();
}

std::istream& operator>>(std::istream& is, oxCLine3d& line) {
    return is >> line.A >> line.B;
}
