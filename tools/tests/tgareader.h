// A small TGA reader of the tests' own, kept apart from the generator's writer: uncompressed
// true colour (type 2) of 24 or 32 bits, either row order. Pixels come out as red, green,
// blue, alpha, top row first.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Holds a decoded picture as four bytes per pixel, with a loader that fills it from a file read
// whole into memory. The loader checks the header and the length before it touches the image, so
// on failure only the error text changes. The accessors do no bounds checks: x and y must lie
// inside a loaded image.
struct TestImage {
    int width = 0;
    int height = 0;
    bool hasAlphaBits = false;
    std::vector<uint8_t> rgba;
    uint8_t alpha(int x, int y) const {
        return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
    }
    const uint8_t* pixel(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

inline bool readTestTga(const std::string& path, TestImage& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    // A file that can't be opened gives an empty vector, so it is reported here too.
    if (f.size() < 18) {
        error = path + ": no TGA header";
        return false;
    }
    const int idLength = f[0];
    const int width = f[12] | f[13] << 8;
    const int height = f[14] | f[15] << 8;
    const int bits = f[16];
    if (f[1] != 0 || f[2] != 2 || (bits != 24 && bits != 32) || width == 0 || height == 0) {
        error = path + ": not an uncompressed true-colour TGA";
        return false;
    }
    const size_t bpp = size_t(bits / 8);
    const size_t start = 18 + size_t(idLength);
    if (f.size() < start + size_t(width) * size_t(height) * bpp) {
        error = path + ": pixel data ends early";
        return false;
    }
    const bool topDown = (f[17] & 0x20) != 0;
    out.width = width;
    out.height = height;
    // A 32-bit file may declare no alpha bits; its fourth byte is still copied, and only this flag
    // tells the difference.
    out.hasAlphaBits = bits == 32 && (f[17] & 0x0F) == 8;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 255);
    for (int row = 0; row < height; ++row) {
        // Without the top-down bit the bottom row is stored first: at height 4, stored row 0 lands
        // at y = 3.
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &f[start + (size_t(row) * size_t(width) + size_t(x)) * bpp];
            uint8_t* q = &out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // The file stores blue, green, red.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = bpp == 4 ? p[3] : 255;
        }
    }
    return true;
}
