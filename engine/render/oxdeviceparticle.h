// oxCDeviceParticle: one particle as the engine hands it to the render driver's drawParticles:
// an engine vertex (position, colour on the 0..255 scale, texture coordinates, and the normal,
// which is the direction of a streak) followed by the particle's size, its angle in degrees and
// the tile of the texture it shows.
#pragma once

#include "oxvertex.h"

#include <cstdint>

class oxCDeviceParticle : public oxCVertex {
  public:
    // Half the side of a camera-facing square; the length of a streak.
    float size = 0.0f;
    // Turn of the square about the line of sight, degrees.
    float angle = 0.0f;
    // Tile index, row by row, when the texture is cut into tiles.
    int32_t frame = 0;
};
