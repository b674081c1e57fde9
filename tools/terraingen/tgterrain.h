// The terrain the generator makes: an (N+1) x (N+1) grid of heights (whole height units), water
// flags, terrain types and colours with the second land layer's blend; hills, a basin under the
// water level inside a rim, a plateau, and the surround at the border. It becomes the map's
// height and colour images.
#pragma once

#include "tgpicture.h"

#include <cstdint>
#include <vector>

struct TgTerrain {
    // The map's terrain types, as the height image's green channel holds them.
    enum Type : uint8_t { GRASS = 0, SAND = 1, ROCK = 2, PLATEAU = 3, SURROUND = 4 };

    int n = 0;
    int waterLevel = 0; // height units
    std::vector<int> heights;
    std::vector<bool> water;
    std::vector<uint8_t> types;
    std::vector<uint32_t> colours; // 0xAARRGGBB; alpha is the second land layer's blend

    size_t index(int x, int z) const { return size_t(x) + size_t(z) * size_t(n + 1); }

    // Red: height low byte, green: terrain type, blue: height high byte, alpha: water (255).
    TgPicture heightImage() const;
    // The colour word of every point: land colour and blend.
    TgPicture colourImage() const;
};

// The terrain of dimension n (a power of two, at least 32); with river, a river runs from
// the middle of the map to its eastern edge, where the skirmish level bridges it.
TgTerrain tgMakeTerrain(int n, bool river = false);

// The level's preview picture, side x side (a power of two): the terrain seen from above, its
// colours shaded by height, water blue; x along the map's x, rows along its z.
TgPicture tgPreview(const TgTerrain& terrain, int side);
