// Helpers of the graphics stand-in's value types: vertex sizes and primitive counts.
#include "gfxtypes.h"

// Works out vertex sizes from format codes and vertex counts from primitive counts, answering 0
// for what it does not know.
uint32_t gfxFvfSize(uint32_t fvf) {
    const uint32_t known = gfxFvfXyz | gfxFvfXyzRhw | gfxFvfNormal | gfxFvfDiffuse | gfxFvfTex1;
    if (fvf & ~known)
        return 0;
    // Exactly one position bit must be set; both or neither ends in the last branch.
    const uint32_t position = fvf & (gfxFvfXyz | gfxFvfXyzRhw);
    if (position == gfxFvfXyz) {
    } else if (position == gfxFvfXyzRhw) {
        if (fvf & gfxFvfNormal) // transformed vertices are never lit
            return 0;
    } else {
        return 0;
    }
    // Code 0x152 gives 12 + 12 + 4 + 8 = 36 bytes, and 0x144 gives 16 + 4 + 8 = 28.
    uint32_t size = position == gfxFvfXyz ? 12 : 16;
    if (fvf & gfxFvfNormal)
        size += 12;
    if (fvf & gfxFvfDiffuse)
        size += 4;
    if (fvf & gfxFvfTex1)
        size += 8;
    return size;
}

uint32_t gfxPrimitiveVertexCount(gfxPrimitiveType type, uint32_t primCount) {
    // Without this, strips and fans would answer 2 for no primitives.
    if (primCount == 0)
        return 0;
    switch (type) {
    case gfxPrimTriangleList:
        return primCount * 3;
    case gfxPrimTriangleFan:
    case gfxPrimTriangleStrip:
        return primCount + 2;
    case gfxPrimLineList:
        return primCount * 2;
    case gfxPrimLineStrip:
        return primCount + 1;
    case gfxPrimPointList:
        return primCount;
    default:
        return 0;
    }
}
