// Packing and unpacking of 16-bit normals.
#include "oxnormal.h"

#include <cmath>

float oxCNormal3d::sine[540];

void oxCNormal3d::init() {
    for (int i = 0; i < 540; ++i)
        sine[i] = float(std::sin(double(oxDegToRad(float(i - 90)))));
}

void oxCNormal3d::compress(const oxCVector3d& v) {
    const oxCVector3d n = v.normalized();
    const float flat = float(std::sqrt(double(n.x * n.x + n.z * n.z)));
    const float headingDegrees = oxRadToDeg(float(std::atan2(double(n.z), double(n.x))));
    const float elevationDegrees = oxRadToDeg(float(std::atan2(double(n.y), double(flat))));
    if (std::isnan(headingDegrees) || std::isnan(elevationDegrees)) {
        value = 90; // not a direction: pack as the zero vector does
        return;
    }
    // Conversion to int truncates toward zero, as the packed format expects.
    int heading = int(headingDegrees);
    const int elevation = int(elevationDegrees);
    while (heading < 0)
        heading += 360;
    value = uint16_t(heading * 181 + elevation + 90);
}

void oxCNormal3d::expand(oxCVector3d& out) const {
    const int e = value % 181;
    const int h = value / 181;
    // Values above 65,159 are not produced by compress; keep them inside the table anyway.
    const int hh = h < 360 ? h : 359;
    out.y = sine[e];
    out.x = sine[180 + hh] * sine[90 + e];
    out.z = sine[90 + hh] * sine[90 + e];
}
