// Pixels of the recording context's images and textures: bytes per pixel of each engine pixel
// format and the conversion of one raw pixel to and from a colour, as the driver lays them out.
// There are no palettes here: palette indices read as grey.
#pragma once

#include "oxcolour.h"
#include "oxpixelformat.h"

#include <cstdint>

namespace oxtest {

// 1, 2 or 4; 0 for the formats that stand for another (0, 1) or are unknown.
int bytesPerPixel(oxImagePixelFormat format);
uint32_t encodePixel(oxImagePixelFormat format, const oxCColour& colour);
oxCColour decodePixel(oxImagePixelFormat format, uint32_t raw);
uint32_t readRawPixel(const uint8_t* at, int bytes);
void writeRawPixel(uint8_t* at, int bytes, uint32_t raw);

} // namespace oxtest
