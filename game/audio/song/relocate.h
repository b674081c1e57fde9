// relocateImage: binds a "DASM" image to where it lies in memory. The header holds the offset of
// the data (byte 4) and of the relocation list (byte 8), 32-bit little-endian words. The list is
// the image offset of the first place to patch and a mode byte (0 patches), then a byte stream
// of distances to the next place: 0 ends it, 1 advances 253 and reads another byte, 2 is followed
// by a new mode byte and then the distance. Every place reached in patch mode has the base added
// to its 32-bit word (the low 32 bits of the base's address).
#pragma once

#include <cstddef>
#include <cstdint>

// The data's base, or null when the image is not one or anything it names lies outside it (then
// nothing is patched).
uint8_t* relocateImage(uint8_t* image, size_t size);
