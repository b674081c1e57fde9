// The two vertex layouts the driver draws with: the transformed 2-D vertex of 28 bytes and the
// lit 3-D vertex of 36 bytes. Colours are 0xAARRGGBB words (bytes blue, green, red, alpha).
#pragma once

#include <cstdint>

struct oxDX8Vertex2d {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(oxDX8Vertex2d) == 28, "the 2-D layout is 28 bytes");

struct oxDX8Vertex3d {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(oxDX8Vertex3d) == 36, "the 3-D layout is 36 bytes");
