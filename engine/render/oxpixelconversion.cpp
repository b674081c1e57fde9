// Pixel codecs, alpha tables and fallback chains of the engine's pixel formats.
#include "oxpixelconversion.h"

#include "oxpalette.h"

#include <algorithm>
#include <vector>

namespace {

// Copies the top three bits into the low end so the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132 and 0 stays 0. The argument must already be masked to 0..31.
inline int widen5(uint32_t v) {
    return int((v << 3) | (v >> 2));
}
// The six-bit counterpart of widen5: 63 gives 252 | 3 = 255 and 32 gives 128 | 2 = 130. Expects
// 0..63.
inline int widen6(uint32_t v) {
    return int((v << 2) | (v >> 4));
}
// Keeps the highest bits of an 8-bit channel by truncation, so 200 at 5 bits is 200 >> 3 = 25. The
// channel must lie in 0..255, since a larger or negative value would spill into the neighbouring
// fields when the caller packs the result.
inline uint32_t top(int channel, int bits) {
    return uint32_t(channel) >> (8 - bits);
}

// Only the low byte selects the entry, so callers can pass a whole A8P8 pixel without masking off
// its alpha.
oxCColour paletteColour(const oxCPalette* palette, uint32_t index) {
    if (!palette)
        return oxCColour(0, 0, 0, 255);
    return palette->getColour(int(index & 0xFF));
}

} // namespace

// The result is also the stride of the staging loops. With 0, oxWriteRawPixel writes nothing and
// oxReadRawPixel returns 0, so an unsized format leaves the raw buffer untouched.
int oxBytesPerPixel(oxImagePixelFormat format) {
    switch (format) {
    case OX_PIXEL_P8:
    case OX_PIXEL_L8:
        return 1;
    case OX_PIXEL_A8P8:
    case OX_PIXEL_A8L8:
    case OX_PIXEL_R5G6B5:
    case OX_PIXEL_A1R5G5B5:
    case OX_PIXEL_X1R5G5B5:
    case OX_PIXEL_A4R4G4B4:
    case OX_PIXEL_X1R5G5B5_16:
    case OX_PIXEL_X1B5G5R5:
    case OX_PIXEL_RESERVED18:
        return 2;
    case OX_PIXEL_X8R8G8B8_10:
    case OX_PIXEL_X8R8G8B8:
    case OX_PIXEL_R8G8B8A8:
    case OX_PIXEL_B8G8R8A8:
    case OX_PIXEL_A8B8G8R8:
    case OX_PIXEL_A8R8G8B8:
    case OX_PIXEL_X8B8G8R8:
        return 4;
    default:
        return 0;
    }
}

bool oxTextureFormatHasAlpha(oxImagePixelFormat format) {
    switch (format) {
    case OX_PIXEL_A8P8:
    case OX_PIXEL_A8L8:
    case OX_PIXEL_A1R5G5B5:
    case OX_PIXEL_A4R4G4B4:
    case OX_PIXEL_R8G8B8A8:
    case OX_PIXEL_B8G8R8A8:
    case OX_PIXEL_A8B8G8R8:
    case OX_PIXEL_A8R8G8B8:
        return true;
    default:
        return false;
    }
}

// X8R8G8B8 counts here because oxStagePixels and oxUnstagePixels carry its top byte as alpha,
// although oxDecodeImagePixel reports 255 for it.
bool oxImageFormatHasAlpha(oxImagePixelFormat format) {
    return format == OX_PIXEL_X8R8G8B8 || oxTextureFormatHasAlpha(format);
}

oxCColour oxDecodeImagePixel(oxImagePixelFormat format, uint32_t v, const oxCPalette* palette) {
    switch (format) {
    case OX_PIXEL_P8:
        return paletteColour(palette, v);
    // The colour comes from the palette, but the palette's own alpha is replaced by the pixel's
    // high byte.
    case OX_PIXEL_A8P8: {
        oxCColour c = paletteColour(palette, v);
        c.setAlpha(int(v >> 8 & 0xFF));
        return c;
    }
    case OX_PIXEL_L8:
        return oxCColour(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF), 255);
    case OX_PIXEL_A8L8:
        return oxCColour(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF), int(v >> 8 & 0xFF));
    case OX_PIXEL_R5G6B5:
        return oxCColour(widen5(v >> 11 & 31), widen6(v >> 5 & 63), widen5(v & 31), 255);
    case OX_PIXEL_A1R5G5B5:
        return oxCColour(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31),
                         (v & 0x8000) ? 255 : 0);
    case OX_PIXEL_X1R5G5B5:
    case OX_PIXEL_X1R5G5B5_16:
        return oxCColour(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31), 255);
    case OX_PIXEL_X1B5G5R5:
        return oxCColour(widen5(v & 31), widen5(v >> 5 & 31), widen5(v >> 10 & 31), 255);
    // Multiplying by 17 repeats the four bits: 8 becomes 136 (0x88) and 15 becomes 255.
    case OX_PIXEL_A4R4G4B4:
        return oxCColour(int(v >> 8 & 15) * 17, int(v >> 4 & 15) * 17, int(v & 15) * 17,
                         int(v >> 12 & 15) * 17);
    // The stored top byte is ignored and the pixel reads as opaque.
    case OX_PIXEL_X8R8G8B8_10:
    case OX_PIXEL_X8R8G8B8:
        return oxCColour(0xFF000000u | (v & 0xFFFFFFu));
    case OX_PIXEL_R8G8B8A8:
        return oxCColour(int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
    case OX_PIXEL_B8G8R8A8:
        return oxCColour(int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24), int(v & 0xFF));
    case OX_PIXEL_A8B8G8R8:
        return oxCColour(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24));
    case OX_PIXEL_A8R8G8B8:
        return oxCColour(v);
    case OX_PIXEL_X8B8G8R8:
        return oxCColour(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), 255);
    default:
        return oxCColour(255, 255, 255, 255);
    }
}

// The inverse of oxDecodeImagePixel up to lost low bits. For R5G6B5, (255, 128, 0) packs to 31 <<
// 11 | 32 << 5 = 0xFC00, which decodes to (255, 130, 0).
uint32_t oxEncodeImagePixel(oxImagePixelFormat format, const oxCColour& c,
                            const oxCPalette* palette) {
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue(), a = c.getAlpha();
    switch (format) {
    case OX_PIXEL_P8:
    case OX_PIXEL_A8P8: {
        const int index = palette ? palette->findColourNearest(c) : 0;
        // A negative search result falls back to entry 0, because as an unsigned value it would
        // overwrite the alpha byte.
        const uint32_t i = index < 0 ? 0u : uint32_t(index);
        return format == OX_PIXEL_P8 ? i : (i | uint32_t(a) << 8);
    }
    case OX_PIXEL_L8:
        return uint32_t(c.getIntensity());
    case OX_PIXEL_A8L8:
        return uint32_t(c.getIntensity()) | uint32_t(a) << 8;
    case OX_PIXEL_R5G6B5:
        return top(r, 5) << 11 | top(g, 6) << 5 | top(b, 5);
    // One bit of alpha is the channel's top bit, so 128 and above become opaque and 127 and below
    // transparent.
    case OX_PIXEL_A1R5G5B5:
        return top(a, 1) << 15 | top(r, 5) << 10 | top(g, 5) << 5 | top(b, 5);
    // The unused top bit is written as 1 here, while X1R5G5B5_16 below writes it as 0. Raw values
    // of the two formats therefore differ for the same colour.
    case OX_PIXEL_X1R5G5B5:
        return 0x8000u | top(r, 5) << 10 | top(g, 5) << 5 | top(b, 5);
    case OX_PIXEL_A4R4G4B4:
        return top(a, 4) << 12 | top(r, 4) << 8 | top(g, 4) << 4 | top(b, 4);
    case OX_PIXEL_X8R8G8B8_10:
    case OX_PIXEL_X8R8G8B8:
        return 0xFF000000u | (c.getARGB() & 0xFFFFFFu);
    case OX_PIXEL_R8G8B8A8:
        return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
    case OX_PIXEL_B8G8R8A8:
        return uint32_t(b) << 24 | uint32_t(g) << 16 | uint32_t(r) << 8 | uint32_t(a);
    case OX_PIXEL_A8B8G8R8:
        return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r);
    case OX_PIXEL_A8R8G8B8:
        return c.getARGB();
    case OX_PIXEL_X1R5G5B5_16:
        return top(r, 5) << 10 | top(g, 5) << 5 | top(b, 5);
    case OX_PIXEL_X1B5G5R5:
        return top(b, 5) << 10 | top(g, 5) << 5 | top(r, 5);
    case OX_PIXEL_X8B8G8R8:
        return 0xFF000000u | uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r);
    default:
        return 0;
    }
}

// Both palette formats are answered here, so the null palette passed on below is never looked up.
oxCColour oxDecodeTexturePixel(oxImagePixelFormat format, uint32_t raw) {
    switch (format) {
    case OX_PIXEL_P8:
        return oxCColour(0u);
    case OX_PIXEL_A8P8:
        return oxCColour(0, 0, 0, int(raw >> 8 & 0xFF));
    default:
        return oxDecodeImagePixel(format, raw, nullptr);
    }
}

uint32_t oxEncodeTexturePixel(oxImagePixelFormat format, const oxCColour& colour) {
    switch (format) {
    case OX_PIXEL_P8:
    case OX_PIXEL_A8P8:
        return 0;
    default:
        return oxEncodeImagePixel(format, colour, nullptr);
    }
}

// ---- the staging buffer of image conversions -----------------------------------------------

namespace {

// 8-bit channel to 4 bits, rounded to the nearest value.
inline uint32_t round4(uint32_t c) {
    // For example, 8 gives 247 / 255 = 0 and 9 gives 262 / 255 = 1, whereas top(9, 4) would give
    // 0.
    return (c * 15 + 127) / 255;
}

// One loop per source layout: read(i) gives the i-th raw pixel.
template <class Decode>
void stageEach(const uint8_t* raw, int bytes, size_t count, bool magentaKeyed, uint8_t* rgba,
               Decode decode) {
    // Each pixel becomes four bytes, so a source of one or two bytes per pixel cannot be staged in
    // place: the output would overrun pixels not yet read.
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        uint32_t c[4];
        decode(oxReadRawPixel(raw + i * size_t(bytes), bytes), c);
        // Tested on the decoded channels, before they are stored, and regardless of alpha: (250,
        // 0, 249) is cleared, (250, 1, 249) is kept.
        if (magentaKeyed && c[0] >= 248 && c[1] == 0 && c[2] >= 248)
            c[0] = c[1] = c[2] = c[3] = 0;
        for (int k = 0; k < 4; ++k)
            rgba[k] = uint8_t(c[k]);
    }
}

inline void set(uint32_t* c, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// One loop per target layout: pack(r, g, b, a) gives the raw pixel.
template <class Pack>
void unstageEach(const uint8_t* rgba, size_t count, int bytes, uint8_t* raw, Pack pack) {
    // The pack result is cut to the pixel's size on writing, so each pack function must place its
    // fields within that many bytes.
    for (size_t i = 0; i < count; ++i, rgba += 4)
        oxWriteRawPixel(
            raw + i * size_t(bytes), bytes,
            pack(uint32_t(rgba[0]), uint32_t(rgba[1]), uint32_t(rgba[2]), uint32_t(rgba[3])));
}

} // namespace

// Picks one decoder per format and runs it over the whole block. rgba needs room for count * 4
// bytes, and raw for count pixels of the format's size.
void oxStagePixels(oxImagePixelFormat format, const uint8_t* raw, size_t count,
                   const oxCPalette* palette, uint8_t* rgba) {
    // The range test depends on the enum's numeric order and covers codes 10 to 15. A8P8 is not
    // keyed.
    const bool magentaKeyed =
        format == OX_PIXEL_P8 || (format >= OX_PIXEL_X8R8G8B8_10 && format <= OX_PIXEL_A8R8G8B8);
    const int bytes = oxBytesPerPixel(format);
    switch (format) {
    case OX_PIXEL_P8:
    case OX_PIXEL_A8P8: {
        // One palette look-up per index value rather than per pixel.
        uint32_t table[256][4];
        // All 256 entries are filled, so any index byte is a valid subscript; without a palette
        // each one is opaque black.
        for (int i = 0; i < 256; ++i) {
            const oxCColour c = paletteColour(palette, uint32_t(i));
            set(table[i], uint32_t(c.getRed()), uint32_t(c.getGreen()), uint32_t(c.getBlue()),
                uint32_t(c.getAlpha()));
        }
        // P8 takes its alpha from the palette entry, A8P8 from the pixel's high byte.
        const bool p8 = format == OX_PIXEL_P8;
        stageEach(raw, bytes, count, magentaKeyed, rgba, [&](uint32_t v, uint32_t* c) {
            const uint32_t* t = table[v & 0xFF];
            set(c, t[0], t[1], t[2], p8 ? t[3] : v >> 8);
        });
        break;
    }
    case OX_PIXEL_L8:
        stageEach(raw, bytes, count, false, rgba,
                  [](uint32_t v, uint32_t* c) { set(c, v, v, v, 255); });
        break;
    case OX_PIXEL_A8L8:
        stageEach(raw, bytes, count, false, rgba,
                  [](uint32_t v, uint32_t* c) { set(c, v & 0xFF, v & 0xFF, v & 0xFF, v >> 8); });
        break;
    // The low bits stay zero, so 31 stages as 248 where oxDecodeImagePixel gives 255. Packing back
    // with top() restores the same field: 248 >> 3 = 31.
    case OX_PIXEL_R5G6B5:
        stageEach(raw, bytes, count, false, rgba, [](uint32_t v, uint32_t* c) {
            set(c, (v >> 11 & 31) << 3, (v >> 5 & 63) << 2, (v & 31) << 3, 255);
        });
        break;
    case OX_PIXEL_A1R5G5B5:
    case OX_PIXEL_X1R5G5B5: {
        // Only A1R5G5B5 consults bit 15; X1R5G5B5 stages as opaque whatever that bit holds.
        const bool opaque = format == OX_PIXEL_X1R5G5B5;
        stageEach(raw, bytes, count, false, rgba, [opaque](uint32_t v, uint32_t* c) {
            set(c, (v >> 10 & 31) << 3, (v >> 5 & 31) << 3, (v & 31) << 3,
                opaque || (v & 0x8000) ? 255u : 0u);
        });
        break;
    }
    case OX_PIXEL_A4R4G4B4:
        stageEach(raw, bytes, count, false, rgba, [](uint32_t v, uint32_t* c) {
            set(c, (v >> 8 & 15) << 4, (v >> 4 & 15) << 4, (v & 15) << 4, (v >> 12 & 15) << 4);
        });
        break;
    // Unlike X8R8G8B8 below, this format drops its top byte and stages with alpha 255.
    case OX_PIXEL_X8R8G8B8_10:
        stageEach(raw, bytes, count, magentaKeyed, rgba, [](uint32_t v, uint32_t* c) {
            set(c, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, 255);
        });
        break;
    case OX_PIXEL_X8R8G8B8:
    case OX_PIXEL_A8R8G8B8:
        stageEach(raw, bytes, count, magentaKeyed, rgba, [](uint32_t v, uint32_t* c) {
            set(c, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, v >> 24);
        });
        break;
    case OX_PIXEL_R8G8B8A8:
        stageEach(raw, bytes, count, magentaKeyed, rgba, [](uint32_t v, uint32_t* c) {
            set(c, v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
        });
        break;
    case OX_PIXEL_B8G8R8A8:
        stageEach(raw, bytes, count, magentaKeyed, rgba, [](uint32_t v, uint32_t* c) {
            set(c, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24, v & 0xFF);
        });
        break;
    case OX_PIXEL_A8B8G8R8:
        stageEach(raw, bytes, count, magentaKeyed, rgba, [](uint32_t v, uint32_t* c) {
            set(c, v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24);
        });
        break;
    default:
        // No reading: the pixels are transparent black.
        std::fill(rgba, rgba + count * 4, uint8_t(0));
        break;
    }
}

// Runs between staging and unstaging, so the key must match staged values: an R5G6B5 white stages
// as 248, 252, 248, 255 and does not equal a key of 255 in all channels. The key's alpha takes
// part in the comparison too.
void oxClearStagedKey(uint8_t* rgba, size_t count, const oxCColour& key) {
    const uint8_t k[4] = {uint8_t(key.getRed()), uint8_t(key.getGreen()), uint8_t(key.getBlue()),
                          uint8_t(key.getAlpha())};
    for (size_t i = 0; i < count; ++i, rgba += 4)
        if (std::equal(k, k + 4, rgba))
            std::fill(rgba, rgba + 4, uint8_t(0));
}

// Takes the buffer filled by oxStagePixels, usually for another format. Formats not singled out
// below go through oxEncodeImagePixel, so their packing is defined in one place.
void oxUnstagePixels(oxImagePixelFormat format, const uint8_t* rgba, size_t count,
                     const oxCPalette* palette, uint8_t* raw) {
    const int bytes = oxBytesPerPixel(format);
    switch (format) {
    case OX_PIXEL_P8:
    case OX_PIXEL_A8P8:
        // Into the palette by the nearest colour.
        unstageEach(rgba, count, bytes, raw,
                    [format, palette](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
                        return oxEncodeImagePixel(format, oxCColour(int(r), int(g), int(b), int(a)),
                                                  palette);
                    });
        break;
    // Red alone is stored, which is exact for pixels staged from a grey format because their three
    // colour channels are equal.
    case OX_PIXEL_L8:
        unstageEach(rgba, count, bytes, raw,
                    [](uint32_t r, uint32_t, uint32_t, uint32_t) { return r; });
        break;
    case OX_PIXEL_A8L8:
        unstageEach(rgba, count, bytes, raw,
                    [](uint32_t r, uint32_t, uint32_t, uint32_t a) { return r | a << 8; });
        break;
    case OX_PIXEL_A4R4G4B4:
        unstageEach(rgba, count, bytes, raw, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
            return round4(a) << 12 | round4(r) << 8 | round4(g) << 4 | round4(b);
        });
        break;
    // Packed here because oxEncodeImagePixel would force the top byte to 255 and lose the staged
    // alpha.
    case OX_PIXEL_X8R8G8B8:
        // The unused byte keeps the staged alpha.
        unstageEach(rgba, count, bytes, raw, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
            return a << 24 | r << 16 | g << 8 | b;
        });
        break;
    default:
        // The other layouts keep the top bits of each channel, as a colour written to the image.
        unstageEach(rgba, count, bytes, raw,
                    [format](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
                        return oxEncodeImagePixel(format, oxCColour(int(r), int(g), int(b), int(a)),
                                                  nullptr);
                    });
        break;
    }
}

namespace {

// One step of the texture chain. A8P8, for example, leads to A4R4G4B4, A1R5G5B5, X1R5G5B5_16 and
// then OX_PIXEL_UNKNOWN. A new entry must not lead back to an earlier format.
oxImagePixelFormat nextTextureFormat(oxImagePixelFormat f, bool wide, oxImagePixelFormat screen) {
    switch (f) {
    case OX_PIXEL_DEFAULT:
    case OX_PIXEL_AUTO:
        // A screen format that is itself a placeholder ends the chain, as it would otherwise lead
        // back here without naming a real layout.
        return screen == OX_PIXEL_DEFAULT || screen == OX_PIXEL_AUTO ? OX_PIXEL_UNKNOWN : screen;
    case OX_PIXEL_P8:
    case OX_PIXEL_A4R4G4B4:
        return OX_PIXEL_A1R5G5B5;
    case OX_PIXEL_A8P8:
    case OX_PIXEL_A8R8G8B8:
        return OX_PIXEL_A4R4G4B4;
    case OX_PIXEL_L8:
    case OX_PIXEL_X8R8G8B8:
        return OX_PIXEL_R5G6B5;
    // Wide goes to 32 bits and keeps all eight alpha bits; otherwise the 16-bit fallback keeps
    // four.
    case OX_PIXEL_A8L8:
        return wide ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_A4R4G4B4;
    case OX_PIXEL_R5G6B5:
    case OX_PIXEL_A1R5G5B5:
    case OX_PIXEL_RESERVED18:
        return OX_PIXEL_X1R5G5B5_16;
    case OX_PIXEL_X8R8G8B8_10:
    case OX_PIXEL_X8B8G8R8:
        return wide ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_R5G6B5;
    case OX_PIXEL_R8G8B8A8:
    case OX_PIXEL_B8G8R8A8:
    case OX_PIXEL_A8B8G8R8:
        return OX_PIXEL_A8R8G8B8;
    // X1R5G5B5, X1R5G5B5_16 and X1B5G5R5 have no fallback and end the chain here.
    default:
        return OX_PIXEL_UNKNOWN;
    }
}

// Differs from the texture chain in three places: the default and automatic formats go to A1R5G5B5
// rather than the screen's format, R8G8B8A8 goes straight to A4R4G4B4, and B8G8R8A8 depends on
// wide.
oxImagePixelFormat nextImageFormat(oxImagePixelFormat f, bool wide) {
    switch (f) {
    case OX_PIXEL_DEFAULT:
    case OX_PIXEL_AUTO:
    case OX_PIXEL_P8:
    case OX_PIXEL_A4R4G4B4:
        return OX_PIXEL_A1R5G5B5;
    case OX_PIXEL_A8P8:
    case OX_PIXEL_R8G8B8A8:
    case OX_PIXEL_A8R8G8B8:
        return OX_PIXEL_A4R4G4B4;
    case OX_PIXEL_L8:
    case OX_PIXEL_X8R8G8B8:
        return OX_PIXEL_R5G6B5;
    case OX_PIXEL_A8L8:
    case OX_PIXEL_B8G8R8A8:
        return wide ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_A4R4G4B4;
    case OX_PIXEL_R5G6B5:
    case OX_PIXEL_A1R5G5B5:
    case OX_PIXEL_RESERVED18:
        return OX_PIXEL_X1R5G5B5_16;
    case OX_PIXEL_X8R8G8B8_10:
    case OX_PIXEL_X8B8G8R8:
        return wide ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_R5G6B5;
    case OX_PIXEL_A8B8G8R8:
        return OX_PIXEL_A8R8G8B8;
    default:
        return OX_PIXEL_UNKNOWN;
    }
}

} // namespace

// The image chain does not use screenFormat.
oxImagePixelFormat oxNextPixelFormat(oxPixelFormatChain chain, oxImagePixelFormat format,
                                     bool wideTextures, oxImagePixelFormat screenFormat) {
    return chain == oxPixelFormatChain::TEXTURE
               ? nextTextureFormat(format, wideTextures, screenFormat)
               : nextImageFormat(format, wideTextures);
}

void oxFillTriangle(uint8_t* pixels, int size, int bytesPerPixel, const int xs[3], const int ys[3],
                    uint32_t raw) {
    if (size <= 0)
        return;
    // Clamping keeps the row indices inside the store. A triangle wholly above or below still gets
    // one row here, but no edge reaches it, so nothing is drawn.
    const int top = std::clamp(std::min({ys[0], ys[1], ys[2]}), 0, size - 1);
    const int bottom = std::clamp(std::max({ys[0], ys[1], ys[2]}), 0, size - 1);
    // Each row starts as an empty span, from size to -1, so a row that no edge touches is skipped
    // by the final loop.
    std::vector<int> least(size_t(size), size), most(size_t(size), -1);
    for (int e = 0; e < 3; ++e) {
        int xa = xs[e], ya = ys[e], xb = xs[(e + 1) % 3], yb = ys[(e + 1) % 3];
        // A horizontal edge would divide by zero below. Its end points are covered by the other
        // edges, but a triangle with all three points on one row draws nothing.
        if (ya == yb)
            continue;
        // Edges run downwards so that the row loop and the divisor yb - ya are positive.
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        for (int y = std::max(ya, top); y <= std::min(yb, bottom); ++y) {
            // Interpolates in 64 bits so the product cannot overflow, and truncates the offset
            // towards zero: from (0, 0) to (3, 2), row 1 gives 3 / 2 = 1.
            const int64_t x = (int64_t(y) - ya) * (int64_t(xb) - xa) / (int64_t(yb) - ya) + xa;
            const int cx = int(std::clamp<int64_t>(x, 0, size - 1));
            least[size_t(y)] = std::min(least[size_t(y)], cx);
            most[size_t(y)] = std::max(most[size_t(y)], cx);
        }
    }
    const size_t row = size_t(size) * size_t(bytesPerPixel);
    // Both ends of the span are included, so neighbouring triangles both write the pixels of a
    // shared edge.
    for (int y = top; y <= bottom; ++y)
        for (int x = least[size_t(y)]; x <= most[size_t(y)]; ++x)
            oxWriteRawPixel(pixels + size_t(y) * row + size_t(x) * size_t(bytesPerPixel),
                            bytesPerPixel, raw);
}
