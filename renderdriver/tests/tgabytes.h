// Small TGA files made in memory for the driver's image and texture tests: grey, colour-mapped
// and 32-bit pictures, rows stored top row first.
#pragma once

#include "oxcolour.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dx8tga {

inline void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The 18-byte header: image type 1 (colour-mapped, 256 entries of 32 bits), 2 (true colour,
// 32 bits) or 3 (grey, 8 bits), top-left origin.
inline std::vector<uint8_t> header(int type, int width, int height) {
    std::vector<uint8_t> out;
    out.push_back(0);                  // id length
    out.push_back(type == 1 ? 1 : 0);  // colour map present
    out.push_back(uint8_t(type));      // image type
    put16(out, 0);                     // first colour-map entry
    put16(out, type == 1 ? 256 : 0);   // colour-map length
    out.push_back(type == 1 ? 32 : 0); // colour-map entry size
    put16(out, 0);                     // x origin
    put16(out, 0);                     // y origin
    put16(out, width);
    put16(out, height);
    out.push_back(type == 2 ? 32 : 8);                  // bits per pixel
    out.push_back(uint8_t(0x20 | (type == 2 ? 8 : 0))); // top-left, alpha bits
    return out;
}

// A 32-bit picture whose pixel (x, y) is colour(x, y).
template <class F> std::vector<uint8_t> colour32(int width, int height, F colour) {
    std::vector<uint8_t> out = header(2, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const oxCColour c = colour(x, y);
            out.push_back(uint8_t(c.getBlue()));
            out.push_back(uint8_t(c.getGreen()));
            out.push_back(uint8_t(c.getRed()));
            out.push_back(uint8_t(c.getAlpha()));
        }
    return out;
}

// An 8-bit grey picture whose pixel (x, y) is grey(x, y).
template <class F> std::vector<uint8_t> grey8(int width, int height, F grey) {
    std::vector<uint8_t> out = header(3, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(uint8_t(grey(x, y)));
    return out;
}

// A colour-mapped picture: palette(i) for the 256 entries, index(x, y) for the pixels.
template <class P, class F>
std::vector<uint8_t> indexed8(int width, int height, P palette, F index) {
    std::vector<uint8_t> out = header(1, width, height);
    for (int i = 0; i < 256; ++i) {
        const oxCColour c = palette(i);
        out.push_back(uint8_t(c.getBlue()));
        out.push_back(uint8_t(c.getGreen()));
        out.push_back(uint8_t(c.getRed()));
        out.push_back(uint8_t(c.getAlpha()));
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(uint8_t(index(x, y)));
    return out;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace dx8tga
