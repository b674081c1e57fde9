// Pixel codecs, alpha tables and fallback chains of the engine's pixel formats.
#include "oxpixelconversion.h"

#include "oxpalette.h"

#include <algorithm>
#include <vector>

namespace {

inline int widen5(uint32_t v) {
    return int((v << 3) | (v >> 2));
}
inline int widen6(uint32_t v) {
    return int((v << 2) | (v >> 4));
}
inline uint32_t top(int channel, int bits) {
    return uint32_t(channel) >> (8 - bits);
}

oxCColour paletteColour(const oxCPalette* palette, uint32_t index) {
    if (!palette)
        return oxCColour(0, 0, 0, 255);
    return palette->getColour(int(index & 0xFF));
}

} // namespace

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

bool oxImageFormatHasAlpha(oxImagePixelFormat format) {
    return format == OX_PIXEL_X8R8G8B8 || oxTextureFormatHasAlpha(format);
}

oxCColour oxDecodeImagePixel(oxImagePixelFormat format, uint32_t v, const oxCPalette* palette) {
    switch (format) {
    case OX_PIXEL_P8:
        return paletteColour(palette, v);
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
    case OX_PIXEL_A4R4G4B4:
        return oxCColour(int(v >> 8 & 15) * 17, int(v >> 4 & 15) * 17, int(v & 15) * 17,
                         int(v >> 12 & 15) * 17);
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

uint32_t oxEncodeImagePixel(oxImagePixelFormat format, const oxCColour& c,
                            const oxCPalette* palette) {
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue(), a = c.getAlpha();
    switch (format) {
    case OX_PIXEL_P8:
    case OX_PIXEL_A8P8: {
        const int index = palette ? palette->findColourNearest(c) : 0;
        const uint32_t i = index < 0 ? 0u : uint32_t(index);
        return format == OX_PIXEL_P8 ? i : (i | uint32_t(a) << 8);
    }
    case OX_PIXEL_L8:
        return uint32_t(c.getIntensity());
    case OX_PIXEL_A8L8:
        return uint32_t(c.getIntensity()) | uint32_t(a) << 8;
    case OX_PIXEL_R5G6B5:
        return top(r, 5) << 11 | top(g, 6) << 5 | top(b, 5);
    case OX_PIXEL_A1R5G5B5:
        return top(a, 1) << 15 | top(r, 5) << 10 | top(g, 5) << 5 | top(b, 5);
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

namespace {

oxImagePixelFormat nextTextureFormat(oxImagePixelFormat f, bool wide, oxImagePixelFormat screen) {
    switch (f) {
    case OX_PIXEL_DEFAULT:
    case OX_PIXEL_AUTO:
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
    default:
        return OX_PIXEL_UNKNOWN;
    }
}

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
    const int top = std::clamp(std::min({ys[0], ys[1], ys[2]}), 0, size - 1);
    const int bottom = std::clamp(std::max({ys[0], ys[1], ys[2]}), 0, size - 1);
    std::vector<int> least(size_t(size), size), most(size_t(size), -1);
    for (int e = 0; e < 3; ++e) {
        int xa = xs[e], ya = ys[e], xb = xs[(e + 1) % 3], yb = ys[(e + 1) % 3];
        if (ya == yb)
            continue;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        for (int y = std::max(ya, top); y <= std::min(yb, bottom); ++y) {
            const int64_t x = (int64_t(y) - ya) * (int64_t(xb) - xa) / (int64_t(yb) - ya) + xa;
            const int cx = int(std::clamp<int64_t>(x, 0, size - 1));
            least[size_t(y)] = std::min(least[size_t(y)], cx);
            most[size_t(y)] = std::max(most[size_t(y)], cx);
        }
    }
    const size_t row = size_t(size) * size_t(bytesPerPixel);
    for (int y = top; y <= bottom; ++y)
        for (int x = least[size_t(y)]; x <= most[size_t(y)]; ++x)
            oxWriteRawPixel(pixels + size_t(y) * row + size_t(x) * size_t(bytesPerPixel),
                            bytesPerPixel, raw);
}
