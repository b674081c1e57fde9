// Pixel layouts of the engine's pixel formats.
#include "recordingpixels.h"

namespace oxtest {

namespace {

// Converts between colours and raw pixel values, and between raw values and bytes in memory. A
// write runs encodePixel and then writeRawPixel, a read runs readRawPixel and then decodePixel,
// with bytesPerPixel giving the width for the memory step. Narrow channels keep only their top
// bits on encoding and are widened again on decoding, so a round trip through a 16-bit format can
// change a colour. The functions hold no state, but encodePixel and decodePixel have to agree on
// the bit positions of each format.
uint32_t top(int channel, int bits) { return uint32_t(channel) >> (8 - bits); }
// Repeats the top bits in the low ones so that full scale stays full scale: 31 gives 248 | 7 =
// 255, where a plain shift would stop at 248. 16 gives 128 | 4 = 132.
int widen5(uint32_t v) { return int((v << 3) | (v >> 2)); }
// Same idea for six bits: 63 gives 252 | 3 = 255 and 32 gives 128 | 2 = 130.
int widen6(uint32_t v) { return int((v << 2) | (v >> 4)); }

} // namespace

int bytesPerPixel(oxImagePixelFormat format) {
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

uint32_t encodePixel(oxImagePixelFormat format, const oxCColour& c) {
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue(), a = c.getAlpha();
    switch (format) {
    // With no palette to search, no index can be matched to the colour, so index 0 is stored. A8P8
    // below does the same but keeps the alpha.
    case OX_PIXEL_P8:
        return 0;
    case OX_PIXEL_A8P8:
        return uint32_t(a) << 8;
    case OX_PIXEL_L8:
        return uint32_t(c.getIntensity());
    case OX_PIXEL_A8L8:
        return uint32_t(c.getIntensity()) | uint32_t(a) << 8;
    // Orange (255, 128, 0) becomes 31 << 11 | 32 << 5 | 0 = 0xFC00, and decodes to (255, 130, 0).
    case OX_PIXEL_R5G6B5:
        return top(r, 5) << 11 | top(g, 6) << 5 | top(b, 5);
    // One alpha bit: 127 is stored as clear, 128 as set, and decoding gives 0 or 255.
    case OX_PIXEL_A1R5G5B5:
        return (a >= 128 ? 0x8000u : 0u) | top(r, 5) << 10 | top(g, 5) << 5 | top(b, 5);
    // The unused top bit is written as 1 here but left 0 for X1R5G5B5_16. Decoding ignores it, so
    // only a comparison of raw values shows the difference.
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

oxCColour decodePixel(oxImagePixelFormat format, uint32_t v) {
    switch (format) {
    case OX_PIXEL_P8:
        return oxCColour(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF), 255);
    case OX_PIXEL_A8P8:
    case OX_PIXEL_A8L8:
        return oxCColour(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF), int(v >> 8 & 0xFF));
    case OX_PIXEL_L8:
        return oxCColour(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF), 255);
    case OX_PIXEL_R5G6B5:
        return oxCColour(widen5(v >> 11 & 31), widen6(v >> 5 & 63), widen5(v & 31), 255);
    case OX_PIXEL_A1R5G5B5:
        return oxCColour(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31),
                         v & 0x8000 ? 255 : 0);
    case OX_PIXEL_X1R5G5B5:
    case OX_PIXEL_X1R5G5B5_16:
        return oxCColour(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31), 255);
    case OX_PIXEL_X1B5G5R5:
        return oxCColour(widen5(v & 31), widen5(v >> 5 & 31), widen5(v >> 10 & 31), 255);
    // Multiplying by 17 repeats the four bits in both halves of the byte: 15 gives 255, 8 gives
    // 136.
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
    // A format without a layout here reads as opaque white whatever the raw value, while
    // encodePixel gives 0 for it.
    default:
        return oxCColour(255, 255, 255, 255);
    }
}

// The lowest byte comes first whatever the host's byte order: 0x34, 0x12 reads as 0x1234. A width
// of 0 touches no memory and gives 0.
uint32_t readRawPixel(const uint8_t* at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(at[i]) << (8 * i);
    return v;
}

void writeRawPixel(uint8_t* at, int bytes, uint32_t raw) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(raw >> (8 * i));
}

} // namespace oxtest
