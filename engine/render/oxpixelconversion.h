// The one place of the engine's pixel-format conversions, kept by the render driver's images
// and device textures and by the test support's recording context alike: bytes per pixel,
// which formats carry alpha, one raw pixel read and written as a colour, an image's pixels
// passed through the staging buffer of a format conversion, the chains of
// fallback formats that lead from a wanted format to one the device accepts, and the triangle
// fill of a texture's square pixel store.
#pragma once

#include "oxcolour.h"
#include "oxpixelformat.h"

#include <cstddef>
#include <cstdint>

class oxCPalette;

// 1, 2 or 4; 0 for the formats that stand for another (0, 1), 20 and anything unknown.
int oxBytesPerPixel(oxImagePixelFormat format);

// A raw pixel of 1, 2 or 4 bytes, little-endian.
inline uint32_t oxReadRawPixel(const uint8_t* at, int bytes) {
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
inline void oxWriteRawPixel(uint8_t* at, int bytes, uint32_t raw) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(raw >> (8 * i));
}

// Images: formats 3, 5, 7, 9, 11, 12, 13, 14 and 15. Device textures: the same without 11.
bool oxImageFormatHasAlpha(oxImagePixelFormat format);
bool oxTextureFormatHasAlpha(oxImagePixelFormat format);

// An image's pixel as a colour (getPixel): 5-bit channels widen as (v << 3) | (v >> 2), 6-bit as
// (v << 2) | (v >> 4), 4-bit as v * 17; palette formats look the index up (opaque black without
// a palette); formats without a reading give opaque white.
oxCColour oxDecodeImagePixel(oxImagePixelFormat format, uint32_t raw, const oxCPalette* palette);
// A colour as an image's raw pixel (setPixel, fill): the top bits of each channel; palette
// formats take the nearest palette colour (index 0 without a palette), grey formats the
// intensity.
uint32_t oxEncodeImagePixel(oxImagePixelFormat format, const oxCColour& colour,
                            const oxCPalette* palette);

// The same for a device texture's locked pixels: palettised textures carry no colours (they
// read as transparent black and write 0), format 3 reads as black with its alpha.
oxCColour oxDecodeTexturePixel(oxImagePixelFormat format, uint32_t raw);
uint32_t oxEncodeTexturePixel(oxImagePixelFormat format, const oxCColour& colour);

// An image's format conversion passes its pixels through a staging buffer of red, green, blue
// and alpha bytes. Staging differs from getPixel: 16-bit channels are shifted without repeating
// their top bits (a 16-bit white of format 6 stages as 248, 252, 248, 255), 4-bit ones as
// v << 4. Magenta (red and blue at least 248, no green) of the palettised and 32-bit formats
// stages as transparent black; formats without a reading stage as transparent black.
void oxStagePixels(oxImagePixelFormat format, const uint8_t* raw, size_t count,
                   const oxCPalette* palette, uint8_t* rgba);
// Staged pixels equal to the colour key in all four channels become transparent black.
void oxClearStagedKey(uint8_t* rgba, size_t count, const oxCColour& key);
// Staged pixels written as raw pixels: grey formats take the staged red, 4-bit channels are
// rounded to the nearest value (as the device's surface loader makes them), the others take
// the top bits; palette formats the nearest palette colour.
void oxUnstagePixels(oxImagePixelFormat format, const uint8_t* rgba, size_t count,
                     const oxCPalette* palette, uint8_t* raw);

// The chains of fallback formats: the device texture's, and the image's (a few formats fall
// back differently). wideTextures: adapter 0's record asks for 32-bit textures. The texture
// chain goes from the default and automatic formats to the screen's format.
enum class oxPixelFormatChain { TEXTURE, IMAGE };
// The format to try after `format` on a chain; OX_PIXEL_UNKNOWN at the chain's end.
oxImagePixelFormat oxNextPixelFormat(oxPixelFormatChain chain, oxImagePixelFormat format,
                                     bool wideTextures, oxImagePixelFormat screenFormat);
// The wanted format, else its fallbacks in turn, until supported(format) accepts one;
// OX_PIXEL_UNKNOWN when none does.
template <class Supported>
oxImagePixelFormat oxResolvePixelFormat(oxPixelFormatChain chain, oxImagePixelFormat format,
                                        bool wideTextures, oxImagePixelFormat screenFormat,
                                        Supported supported) {
    // Every chain ends within a handful of steps; the bound only guards against a screen
    // format that would lead back to itself.
    for (int step = 0; step < 12 && format != OX_PIXEL_UNKNOWN; ++step) {
        if (supported(format))
            return format;
        format = oxNextPixelFormat(chain, format, wideTextures, screenFormat);
    }
    return OX_PIXEL_UNKNOWN;
}

// Fills the triangle (xs[i], ys[i]) with one raw pixel in a square store of side `size`, rows
// of size pixels of bytesPerPixel each: every row from the leftmost to the rightmost point its
// edges cross, clamped to the store.
void oxFillTriangle(uint8_t* pixels, int size, int bytesPerPixel, const int xs[3], const int ys[3],
                    uint32_t raw);
