// The game's one way of normalising a vector: the bit estimate 0x5F3759DF of the inverse square
// root refined by two Newton steps. Every machine of a network game computes the same bits with
// it, where a library square root might differ between builds.
#pragma once

#include "oxvector.h"

namespace fastNormal {

// 1/sqrt(x) for x > 0: the estimate, then y = y (1.5 - 0.5 x y^2) twice.
float inverseSqrt(float x);
// The vector scaled to length 1; a zero vector (or one whose squared length is not a positive
// finite number) is left as it is.
void normalise(oxCVector3d& v);

} // namespace fastNormal
