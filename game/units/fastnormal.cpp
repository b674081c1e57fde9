// The inverse square root estimate and the normalisation built on it.
#include "units/fastnormal.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "oxlockstep.h"

namespace fastNormal {

// Scales a vector to unit length through a bit-level estimate of the reciprocal square root, so
// normalise() needs one multiplication per component and no division.
float inverseSqrt(float x) {
    const float half = 0.5f * x;
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float y = 0.0f;
    std::memcpy(&y, &bits, sizeof y);
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return y;
}

void normalise(oxCVector3d& v) {
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(squared > 0.0f) || !std::isfinite(squared))
        return;
    const float k = inverseSqrt(squared);
    v.x *= k;
    v.y *= k;
    v.z *= k;
}

} // namespace fastNormal
