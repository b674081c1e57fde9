// Pixel formats on the CPU side: decoding the six colour formats into 8-bit channels and encoding
// them back, and resampling between sizes. Used by locks, copies, read-backs and the surface
// helpers. Not for callers.
#pragma once

#include "gfxtypes.h"

#include <cstdint>

struct gfxRgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const gfxRgba&) const = default;
};

// The colour of a packed 0xAARRGGBB word and back.
gfxRgba gfxRgbaOfArgb(uint32_t argb);
uint32_t gfxArgbOfRgba(gfxRgba c);

// Widens `count` pixels of a colour format into 8-bit channels: 5-bit channels as
// (v << 3) | (v >> 2), 6-bit as (v << 2) | (v >> 4), 4-bit as v * 17, a 1-bit alpha as 0 or
// 255, missing alpha as 255. Unknown formats give transparent black.
void gfxDecodePixels(gfxFormat format, const void* source, uint32_t count, gfxRgba* out);

// Narrows 8-bit channels into a colour format, rounding to the nearest value; X bits are set.
void gfxEncodePixels(gfxFormat format, const gfxRgba* source, uint32_t count, void* out);

// Resamples an image to another size with one of the filters of gfxsurfaceload.h (its low 16
// bits; the default and triangle take the area-weighted mean when shrinking and bilinear when
// growing; none copies without scaling, the rest transparent black).
void gfxResample(const gfxRgba* source, uint32_t sourceWidth, uint32_t sourceHeight, gfxRgba* out,
                 uint32_t width, uint32_t height, uint32_t filter);
