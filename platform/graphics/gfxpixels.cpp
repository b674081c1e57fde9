// Pixel format conversions and resampling on the CPU.
#include "gfxpixels.h"
#include "gfxsurfaceload.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Copying the top bits into the empty low ones stretches the range to both ends: 0 stays 0 and 31
// gives 248 | 7 = 255, where a bare shift would stop at 248. The argument must already be masked
// to its field width, here and in the two helpers below.
inline uint8_t widen5(uint32_t v) {
    return uint8_t((v << 3) | (v >> 2));
}
inline uint8_t widen6(uint32_t v) {
    return uint8_t((v << 2) | (v >> 4));
}
inline uint8_t widen4(uint32_t v) {
    return uint8_t(v * 17);
}
// Adding 127 before dividing rounds to the nearest step: 128 with max 31 gives (3968 + 127) / 255
// = 16. Widened values come back unchanged, since widen5(16) = 132 narrows to 16 again, so
// decoding and re-encoding keeps the colour bits.
inline uint32_t narrow(uint32_t c, uint32_t max) {
    return (c * max + 127) / 255;
}

// Builds the word byte by byte, low byte first, so neither the pointer's alignment nor the host's
// byte order matters.
uint16_t load16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
void store16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

uint32_t gfxFormatBytes(gfxFormat format) {
    switch (format) {
    case gfxFmtA8R8G8B8:
    case gfxFmtX8R8G8B8:
    case gfxFmtD24S8:
    case gfxFmtIndex32:
        return 4;
    case gfxFmtR5G6B5:
    case gfxFmtX1R5G5B5:
    case gfxFmtA1R5G5B5:
    case gfxFmtA4R4G4B4:
    case gfxFmtD16:
    case gfxFmtIndex16:
        return 2;
    default:
        return 0;
    }
}

// Relies on the enum keeping the colour formats in one unbroken run with these two at its ends.
bool gfxIsColourFormat(gfxFormat format) {
    return format >= gfxFmtA8R8G8B8 && format <= gfxFmtA4R4G4B4;
}

bool gfxFormatHasAlpha(gfxFormat format) {
    return format == gfxFmtA8R8G8B8 || format == gfxFmtA1R5G5B5 || format == gfxFmtA4R4G4B4;
}

gfxRgba gfxRgbaOfArgb(uint32_t v) {
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

uint32_t gfxArgbOfRgba(gfxRgba c) {
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

void gfxDecodePixels(gfxFormat format, const void* source, uint32_t count, gfxRgba* out) {
    const auto* p = static_cast<const uint8_t*>(source);
    switch (format) {
    case gfxFmtA8R8G8B8:
        for (uint32_t i = 0; i < count; ++i, p += 4)
            out[i] = {p[2], p[1], p[0], p[3]};
        return;
    case gfxFmtX8R8G8B8:
        for (uint32_t i = 0; i < count; ++i, p += 4)
            out[i] = {p[2], p[1], p[0], 255};
        return;
    case gfxFmtR5G6B5:
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const uint32_t v = load16(p);
            out[i] = {widen5(v >> 11), widen6((v >> 5) & 63), widen5(v & 31), 255};
        }
        return;
    case gfxFmtX1R5G5B5:
    case gfxFmtA1R5G5B5:
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const uint32_t v = load16(p);
            // The X format ignores its top bit: 0x7C00 is opaque red as X1R5G5B5 but red with
            // alpha 0 as A1R5G5B5.
            const uint8_t a = format == gfxFmtX1R5G5B5 || (v & 0x8000) ? 255 : 0;
            out[i] = {widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31), a};
        }
        return;
    case gfxFmtA4R4G4B4:
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const uint32_t v = load16(p);
            out[i] = {widen4((v >> 8) & 15), widen4((v >> 4) & 15), widen4(v & 15),
                      widen4(v >> 12)};
        }
        return;
    // The output is filled even here, so callers never read unset pixels; the source is not
    // touched.
    default:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = {};
        return;
    }
}

void gfxEncodePixels(gfxFormat format, const gfxRgba* source, uint32_t count, void* out) {
    auto* p = static_cast<uint8_t*>(out);
    switch (format) {
    case gfxFmtA8R8G8B8:
    case gfxFmtX8R8G8B8:
        for (uint32_t i = 0; i < count; ++i, p += 4) {
            gfxRgba c = source[i];
            if (format == gfxFmtX8R8G8B8)
                c.a = 255;
            store32(p, gfxArgbOfRgba(c));
        }
        return;
    case gfxFmtR5G6B5:
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const gfxRgba c = source[i];
            store16(p, (narrow(c.r, 31) << 11) | (narrow(c.g, 63) << 5) | narrow(c.b, 31));
        }
        return;
    case gfxFmtX1R5G5B5:
    case gfxFmtA1R5G5B5:
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const gfxRgba c = source[i];
            // The cut at 128 is rounding to the nearest of 0 and 255.
            const uint32_t a = format == gfxFmtX1R5G5B5 || c.a >= 128 ? 0x8000 : 0;
            store16(p, a | (narrow(c.r, 31) << 10) | (narrow(c.g, 31) << 5) | narrow(c.b, 31));
        }
        return;
    case gfxFmtA4R4G4B4:
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const gfxRgba c = source[i];
            store16(p, (narrow(c.a, 15) << 12) | (narrow(c.r, 15) << 8) | (narrow(c.g, 15) << 4) |
                           narrow(c.b, 15));
        }
        return;
    // Unlike decoding, an unknown format leaves the output as it was.
    default:
        return;
    }
}

namespace {

// One source pixel's share in a destination pixel. The weights of a destination pixel sum to 1
// apart from rounding, so a flat colour stays flat.
struct Tap {
    uint32_t index;
    float weight;
};

// The source pixels (and weights) each destination pixel of one axis takes.
std::vector<std::vector<Tap>> tapsOf(uint32_t from, uint32_t to, uint32_t filter) {
    // `from` must not be 0, or `from - 1` below would wrap; gfxResample handles empty images
    // before calling.
    std::vector<std::vector<Tap>> taps(to);
    const double ratio = double(from) / to;
    for (uint32_t x = 0; x < to; ++x) {
        auto& t = taps[x];
        if (filter == gfxFilterPoint) {
            // Samples at the destination pixel's centre: going from 4 to 2 picks source pixels 1
            // and 3.
            t.push_back({std::min(from - 1, uint32_t((x + 0.5) * ratio)), 1.0f});
        } else if (filter == gfxFilterLinear || ratio < 1.0) {
            // The 0.5 shifts convert between pixel edges and pixel centres. Going from 2 to 4, x =
            // 1 gives c = 0.25, so pixel 0 weighs 0.75 and pixel 1 weighs 0.25. At x = 0, c =
            // -0.25 and the clamp turns index -1 into 0, repeating the edge pixel.
            const double c = (x + 0.5) * ratio - 0.5;
            const double f = c - std::floor(c);
            const int64_t i0 = int64_t(std::floor(c));
            const auto clampIndex = [from](int64_t i) {
                return uint32_t(std::clamp<int64_t>(i, 0, int64_t(from) - 1));
            };
            t.push_back({clampIndex(i0), float(1.0 - f)});
            if (f > 0)
                t.push_back({clampIndex(i0 + 1), float(f)});
        } else { // area-weighted mean of the covered source pixels
            // Going from 3 to 2, the first pixel covers 0 to 1.5: source pixel 0 overlaps by 1 and
            // pixel 1 by 0.5, giving weights 2/3 and 1/3.
            const double lo = x * ratio, hi = (x + 1) * ratio;
            for (uint32_t i = uint32_t(lo); i < from && i < hi; ++i) {
                const double overlap = std::min<double>(hi, i + 1) - std::max<double>(lo, i);
                // Drops slivers that exist only through floating-point rounding.
                if (overlap > 1e-9)
                    t.push_back({i, float(overlap / ratio)});
            }
        }
    }
    return taps;
}

} // namespace

// Works on each axis separately, first across the rows and then down the columns, with taps
// computed once per column and row. The source and output must not overlap, since equal sizes are
// copied with memcpy.
void gfxResample(const gfxRgba* source, uint32_t sw, uint32_t sh, gfxRgba* out, uint32_t dw,
                 uint32_t dh, uint32_t filter) {
    if (dw == 0 || dh == 0)
        return;
    // Flags above the mask would otherwise defeat the equality tests on the filter here and in
    // tapsOf.
    filter &= gfxFilterMask;
    if (sw == dw && sh == dh) {
        std::memcpy(out, source, size_t(sw) * sh * sizeof(gfxRgba));
        return;
    }
    // An empty source also lands here, whatever the filter, and yields transparent black
    // throughout.
    if (filter == gfxFilterNone || sw == 0 || sh == 0) {
        for (uint32_t y = 0; y < dh; ++y)
            for (uint32_t x = 0; x < dw; ++x)
                out[size_t(y) * dw + x] = x < sw && y < sh ? source[size_t(y) * sw + x] : gfxRgba{};
        return;
    }
    const auto xt = tapsOf(sw, dw, filter);
    const auto yt = tapsOf(sh, dh, filter);
    // Holds dw by sh pixels of four floats, new width but old height. Staying in float means each
    // channel is rounded only once, at the end.
    std::vector<float> rows(size_t(dw) * sh * 4); // horizontal pass
    for (uint32_t y = 0; y < sh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& t : xt[x]) {
                const gfxRgba c = source[size_t(y) * sw + t.index];
                acc[0] += c.r * t.weight;
                acc[1] += c.g * t.weight;
                acc[2] += c.b * t.weight;
                acc[3] += c.a * t.weight;
            }
            std::memcpy(&rows[(size_t(y) * dw + x) * 4], acc, sizeof acc);
        }
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& t : yt[y]) {
                const float* c = &rows[(size_t(t.index) * dw + x) * 4];
                for (int k = 0; k < 4; ++k)
                    acc[k] += c[k] * t.weight;
            }
            uint8_t v[4];
            // The cast truncates, so adding 0.5 rounds to nearest; the clamp guards the byte range
            // against weights summing slightly off 1.
            for (int k = 0; k < 4; ++k)
                v[k] = uint8_t(std::clamp(int(acc[k] + 0.5f), 0, 255));
            out[size_t(y) * dw + x] = {v[0], v[1], v[2], v[3]};
        }
}
