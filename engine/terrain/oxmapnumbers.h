// Number conversions the terrain shares: truncation toward zero as the C conversion does it, kept
// inside the target's range (NaN gives 0), so that odd heights, scales or light values never
// reach an undefined conversion.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

inline int oxMapTruncate(float v) {
    if (!(v > -2147483648.0f))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0f)
        return INT32_MAX;
    return int(v);
}

inline int64_t oxMapTruncate64(double v) {
    if (!(v > -9.2e18))
        return v != v ? 0 : INT64_MIN;
    if (v >= 9.2e18)
        return INT64_MAX;
    return int64_t(v);
}

// A colour channel: truncated toward zero, clamped to 0..255.
inline int oxMapChannel(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return int(v);
}

// A level kept in map units (whole height units x height scale) back in whole height units,
// truncated: a quotient that lies within float error of a whole number is that number, so that
// a level set as 15 units at scale 0.02 reads 15, not 14.
inline int oxMapWholeUnits(float level, float scale) {
    const float q = level / scale;
    const float nearest = std::nearbyint(q);
    if (std::fabs(q - nearest) <= 1e-5f * std::max(1.0f, std::fabs(q)))
        return oxMapTruncate(nearest);
    return oxMapTruncate(q);
}
