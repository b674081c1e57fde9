// objsize in an archive, and its snap to halves.
#include "catalogue/objsize.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<objsize> objsizeFactory("objsize");

float half(float v) {
    // 1.8 doubles to 3.6, is cut to 3 and halves to 1.5; -0.4 doubles to -0.8 and ends as zero,
    // not as -0.5.
    return std::trunc(v * 2.0f) * 0.5f;
}
} // namespace

void objsize::serialize(poCArchive& archive, bool loading) {
    archive.serialize(x, loading);
    archive.serialize(y, loading);
    archive.serialize(z, loading);
}

void objsize::snapToHalf() {
    x = half(x);
    y = half(y);
    z = half(z);
}
