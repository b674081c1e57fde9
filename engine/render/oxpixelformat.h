// oxImagePixelFormat: the pixel-format codes that textures, images and the render context share.
// The codes are part of the contract with the render driver, so they never change value.
#pragma once

#include <cstdint>

enum oxImagePixelFormat : int32_t {
    OX_PIXEL_DEFAULT = 0,      // textures: the screen's format; images: keep the current format
    OX_PIXEL_AUTO = 1,         // textures: the screen's format; images: the file's own layout
    OX_PIXEL_P8 = 2,           // 8-bit palette index
    OX_PIXEL_A8P8 = 3,         // palette index (low byte), alpha (high byte)
    OX_PIXEL_L8 = 4,           // 8-bit grey
    OX_PIXEL_A8L8 = 5,         // grey (low byte), alpha (high byte)
    OX_PIXEL_R5G6B5 = 6,       // 16 bits, red in the top bits
    OX_PIXEL_A1R5G5B5 = 7,     // 16 bits, one bit of alpha
    OX_PIXEL_X1R5G5B5 = 8,     // 16 bits, top bit unused
    OX_PIXEL_A4R4G4B4 = 9,     // 16 bits, four per channel
    OX_PIXEL_X8R8G8B8_10 = 10, // 32 bits 0xXXRRGGBB, written with alpha 255
    OX_PIXEL_X8R8G8B8 = 11,    // 32 bits 0xAARRGGBB, alpha unused
    OX_PIXEL_R8G8B8A8 = 12,    // 32 bits 0xRRGGBBAA
    OX_PIXEL_B8G8R8A8 = 13,    // 32 bits 0xBBGGRRAA
    OX_PIXEL_A8B8G8R8 = 14,    // 32 bits 0xAABBGGRR
    OX_PIXEL_A8R8G8B8 = 15,    // 32 bits 0xAARRGGBB
    OX_PIXEL_X1R5G5B5_16 = 16, // 16 bits 0 R5 G5 B5, written by conversion only
    OX_PIXEL_X1B5G5R5 = 17,    // 16 bits 0 B5 G5 R5, written by conversion only
    OX_PIXEL_RESERVED18 = 18,
    OX_PIXEL_X8B8G8R8 = 19, // 32 bits 0x??BBGGRR
    OX_PIXEL_UNKNOWN = 20
};
