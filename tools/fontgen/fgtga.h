// The smallest TGA writer that serves the generators: uncompressed true colour (type 2),
// 32 bits a pixel with 8 bits of alpha, bottom row first; and whole-file output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes to a temporary file renamed into place, so a failed run never leaves a
// half-written file behind.
bool fgWriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);

// The bytes of such a file: rgba is width x height pixels of red, green, blue, alpha, top row
// first. Empty for a size a TGA cannot hold.
std::vector<uint8_t> fgEncodeTga(int width, int height, const uint8_t* rgba);

// rgba: width x height pixels of red, green, blue, alpha, top row first.
bool fgWriteTga(const std::string& path, int width, int height, const uint8_t* rgba,
                std::string& error);
