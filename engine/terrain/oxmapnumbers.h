// Number conversions the terrain shares: truncation toward zero as the C conversion does it, kept
// inside the target's range (NaN gives 0), so that odd heights, scales or light values never
// reach an undefined conversion.
#pragma once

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
