// The parts of a node's turn worked out alone. The sines and cosines of its three angles, kept
// from one transform to the next: a node placed on the ground makes its matrix twice a frame,
// the second time with its heading and the first time with its pitch and roll as the time
// before. And the heading of a direction without its pitch.
#pragma once

#include "oxmatrix.h"
#include "oxvector.h"

#include <cstdint>

class oxCTurnSines {
  public:
    // The angles (pitch, heading, bank) in degrees; only those that differ bit for bit from
    // the last ones are worked out again, each as oxDetail::sinCos gives it.
    void set(const oxCVector3d& degrees);
    float sine(int axis) const { return s[axis]; }
    float cosine(int axis) const { return c[axis]; }

  private:
    uint32_t bits[3] = {};
    float s[3] = {}, c[3] = {};
    bool known = false;
};

// oxCMatrix4d::combined from the sines and cosines of its angles.
void oxCombined(oxCMatrix4d& m, const oxCVector3d& scale, const oxCTurnSines& turn,
                const oxCVector3d& pivot, const oxCVector3d& translation);

// The heading toAngles gives the direction, without working out its pitch.
float oxHeadingOf(const oxCVector3d& direction);
