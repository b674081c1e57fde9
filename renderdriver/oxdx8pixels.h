// Pixel formats as the driver's images and device textures keep them: bytes per pixel, which
// formats carry alpha, the reading and writing of one raw pixel as a colour, the chains of
// fallback formats that lead from a wanted format to one the device accepts, and the device
// format of an engine format.
#pragma once

#include "gfxtypes.h"
#include "oxcolour.h"
#include "oxpixelformat.h"

#include <cstdint>

class oxCDX8RenderContext;
class oxCPalette;

// 1, 2 or 4; 0 for the formats that stand for another (0, 1), 20 and anything unknown.
int oxDX8BytesPerPixel(oxImagePixelFormat format);

// A raw pixel of 1, 2 or 4 bytes, little-endian.
inline uint32_t oxDX8ReadRaw(const uint8_t* at, int bytes) {
    switch (bytes) {
    case 1:
        return at[0];
    case 2:
        return uint32_t(at[0]) | uint32_t(at[1]) << 8;
    case 4:
        return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
               uint32_t(at[3]) << 24;
    default:
        return 0;
    }
}
inline void oxDX8WriteRaw(uint8_t* at, int bytes, uint32_t raw) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(raw >> (8 * i));
}

// Images: formats 3, 5, 7, 9, 11, 12, 13, 14 and 15. Device textures: the same without 11.
bool oxDX8ImageFormatHasAlpha(oxImagePixelFormat format);
bool oxDX8TextureFormatHasAlpha(oxImagePixelFormat format);

// An image's pixel as a colour (getPixel): 5-bit channels widen as (v << 3) | (v >> 2), 6-bit as
// (v << 2) | (v >> 4), 4-bit as v * 17; palette formats look the index up (opaque black without
// a palette); formats without a reading give opaque white.
oxCColour oxDX8DecodeImagePixel(oxImagePixelFormat format, uint32_t raw, const oxCPalette* palette);
// A colour as an image's raw pixel (setPixel, fill): the top bits of each channel; palette
// formats take the nearest palette colour, grey formats the intensity.
uint32_t oxDX8EncodeImagePixel(oxImagePixelFormat format, const oxCColour& colour,
                               const oxCPalette* palette);

// The same for a device texture's locked pixels: palettised textures carry no colours (they
// read as transparent black and write 0), format 3 reads as black with its alpha.
oxCColour oxDX8DecodeTexturePixel(oxImagePixelFormat format, uint32_t raw);
uint32_t oxDX8EncodeTexturePixel(oxImagePixelFormat format, const oxCColour& colour);

// The device format that holds an engine format's pixels as they are (6, 7, 8, 9, 10, 11, 15);
// gfxFmtUnknown for the others.
gfxFormat oxDX8DeviceFormatOf(oxImagePixelFormat format);
// The engine format of a device colour format (X8R8G8B8 gives 11); OX_PIXEL_UNKNOWN otherwise.
oxImagePixelFormat oxDX8EngineFormatOf(gfxFormat format);

// Whether the device's texture-format table lists the format.
bool oxDX8IsTextureFormatSupported(const oxCDX8RenderContext* ctx, oxImagePixelFormat format);
// The device texture's chain: the wanted format, else its fallbacks in turn, until the table
// lists one; OX_PIXEL_UNKNOWN when none does.
oxImagePixelFormat oxDX8ResolveTextureFormat(oxCDX8RenderContext* ctx, oxImagePixelFormat format);
// The images' chain (a few formats fall back differently from the texture's).
oxImagePixelFormat resolvePixelFormat(oxCDX8RenderContext* ctx, oxImagePixelFormat format);
