// The engine's matrices (for column vectors) as the device takes them (for row vectors).
#pragma once

#include "gfxtypes.h"
#include "oxmatrix.h"

inline gfxMatrix oxDX8DeviceMatrix(const oxCMatrix4d& m) {
    gfxMatrix out;
    m.copyTransposed(&out.m[0][0]);
    return out;
}
