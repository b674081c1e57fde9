// What the slider, spinner and scaler share: the eased form of their animation time.
#pragma once

#include "oxvector.h"

#include <cmath>

// (1 - cos(t x 180 degrees)) / 2: starts and ends at rest.
inline float oxSmoothTime(float t) {
    return (1.0f - std::cos(oxDegToRad(t * 180.0f))) / 2.0f;
}
