// Uncompressed 32-bit TGA output.
#include "fgtga.h"

#include <cstdio>
#include <vector>

// Writes images and other files whole or not at all. The data goes to a ".part" file beside the
// target, which is renamed over it only after writing and closing succeed, so a failure leaves an
// earlier file of that name in place. fgWriteTga has fgEncodeTga build the complete image in
// memory, then passes it through the same path.
bool fgWriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error) {
    const std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = "cannot create " + temporary;
        return false;
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    // Closed even after a short write, to release the handle; buffered data can also fail only at
    // this point.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::vector<uint8_t> fgEncodeTga(int width, int height, const uint8_t* rgba) {
    // The header holds each side in 16 bits. The empty result is how fgWriteTga learns of a bad
    // size.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        return {};
    // The vector starts zeroed, so header fields not set below are 0.
    std::vector<uint8_t> file(18 + size_t(width) * size_t(height) * 4);
    uint8_t* h = file.data();
    h[2] = 2; // uncompressed true colour
    // Low byte first: a width of 300 is stored as 44, 1.
    h[12] = uint8_t(width);
    h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height);
    h[15] = uint8_t(height >> 8);
    h[16] = 32;
    h[17] = 8; // 8 alpha bits, origin at the bottom left
    uint8_t* out = file.data() + 18;
    // The last row goes first, to match the bottom-left origin.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            // TGA stores blue, green, red, alpha, so red and blue change places.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
            out[3] = row[x * 4 + 3];
        }
    }
    return file;
}

bool fgWriteTga(const std::string& path, int width, int height, const uint8_t* rgba,
                std::string& error) {
    const std::vector<uint8_t> file = fgEncodeTga(width, height, rgba);
    if (file.empty()) {
        error = "bad image size for " + path;
        return false;
    }
    return fgWriteWholeFile(path, file.data(), file.size(), error);
}
