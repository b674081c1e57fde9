// A unit direction packed into 16 bits as whole degrees of heading and elevation, expanded
// again by table look-ups only.
#pragma once

#include "oxvector.h"

#include <cstdint>

class oxCNormal3d {
  public:
    // sine[i] = sin((i - 90) degrees) for i = 0 .. 539; all zero until init fills it.
    static float sine[540];

    // heading * 181 + elevation + 90, heading 0 .. 359 and elevation -90 .. 90 in whole degrees.
    uint16_t value;

    oxCNormal3d() : value(0) {}
    oxCNormal3d(const oxCVector3d& v) { compress(v); }

    // Fills the sine table; expand needs it. Calling it again rewrites the same values.
    static void init();

    void compress(const oxCVector3d& v);
    void expand(oxCVector3d& out) const;
};
