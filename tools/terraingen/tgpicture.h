// The pictures the terrain generator writes: a terrain's height and colour images and the
// textures its map uses (land, second land, water and its companion, a decal, the cursor atlas),
// each as red, green, blue and alpha bytes, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TgPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    TgPicture() = default;
    TgPicture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* at(int x, int y) const {
        return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
    void set(int x, int y, int r, int g, int b, int a);
    // Writes it as an uncompressed 32-bit TGA.
    bool save(const std::string& path, std::string& error) const;
};

// The textures, each a square of the given side (a power of two).
TgPicture tgGrassTexture(int side);
TgPicture tgRockTexture(int side);
// Water as the reflection shows through it; the companion is opaque, for water without one.
TgPicture tgWaterTexture(int side, bool opaque);
// A crater: dark in the middle, fading to transparent at its rim and border.
TgPicture tgCraterTexture(int side);
// Four by four cursors, each a cell of side / 4, told apart by colour (row) and mark (column).
TgPicture tgCursorAtlas(int side);
