// The helper functions the driver uses beside the device: loading a surface from memory or from
// another surface with format conversion, scaling and a colour key, and filling a texture's
// lower mip levels from a level above.
#pragma once

#include "gfxdevice.h"

// Filters, as a value with optional flags.
enum : uint32_t {
    gfxFilterNone = 1,     // no scaling: pixels outside the source are transparent black
    gfxFilterPoint = 2,    // nearest pixel
    gfxFilterLinear = 3,   // bilinear
    gfxFilterTriangle = 4, // each destination pixel the area-weighted mean of what it covers
    gfxFilterBox = 5,      // mean of 2 x 2 blocks (halving); otherwise as triangle
    gfxFilterMask = 0xFFFF,
    gfxFilterDither = 0x80000,      // accepted, no effect (conversions round to the nearest value)
    gfxFilterDefault = 0xFFFFFFFFu, // triangle for loads, box for mip levels
};

// Converts the rectangle sourceRect (which must be given) of pixels in sourceFormat, rows
// sourcePitch bytes apart, into the destination rectangle (null: the whole surface), scaling
// with the filter. A colour key (0xAARRGGBB, 0 for none) turns source pixels equal to it, alpha
// included (formats without alpha read alpha 255), into transparent black. Palettes are not
// offered by this stand-in and are ignored.
gfxResult gfxLoadSurfaceFromMemory(gfxSurface* destination, const gfxPaletteEntry* destPalette,
                                   const gfxRect* destRect, const void* source,
                                   gfxFormat sourceFormat, uint32_t sourcePitch,
                                   const gfxPaletteEntry* sourcePalette, const gfxRect* sourceRect,
                                   uint32_t filter, uint32_t colourKey);

// As above, from a rectangle of another surface (null: all of it).
gfxResult gfxLoadSurfaceFromSurface(gfxSurface* destination, const gfxPaletteEntry* destPalette,
                                    const gfxRect* destRect, gfxSurface* source,
                                    const gfxPaletteEntry* sourcePalette, const gfxRect* sourceRect,
                                    uint32_t filter, uint32_t colourKey);

// Fills every level below sourceLevel from the level above it (box filter by default).
gfxResult gfxFilterTexture(gfxTexture* texture, const gfxPaletteEntry* palette,
                           uint32_t sourceLevel, uint32_t filter);
